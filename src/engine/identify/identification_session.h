#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/picture.h"
#include "engine/database/database.h"
#include "engine/identify/grey_originals.h"
#include "engine/recognition/marked_character.h"
#include "engine/core/ocr_reader.h"
#include "engine/recognition/pattern_finder.h"
#include "engine/recognition/thresholds.h"
#include "engine/recognition/ui_hooks.h"
#include "engine/results/report_text.h"
#include "engine/scan/deskew.h"
#include "engine/scan/ink_levels.h"
#include "engine/scan/region.h"
#include "engine/scan/selection.h"
#include "engine/scan/text_alignment.h"
#include "engine/scan/threshold.h"

namespace zor {

// Where the name of a stored character came from.
enum class TNameSource { Mark, Text, Ocr };
const char* NameSourceText(TNameSource source);  // "mark", "text", "ocr"

// What was stored for a named character, captured when it was named.
struct TNamedCharacter {
  int index = -1;
  TRect markedRect;    // the squared ink box in MarkedCharacter (right/bottom inclusive)
  TRect selectionBox;  // the selection on the page (right/bottom exclusive)
  double inkWidth = 0;   // the ink's own extent, unsquared, in pixels
  double inkHeight = 0;
  TFeatureCounts counts{};
  TNameSource source = TNameSource::Mark;
  bool grey = false;       // measured on the grey page
  double confidence = -1;  // the reader's confidence 0..100; -1 when not read
};

// What a named character's 64 values are measured on: the black-and-white
// ink (counts of sample points), or the grey levels of a grey or colour
// page (each cell's mean coverage).
enum class TFeatureMode { Binary, Grey };

// How the page was made ready for marking.
struct TPagePreparation {
  bool byBrightness = false;  // a grey or colour page whose ink was taken by brightness
  ThresholdChoice threshold;  // as asked
  ThresholdReport thresholdUsed;
  bool deskewed = false;      // the skew was looked for
  SkewEstimate skew;
  bool turned = false;        // and the page turned straight
};

// A session's observer: the recognition's events, and warnings about what
// could not be done as asked (a click on no ink, a name given twice).
class ISessionObserver : public IRecognitionEvents {
 public:
  virtual void Warning(const std::string& /*text*/) {}
};

// One identification: the page, the selection on it and the current
// character cut from it, the named characters (the recognition's 62 slots),
// the run and its conclusion, and the report's limits. Front ends drive it:
// the command line directly, the windows through their events. It tells
// its observer what changed and never opens, enables or disables a window.
class TIdentificationSession {
 public:
  // hooks: progress, clipboard and hourglass as the front end has them; the
  // events go to the session's observer. The database must outlive the
  // session. Without a buffer of its own the session keeps the current
  // character itself; a front end whose windows show the current character
  // passes the buffer they watch (it must outlive the session).
  explicit TIdentificationSession(TDatabase& database, TPatternFinderHooks hooks = {},
                                  const TThresholds& thresholds = LoadThresholds(TextTable::Builtin()));
  TIdentificationSession(TDatabase& database, TMarkedCharacterBuffer& marked,
                         TPatternFinderHooks hooks,
                         const TThresholds& thresholds = LoadThresholds(TextTable::Builtin()));
  ~TIdentificationSession();
  TIdentificationSession(const TIdentificationSession&) = delete;
  TIdentificationSession& operator=(const TIdentificationSession&) = delete;

  // The observer (may be null) gets every event from now on.
  void SetObserver(ISessionObserver* observer);

  // --- the page ---
  // A new page starts a new run: the selection, the current character and
  // every slot are emptied (the last conclusion stays until the next run).
  void SetPage(Picture page);
  const Picture& Page() const { return page_; }
  bool HasPage() const { return finder_->PageOpen(); }
  // A grey or colour page becomes its ink by brightness (a black-and-white
  // page stays as it is); the grey page is kept beside it. Clicks and
  // automatic marking then work on the ink.
  void MakePageInk(const ThresholdChoice& choice);
  // Finds how far the page's lines are turned and turns the page straight
  // (its grey original too, then its ink anew). The selection is emptied.
  // False when the page shows no lines of text.
  bool Straighten(IProgress* progress = nullptr);
  const TPagePreparation& Preparation() const { return preparation_; }
  // Grey measures the characters named from now on on the grey page, when
  // the page's ink was taken by brightness; black-and-white pages are
  // always counted in black and white.
  void SetFeatureMode(TFeatureMode mode) { featureMode_ = mode; }
  TFeatureMode FeatureMode() const { return featureMode_; }
  // The grey or colour page whose ink the page is; none for a page that
  // was black and white.
  const ColourBitmap* GreyPage() const { return grey_ ? &*grey_ : nullptr; }
  // A page that a window holds and edits itself: opening it starts a new
  // run, unless the session has just opened it for a character named from
  // the clipboard (PageOpened). The window tells every change of its
  // selection through CutCurrentCharacter.
  void OpenWindowPage();
  void CloseWindowPage();
  void CutCurrentCharacter(const Picture& page, const TSelectionRegion& selection);
  // Edit/Black and white of a window's grey or colour page: its ink by
  // brightness, for the window to show. The session keeps the grey page
  // beside it, so that characters the window cuts from that ink are
  // measured on the grey levels in the Grey mode (see TGreyOriginals for
  // which edits keep that up).
  MonoBitmap MakeWindowPageInk(const ColourBitmap& page, const ThresholdChoice& choice = {});
  // Edit/Straighten of a window's picture that is the ink of a kept grey
  // page: the grey turned by theta as grey and its ink made anew, as
  // Straighten does for a page of the session's own. None when the picture
  // is no such ink; the window then turns it as black and white.
  std::optional<MonoBitmap> StraightenWindowPage(const MonoBitmap& picture, double theta);
  // A window's page was replaced by one of another origin (opened, pasted):
  // the grey pages kept for it go.
  void ForgetWindowGreyPages() { greyOriginals_.Clear(); windowGrey_.reset(); }
  // Whether the current character cut from the window's page was measured
  // on a kept grey page.
  bool WindowCharacterIsGrey() const { return windowGrey_.has_value(); }

  // --- selection and the current character ---
  // A wand click at (x, y), combined into the selection. A click that
  // selects no ink changes nothing and warns.
  void Click(int x, int y, TSelectCombine combine);
  // As Click, for a page made black and white by brightness: a region that
  // spans the whole page is its paper, not a character, and selects nothing
  // (the "nothing selected" tip).
  void ClickInk(int x, int y, TSelectCombine combine);
  // Combines a region (none for nullptr) into the selection.
  void Select(const TRegion* region, TSelectCombine combine);
  void ClearSelection() { Select(nullptr, scReplace); }
  const TSelectionRegion& Selection() const { return selection_; }
  const TMarkedCharacterBuffer& Marked() const { return marked_; }
  TMarkedCharacterBuffer& Marked() { return marked_; }

  // --- naming ---
  // Stores the current character in slot ch (as typing its letter does).
  // A slot in use is left as it is, with a warning; so is, on a page of the
  // session's own, a selection that was named already under another letter.
  TSetSlotResult Name(int ch, TNameSource source = TNameSource::Mark, double confidence = -1);
  // Empties slot ch and forgets what was stored for it.
  void Forget(int ch);
  const std::vector<TNamedCharacter>& Named() const { return named_; }
  // Text put before the session's warnings and tips for the character being
  // named ("mark 'a'"); empty for none.
  void SetContext(std::string context) { context_ = std::move(context); }
  const std::string& Context() const { return context_; }

  // --- automatic marking ---
  // Finds the page's glyphs and lines the non-blank characters of text up
  // with them in reading order (a glyph in pieces, glyphs that touch, a
  // mark the text does not name or a character without a glyph throw
  // nothing off), helped by what a reader read where given. Characters
  // outside the 62 and characters named before use up their glyph without
  // naming it; characters without a glyph are told in one warning. A grey
  // or colour page is taken by brightness first. Throws ZorError when no
  // character lines up.
  void MarkText(const std::string& text, const std::vector<TReadHint>& hints = {});
  // Finds the page's glyphs and names those a text reader reads as one of
  // A-Z, a-z, 0-9 with good confidence, one glyph per character, reading
  // from the top until enough characters are named (inside area only, when
  // given). The readers (at least one) read side by side. Returns how many
  // were named. Throws ZorError with the reader's message when it cannot
  // read, and when it names nothing.
  int FindCharacters(const std::vector<IOcrReader*>& readers, const TRect* area = nullptr, int dpi = 0);
  // The same on a window's black-and-white page: select makes a found
  // glyph the window's selection (and its current character) before it is
  // named. Returns how many were named; throws only what the reader throws.
  int FindCharactersOn(const MonoBitmap& page, const std::vector<IOcrReader*>& readers,
                       const TRect* area, const std::function<void(const TRegion&)>& select) {
    return NameByReading(page, TOcrPage(page), readers, area, 0, select, nullptr);
  }

  // --- the run ---
  // Searches every stored character; warns when only one is stored.
  void Run();
  // Orders the conclusion's entries whose distance is within a small
  // margin of the best by how well the fonts' glyph proportions (PROPORT.DAT
  // beside the catalogue) fit the named characters' sizes on the page.
  // False when the database has no proportions or nothing moved.
  bool RefineByProportions();
  // With refine on, every Run ends by RefineByProportions.
  void SetRefine(bool refine) { refine_ = refine; }
  bool Refine() const { return refine_; }
  void SetSearchThreads(int threads) { finder_->SetSearchThreads(threads); }

  // --- views ---
  const TPatternFinder& Finder() const { return *finder_; }
  TPatternFinder& Finder() { return *finder_; }
  const TDatabase& Database() const { return db_; }
  void SetReportLimits(TReportLimits limits) { limits_ = ClampReportLimits(limits); }
  TReportLimits ReportLimits() const { return limits_; }
  // The conclusion in the report's terms.
  TReportConclusion ReportConclusion() const;
  // The report's lines for this page, with the caption given.
  std::vector<std::string> ReportLines(const std::string& caption) const;

 private:
  class Events;
  void Warn(const std::string& text);
  // Finds the glyphs of ink, lets the readers read readPage (the same
  // pixels) and names the picked glyphs in empty slots, each selected first.
  int NameByReading(const MonoBitmap& ink, TOcrPage readPage, const std::vector<IOcrReader*>& readers,
                    const TRect* area, int dpi, const std::function<void(const TRegion&)>& select,
                    int* glyphCount);
  void CutCurrentCharacter();

  TDatabase& db_;
  Picture page_;
  std::optional<ColourBitmap> grey_;
  TInkLevels levels_;  // the grey page's paper and ink
  TPagePreparation preparation_;
  TFeatureMode featureMode_ = TFeatureMode::Binary;
  TSelectionRegion selection_;
  std::unique_ptr<TMarkedCharacterBuffer> ownMarked_;
  TMarkedCharacterBuffer& marked_;
  bool windowPage_ = false;  // the page lives in a window
  TGreyOriginals greyOriginals_;             // the window's page's grey originals
  std::optional<TGreyFeatures> windowGrey_;  // the window's current character in grey
  bool refine_ = false;
  std::unique_ptr<Events> events_;
  std::unique_ptr<TPatternFinder> finder_;
  std::vector<TNamedCharacter> named_;
  TReportLimits limits_;
  std::string context_;
  ISessionObserver* observer_ = nullptr;
};



// The non-blank characters of a text, each as its UTF-8 bytes (a byte that
// is no valid UTF-8 counts as one character).
std::vector<std::string> TextCharacters(const std::string& text);

}  // namespace zor
