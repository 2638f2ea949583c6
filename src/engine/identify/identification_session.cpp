/*
 * Carries an identification from page to report: a page becomes ink, a selection is cut into the
 * marked-character buffer, Name stores it in a slot of the finder, and Run searches and refines
 * the order. Text marking and reading by OCR both select a glyph and then go through Name, so its
 * checks and the list named_ serve them all. With windowPage_ set, page and selection belong to a
 * window, which hands in its cuts. The finder reports back through Events, which updates the
 * session before telling the observer. Storing uses the selection up, so each name needs a fresh
 * cut.
 */
#include "engine/identify/identification_session.h"

#include "engine/app/text_numbers.h"
#include "engine/app/text_table.h"
#include "engine/core/errors.h"
#include "engine/core/char_index.h"
#include "engine/scan/alignment_model.h"
#include "engine/recognition/marked_character.h"
#include "engine/recognition/features.h"
#include "engine/recognition/proportion_file.h"
#include "engine/recognition/proportions.h"
#include "engine/recognition/grey_features.h"
#include "engine/scan/grey_turn.h"
#include "engine/scan/glyph_finder.h"
#include "engine/scan/ink_pieces.h"
#include "engine/scan/ocr_naming.h"
#include "engine/scan/threshold.h"
#include "engine/scan/turn.h"
#include "engine/scan/wand.h"

namespace zor {

namespace {

constexpr int kOneCharacterText = text::kOnlyOneCharacter;

}  // namespace

const char* NameSourceText(TNameSource source) {
  switch (source) {
    case TNameSource::Text: return "text";
    case TNameSource::Ocr: return "ocr";
    // Mark shares the final return, which also gives a value outside the enum a text.
    case TNameSource::Mark: break;
  }
  return "mark";
}

// The recognition's events pass to the session's observer; a used-up
// selection is the session's own to clear.
class TIdentificationSession::Events : public IRecognitionEvents {
 public:
  // observer_ is looked up at each event rather than kept here, so it can be set or removed at a
  // later time; null means nobody is told.
  explicit Events(TIdentificationSession& s) : s_(s) {}
  void ResultAvailable(bool available) override { if (auto* o = s_.observer_) o->ResultAvailable(available); }
  void SlotsChanged() override { if (auto* o = s_.observer_) o->SlotsChanged(); }
  void ConclusionEntrySelected(int k) override { if (auto* o = s_.observer_) o->ConclusionEntrySelected(k); }
  void RunStarted() override { if (auto* o = s_.observer_) o->RunStarted(); }
  void SearchesDone() override { if (auto* o = s_.observer_) o->SearchesDone(); }
  void RunFinished() override { if (auto* o = s_.observer_) o->RunFinished(); }
  void Tip(TTip tip) override { if (auto* o = s_.observer_) o->Tip(tip); }
  void SelectionConsumed() override {
    // On a page of its own the session empties the selection and cuts again, so that buffer and
    // selection stay in step. For a window's page that is left to the observer.
    if (!s_.windowPage_) {
      s_.selection_.SetRegion(nullptr, scReplace);
      s_.CutCurrentCharacter();
    }
    if (auto* o = s_.observer_) o->SelectionConsumed();
  }
  void PageOpened() override {
    // The names go before the observer is called, so it finds the list already empty.
    s_.named_.clear();
    if (!s_.windowPage_) s_.selection_ = TSelectionRegion();
    if (auto* o = s_.observer_) o->PageOpened();
  }
  void ClipboardCharacterStored(const MonoBitmap& bitmap) override {
    if (!s_.windowPage_) s_.page_ = Picture(bitmap);
    if (auto* o = s_.observer_) o->ClipboardCharacterStored(bitmap);
  }

 private:
  TIdentificationSession& s_;
};

// marked_ refers to the buffer ownMarked_ holds, so ownMarked_ must be initialised first. The
// order of the members in the class decides that, not the order of this list.
TIdentificationSession::TIdentificationSession(TDatabase& database, TPatternFinderHooks hooks,
                                               const TThresholds& thresholds)
    : db_(database),
      ownMarked_(std::make_unique<TMarkedCharacterBuffer>()),
      marked_(*ownMarked_),
      events_(std::make_unique<Events>(*this)) {
  // The finder gets its events pointer through the hooks, so events_ must exist by now. An events
  // pointer set by the caller is replaced; callers listen through SetObserver.
  hooks.events = events_.get();
  finder_ = std::make_unique<TPatternFinder>(db_, marked_, thresholds, hooks);
}

// The buffer belongs to the caller here and must outlive the session.
TIdentificationSession::TIdentificationSession(TDatabase& database, TMarkedCharacterBuffer& marked,
                                               TPatternFinderHooks hooks,
                                               const TThresholds& thresholds)
    : db_(database), marked_(marked), windowPage_(true), events_(std::make_unique<Events>(*this)) {
  hooks.events = events_.get();
  finder_ = std::make_unique<TPatternFinder>(db_, marked_, thresholds, hooks);
}

TIdentificationSession::~TIdentificationSession() = default;

void TIdentificationSession::SetObserver(ISessionObserver* observer) { observer_ = observer; }

void TIdentificationSession::OpenWindowPage() {
  windowPage_ = true;
  // The reset happens only on the way from closed to open; calling this again on an open page
  // keeps its names and slots.
  if (!finder_->PageOpen()) {
    ForgetWindowGreyPages();
    named_.clear();
    finder_->ResetSlots();
  }
  finder_->SetPageOpen(true);
}

void TIdentificationSession::CloseWindowPage() { finder_->SetPageOpen(false); }

// Takes over a window's selection for a later Name, which reads its bounds. The former grey
// features are dropped before the new ones are tried, so a character without a fitting grey page
// cannot inherit those of the one before.
void TIdentificationSession::CutCurrentCharacter(const Picture& page, const TSelectionRegion& selection) {
  selection_ = selection;
  CutMarkedCharacter(page, selection, marked_);
  // Measured now: naming, which uses the selection up, gets no page.
  windowGrey_.reset();
  if (page.isMonochrome() && selection.Region() && marked_.HasMarkedCharacter() && !greyOriginals_.Empty())
    windowGrey_ = greyOriginals_.Features(page.mono(), *selection.Region());
}

MonoBitmap TIdentificationSession::MakeWindowPageInk(const ColourBitmap& page, const ThresholdChoice& choice) {
  const MonoBitmap& ink = greyOriginals_.Add(page, choice);
  preparation_.byBrightness = true;
  preparation_.threshold = choice;
  // The ink just added fits its own page, which is the newest, so Fitting finds it at once and the
  // pointer is not null.
  preparation_.thresholdUsed = greyOriginals_.Fitting(ink)->used;
  return ink;
}

std::optional<MonoBitmap> TIdentificationSession::StraightenWindowPage(const MonoBitmap& picture, double theta) {
  std::optional<MonoBitmap> ink = greyOriginals_.Turned(picture, theta);
  // Set only when a grey page was turned; on an empty result the notes stay as they were.
  if (ink) preparation_.deskewed = preparation_.turned = true;
  return ink;
}

void TIdentificationSession::SetPage(Picture page) {
  windowPage_ = false;
  page_ = std::move(page);
  grey_.reset();
  ForgetWindowGreyPages();
  levels_ = {};
  // This also puts the threshold choice back to its default, which Straighten, MarkText and
  // FindCharacters use if they have to make the ink themselves.
  preparation_ = {};
  selection_ = TSelectionRegion();
  CutCurrentCharacter();
  named_.clear();
  finder_->ResetSlots();
  finder_->SetPageOpen(true);
}

// The first call on a colour page moves its pixels to grey_ and puts the ink in page_. Later calls
// start from grey_ again, so a new choice works on the full page and not on earlier ink. A page
// that came in black and white has no grey: the choice is noted and the picture stays.
void TIdentificationSession::MakePageInk(const ThresholdChoice& choice) {
  preparation_.threshold = choice;
  if (!grey_) {
    if (page_.isMonochrome()) return;
    grey_ = std::move(page_.colour());
  }
  preparation_.byBrightness = true;
  page_ = MakeInk(*grey_, choice, &preparation_.thresholdUsed);
  levels_ = EstimateInkLevels(*grey_);
  // The selection was made on the former picture, so it is dropped and the buffer cut anew.
  selection_ = TSelectionRegion();
  CutCurrentCharacter();
}

// The result does not say that the page was turned: a skew that was found but gives no angle
// returns true and leaves the picture alone. preparation_.turned is set where a turn is made.
bool TIdentificationSession::Straighten(IProgress* progress) {
  if (!page_.isMonochrome()) MakePageInk(preparation_.threshold);
  preparation_.deskewed = true;
  preparation_.skew = FindSkew(page_.mono());
  const std::optional<double> angle =
      StraighteningAngle(preparation_.skew, page_.width(), page_.height());
  if (!angle) return preparation_.skew.found;
  // Its coordinates would point at other pixels after the turn.
  selection_ = TSelectionRegion();
  if (grey_) {
    // Grey is turned as grey, so its ink and its levels stay in step.
    grey_ = TurnGreyBy(*grey_, *angle);
    page_ = MakeInk(*grey_, preparation_.threshold, &preparation_.thresholdUsed);
    levels_ = EstimateInkLevels(*grey_);
    preparation_.turned = true;
  } else {
    preparation_.turned =
        TurnPictureBy(page_.mono(), *angle, true, progress) == TurnOutcome::Turned;
  }
  CutCurrentCharacter();
  return true;
}

// With context_ "read 'a'" a text goes out as "read 'a': " and the text. Without an observer it is
// dropped.
void TIdentificationSession::Warn(const std::string& text) {
  if (observer_) observer_->Warning(context_.empty() ? text : context_ + ": " + text);
}

void TIdentificationSession::CutCurrentCharacter() { CutMarkedCharacter(page_, selection_, marked_); }

void TIdentificationSession::Click(int x, int y, TSelectCombine combine) {
  const std::optional<TRegion> region = WandRegion(page_, x, y);
  if (!region) {
    Warn("no ink at " + std::to_string(x) + "," + std::to_string(y));
    // A replacing click on paper still empties the selection, as the
    // wand does in the windows.
    if (combine != scAdd && combine != scSubtract) Select(nullptr, scReplace);
    return;
  }
  Select(&*region, combine);
}

void TIdentificationSession::ClickInk(int x, int y, TSelectCombine combine) {
  std::optional<TRegion> region = WandRegion(page_, x, y);
  const TRect whole{0, 0, page_.width(), page_.height()};
  // A region reaching all four edges of the page is not taken as a character, a test Click does
  // not make. It gives a tip in place of the warning and is then handled like a miss.
  if (region && region->bounds() == whole) {
    if (observer_) observer_->Tip(TTip::NothingSelected);
    region.reset();
  } else if (!region) {
    Warn("no ink at " + std::to_string(x) + "," + std::to_string(y));
  }
  if (region) Select(&*region, combine);
  else if (combine != scAdd && combine != scSubtract) Select(nullptr, scReplace);
}

// The two steps belong together: Name takes the box from selection_ and the counts from marked_,
// and without the new cut they would describe different characters.
void TIdentificationSession::Select(const TRegion* region, TSelectCombine combine) {
  selection_.SetRegion(region, combine);
  CutCurrentCharacter();
}

// Bad indexes, occupied slots and repeated selections are turned away before anything is changed.
// What the record needs from the selection is read before SetSlot, since storing uses it up, and
// named_ grows only once the finder has answered srDone, so the list holds no refused character.
TSetSlotResult TIdentificationSession::Name(int ch, TNameSource source, double confidence) {
  if (ch < 0 || ch >= kCharCount) return srNothingSelected;
  if (finder_->SlotState(ch) != chsEmpty) {
    Warn("'" + std::string(1, IndexChar(ch)) + "' is named already; this selection is not used");
    return srOccupied;
  }
  // On a page of its own the session names each selection once; a window's
  // user may name a glyph again after picking it anew.
  if (!windowPage_ && marked_.HasMarkedCharacter())
    for (const TNamedCharacter& n : named_)
      if (n.selectionBox == selection_.Bounds() && n.counts == marked_.MarkedCounts) {
        // Box and counts must both agree with an earlier name; different shapes can share a box.
        Warn("this selection is named '" + std::string(1, IndexChar(n.index)) +
             "' already; it is not named '" + std::string(1, IndexChar(ch)) + "' too");
        return srOccupied;
      }
  TNamedCharacter info;
  info.index = ch;
  info.markedRect = marked_.MarkedRect;
  info.selectionBox = selection_.Bounds();
  info.counts = marked_.MarkedCounts;
  info.source = source;
  info.confidence = confidence;
  // Grey features need the selection, which naming uses up.
  std::optional<TGreyFeatures> grey;
  if (featureMode_ == TFeatureMode::Grey && marked_.HasMarkedCharacter()) {
    if (windowPage_) {
      grey = windowGrey_;
    } else if (grey_ && selection_.Region()) {
      grey = GreyCharacterFeatures(*grey_, *selection_.Region(), levels_);
      // Without usable features the character falls back to its black-and-white counts.
      if (!grey->ok) grey.reset();
    }
  }
  const auto measureInk = [&] {
    TRect ink{0, 0, marked_.MarkedCharacter.width(), marked_.MarkedCharacter.height()};
    FindInkBox(marked_.MarkedCharacter, ink);
    // The box is read with right and bottom included, hence the + 1: from 4 to 10 makes a width of
    // 7. With no ink the sizes are not set here, and RefineByProportions passes over sizes that
    // are not above zero.
    if (!ink.isEmptyBox()) {
      info.inkWidth = ink.Right - ink.Left + 1;
      info.inkHeight = ink.Bottom - ink.Top + 1;
    }
  };
  // Remembered now because SetSlot can change the buffer; afterwards it tells whether the sizes
  // are still to be measured.
  const bool marked = marked_.HasMarkedCharacter();
  if (grey) {
    info.grey = true;
    info.inkWidth = grey->inkBox.width();
    info.inkHeight = grey->inkBox.height();
  } else if (marked) {
    measureInk();  // before storing uses the current character up
  }
  const TSetSlotResult result = finder_->SetSlot(ch, chsMarked);
  if (result != srDone) return result;
  if (grey) finder_->SetSlotFeatures(ch, grey->features);
  else if (!marked) measureInk();  // the clipboard's character, now current
  named_.push_back(info);
  return result;
}

void TIdentificationSession::Forget(int ch) {
  if (ch < 0 || ch >= kCharCount || finder_->SlotState(ch) == chsEmpty) return;
  finder_->SetSlot(ch, chsEmpty);
  // The name goes with the slot; left in the list, it would make Name refuse the same selection
  // later.
  std::erase_if(named_, [ch](const TNamedCharacter& n) { return n.index == ch; });
}

void TIdentificationSession::MarkText(const std::string& text, const std::vector<TReadHint>& hints) {
  // The wand on a colour page keys on the clicked colour; automatic marking
  // needs the ink as such, which on a grey or colour scan is the dark pixels
  // (few are exactly black), so the page becomes that picture.
  if (!page_.isMonochrome()) MakePageInk(preparation_.threshold);
  const TFoundGlyphs found = FindGlyphs(page_.mono());
  TAlignmentOptions options;
  options.symbols = hints;
  const TTextAlignment aligned = AlignText(found, text, options);
  // A single match is enough to go on. With none the call fails before a slot is filled.
  if (aligned.matched == 0)
    throw ZorError("no character of the text lines up with the " + std::to_string(found.glyphs.size()) +
                   " glyphs of the picture");
  const std::string outer = context_;
  std::vector<std::string> missing;
  for (std::size_t k = 0; k < aligned.chars.size(); ++k) {
    const TAlignedChar& c = aligned.chars[k];
    if (c.glyph < 0) {
      missing.push_back("'" + c.character + "' (character " + std::to_string(k + 1) + ")");
      continue;
    }
    // A character of several bytes or without an index has no slot, so it is passed over without a
    // warning.
    if (c.character.size() != 1 || CharIndex(c.character[0]) < 0) continue;
    // Once a character is named, its further occurrences are skipped: for "abba" the second b and
    // a are not tried, which also avoids a warning from Name for each.
    if (finder_->SlotState(CharIndex(c.character[0])) != chsEmpty) continue;
    context_ = "character " + std::to_string(k + 1) + " '" + c.character + "'";
    // The glyph's own ink: a glyph cut from a wider one has no seeds of
    // its own to click.
    const TRegion region = GlyphRegion(aligned.glyphs[static_cast<std::size_t>(c.glyph)]);
    Select(&region, scReplace);
    Name(CharIndex(c.character[0]), TNameSource::Text);
  }
  // Put back before the summary, which concerns the whole text and not the last character.
  context_ = outer;
  if (!missing.empty()) {
    std::string list;
    // At most ten are written out: with 12 missing the list shows ten and ", ...", while the count
    // still says 12.
    for (std::size_t k = 0; k < missing.size() && k < 10; ++k) list += (k ? ", " : "") + missing[k];
    if (missing.size() > 10) list += ", ...";
    Warn(std::to_string(missing.size()) + " of the text's " + std::to_string(aligned.chars.size()) +
         " characters found no glyph and are not named: " + list);
  }
}

int TIdentificationSession::FindCharacters(const std::vector<IOcrReader*>& readers, const TRect* area,
                                           int dpi) {
  if (!page_.isMonochrome()) MakePageInk(preparation_.threshold);
  // The reader reads the grey page where there is one: it holds more than
  // its black-and-white copy, in the same pixel positions.
  const TOcrPage readPage = grey_ ? TOcrPage(*grey_) : TOcrPage(page_.mono());
  int glyphs = 0;
  // The selecting step is passed in, so the same reading code serves the session's page here and
  // can serve a caller that cuts from a page of its own.
  const int named = NameByReading(page_.mono(), readPage, readers, area, dpi,
                                  [this](const TRegion& r) { Select(&r, scReplace); }, &glyphs);
  if (named == 0)
    throw ZorError(glyphs == 0 ? "the picture shows no characters to read"
                               : "no character of the picture could be read with confidence (" +
                                     std::to_string(glyphs) + " glyphs found)");
  return named;
}

// Glyphs are found on ink but read from readPage, so both need the same pixel positions. Each
// picked index leads to a reading, and the reading to its glyph. The result counts characters
// stored by this call, not those read.
int TIdentificationSession::NameByReading(const MonoBitmap& ink, TOcrPage readPage,
                                          const std::vector<IOcrReader*>& readers, const TRect* area,
                                          int dpi, const std::function<void(const TRegion&)>& select,
                                          int* glyphCount) {
  const TFoundGlyphs found = FindGlyphs(ink);
  if (glyphCount) *glyphCount = static_cast<int>(found.glyphs.size());
  TOcrNamingOptions options;
  if (area) options.area = *area;
  options.dpi = dpi;
  const TOcrNaming naming = NameGlyphsByOcr(readers, readPage, found.glyphs, options);
  const std::string outer = context_;
  int named = 0;
  for (const int k : naming.picked) {
    const TGlyphReading& r = naming.readings[static_cast<std::size_t>(k)];
    const int ch = CharIndex(r.name);
    if (ch < 0 || finder_->SlotState(ch) != chsEmpty) continue;
    context_ = std::string("read '") + r.name + "'";
    // select has to leave this glyph cut in the buffer, because Name stores what it finds there.
    select(GlyphRegion(found.glyphs[static_cast<std::size_t>(r.glyph)]));
    if (Name(ch, TNameSource::Ocr, r.confidence) == srDone) ++named;
  }
  context_ = outer;
  return named;
}

void TIdentificationSession::Run() {
  // One character gives a warning, but the search still runs.
  if (finder_->StoredCharCount() == 1) Warn(TextTable::Builtin().Text(kOneCharacterText));
  finder_->RunSearch();
  if (refine_) RefineByProportions();
}

// Reorders near ties in the conclusion by the measured ink sizes and tells whether something
// moved. Without a proportion file or a measured character the order stays. It works on a
// conclusion already made, so it comes after the search.
bool TIdentificationSession::RefineByProportions() {
  const TProportionReader reader(db_);
  if (!reader.HasFile()) return false;
  std::vector<TMarkedBox> boxes;
  bool grey = false;
  for (const TNamedCharacter& n : named_)
    if (n.inkWidth > 0 && n.inkHeight > 0) {
      boxes.push_back({n.index, n.inkWidth, n.inkHeight});
      // One character measured in grey is enough to choose the grey ordering for the whole set.
      grey = grey || n.grey;
    }
  if (boxes.empty()) return false;
  bool moved = false;
  finder_->ReorderConclusion([&](TConclusion& c) {
    moved = OrderNearTiesByProportions(
        c, [&](std::int32_t font) { return reader.Read(font); }, boxes,
        grey ? kGreyProportionOrder : kBinaryProportionOrder);
    return moved;
  });
  return moved;
}

TReportConclusion TIdentificationSession::ReportConclusion() const {
  return ReportConclusionOf(finder_->Conclusion());
}

// Table and conclusion are read from the finder at the time of the call, so the lines show the
// order after refining.
std::vector<std::string> TIdentificationSession::ReportLines(const std::string& caption) const {
  return BuildReportText(caption, finder_->ScoreTable(), ReportConclusion(), limits_, db_,
                         TextTable::Builtin());
}

std::vector<std::string> TextCharacters(const std::string& text) {
  std::vector<std::string> out;
  for (const TTextChar& c : TextChars(text)) out.push_back(c.character);
  return out;
}

}  // namespace zor
