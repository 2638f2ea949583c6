/*
 * Runs a font identification on one picture without any windows. Each click grows a region with
 * the wand, puts it in selection_ and cuts the glyph into marked_; Name then files that glyph
 * under a character in the pattern finder. Mark does this for points the user gave, MarkText for
 * characters segmented from the page and paired with a text. Characters must be named before Run
 * searches, and ReportConclusion reads the finder's result after that. naming_ holds the prefix
 * for warnings while a character is being marked.
 */
#include "cli/identification.h"

#include <cerrno>
#include <cstdlib>

#include "cli/cli_args.h"
#include "engine/app/text_table.h"
#include "engine/core/errors.h"
#include "engine/recognition/char_index.h"
#include "engine/recognition/thresholds.h"
#include "engine/recognition/ui_hooks.h"
#include "engine/scan/cut_marked_character.h"
#include "engine/scan/text_segmentation.h"
#include "engine/scan/threshold.h"
#include "engine/scan/wand.h"

namespace zor::cli {
namespace {

int ParseCoordinate(const std::string& text, const std::string& whole) {
  // strtol reports overflow through errno but leaves it alone on success, so it is cleared first.
  // The limits of one thousand million either way keep the value within a 32-bit int; negative
  // numbers pass.
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || errno != 0 || *end != '\0' || v < -1000000000L || v > 1000000000L)
    throw UsageError("--mark " + whole + ": '" + text + "' is not a pixel coordinate");
  return static_cast<int>(v);
}

// The words of a tip: its non-blank text lines from first to before last.
std::string TipText(int first, int last) {
  std::string out;
  for (int n = first; n < last; ++n) {
    const std::string t = TextTable::Builtin().Text(n);
    if (t.empty() || t == " ") continue;
    if (!out.empty()) out += ' ';
    out += t;
  }
  return out;
}

}  // namespace

MarkSpec ParseMarkSpec(const std::string& text) {
  // The last '=' separates the points from the character. "10,20+30,40=A" gives the name "A" and
  // the points "10,20" and "30,40"; the '+' is at 5, so the second point starts at 6.
  const auto eq = text.rfind('=');
  if (eq == std::string::npos || eq == 0)
    throw UsageError("--mark needs X,Y[+X,Y...]=C, not '" + text + "'");
  const std::string name = text.substr(eq + 1);
  if (name.size() != 1 || CharIndex(name[0]) < 0)
    throw UsageError("--mark " + text + ": '" + name + "' is not a letter A-Z, a-z or a digit 0-9");
  MarkSpec mark;
  mark.character = name[0];
  const std::string points = text.substr(0, eq);
  std::size_t start = 0;
  while (true) {
    // Each '+' separates points, so it cannot serve as a sign: "+5,3=A" has an empty first point
    // and is refused.
    const auto plus = points.find('+', start);
    const std::string point = points.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
    const auto comma = point.find(',');
    if (comma == std::string::npos)
      throw UsageError("--mark " + text + ": '" + point + "' is not X,Y");
    mark.clicks.push_back({ParseCoordinate(point.substr(0, comma), text),
                           ParseCoordinate(point.substr(comma + 1), text)});
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  return mark;
}

// Splits UTF-8 text into characters and leaves out white space, including the no-break space, as
// it has no glyph on the page. "Aé 1" gives three strings, the second being two bytes long.
std::vector<std::string> TextCharacters(const std::string& text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t len = 1;
    if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c >= 0xE0 && c <= 0xEF) len = 3;
    else if (c >= 0xF0 && c <= 0xF4) len = 4;
    // A sequence cut off by the end of the text falls back to a single byte, which also keeps the
    // check below from reading past the end. A wrong continuation byte has the same effect, so
    // malformed input still advances.
    if (i + len > text.size()) len = 1;
    for (std::size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
        len = 1;
        break;
      }
    const std::string ch = text.substr(i, len);
    i += len;
    if (ch == " " || ch == "\t" || ch == "\n" || ch == "\r" || ch == "\v" || ch == "\f" ||
        ch == "\xC2\xA0")
      continue;
    out.push_back(ch);
  }
  return out;
}

// What the recognition tells the windows, for a run without windows.
class Identification::Hooks : public ITips, public IScanWindows {
 public:
  explicit Hooks(Identification& owner) : owner_(owner) {}
  void ShowTip(int tip) override {
    const std::string who = owner_.naming_.empty() ? "" : owner_.naming_ + ": ";
    if (tip == 1) owner_.warn(who + TipText(3020, 3030));
    else if (tip == 2) owner_.warn(who + TipText(3100, 3110));
  }
  bool HasScanWindow() const override { return true; }
  void ClearSelection() override {
    // A null region with scReplace empties the selection; cutting again keeps marked_ in step, so
    // the previous glyph does not linger there.
    owner_.selection_.SetRegion(nullptr, scReplace);
    CutMarkedCharacter(owner_.picture_, owner_.selection_, owner_.marked_);
  }
  void ShowCharacterBitmap(const MonoBitmap&) override {}
  void NewScanWindow() override {}

 private:
  Identification& owner_;
};

// The finder is given marked_ once, here, and later calls pass it no glyph. The hooks just store
// the reference to this object, which is still under construction.
Identification::Identification(Picture picture, const std::string& dataDirectory)
    : picture_(std::move(picture)), db_(dataDirectory), hooks_(std::make_unique<Hooks>(*this)) {
  TPatternFinderHooks h;
  h.tips = hooks_.get();
  h.scanWindows = hooks_.get();
  finder_ = std::make_unique<TPatternFinder>(db_, marked_, LoadThresholds(TextTable::Builtin()), h);
  // A new scan window starts a new recognition run.
  finder_->ResetSlots();
}

// Defined here, where Hooks is a complete type, because destroying the unique_ptr to it requires
// that.
Identification::~Identification() = default;

void Identification::Click(int x, int y, bool add) {
  const TSelectCombine combine = add ? scAdd : scReplace;
  // A plain click starts a new selection, while an added one keeps the earlier regions, as for the
  // dot and the stem of an 'i'.
  if (combine == scReplace) hooks_->ClearSelection();
  const std::optional<TRegion> region = WandRegion(picture_, x, y);
  if (!region)
    warn((naming_.empty() ? "" : naming_ + ": ") + "no ink at " + std::to_string(x) + "," +
         std::to_string(y));
  selection_.SetRegion(region ? &*region : nullptr, combine);
  CutMarkedCharacter(picture_, selection_, marked_);
}

// Files the glyph now in marked_ under c, so the clicks must come first. The first use of a
// character wins: a filled slot is left alone with a warning. Returns true just when the slot was
// set and recorded in named_.
bool Identification::Name(char c) {
  const int ch = CharIndex(c);
  if (ch < 0) return false;
  if (finder_->SlotState(ch) != chsEmpty) {
    warn(naming_ + ": '" + std::string(1, c) + "' is named already; this selection is not used");
    return false;
  }
  NamedCharacter info;
  info.index = ch;
  // Copied before SetSlot, because the finder holds hooks whose ClearSelection resets both
  // selection_ and marked_.
  info.markedRect = marked_.MarkedRect;
  info.selectionBox = selection_.Bounds();
  info.counts = marked_.MarkedCounts;
  if (finder_->SetSlot(ch, 1) != srDone) return false;
  named_.push_back(info);
  return true;
}

void Identification::Mark(const MarkSpec& mark) {
  naming_ = "mark '" + std::string(1, mark.character) + "'";
  for (std::size_t k = 0; k < mark.clicks.size(); ++k)
    Click(mark.clicks[k].x, mark.clicks[k].y, k > 0);
  Name(mark.character);
  naming_.clear();
}

void Identification::MarkText(const std::string& text) {
  // The wand on a colour page keys on the clicked colour; automatic marking
  // needs the ink as such, which on a grey or colour scan is the dark pixels
  // (few are exactly black), so the page becomes that picture.
  if (!picture_.isMonochrome()) picture_ = Binarise(picture_.colour(), OtsuThreshold(picture_.colour()));
  // The seeds come from the same monochrome picture that Click passes to the wand, which is why
  // picture_ itself was replaced above.
  const std::vector<TSegmentedGlyph> glyphs = SegmentCharacters(picture_.mono());
  const std::vector<std::string> chars = TextCharacters(text);
  // Pairing is purely by position, so one extra or missing glyph would shift all the names after
  // it; nothing is marked unless the counts agree.
  if (glyphs.size() != chars.size())
    throw ZorError("the picture holds " + std::to_string(glyphs.size()) +
                   " characters but the text names " + std::to_string(chars.size()));
  for (std::size_t k = 0; k < glyphs.size(); ++k) {
    const std::string& c = chars[k];
    // Characters without a slot, such as punctuation or "é", count in the pairing but are not
    // marked.
    if (c.size() != 1 || CharIndex(c[0]) < 0) continue;
    // A repeated character is passed over silently once its slot is filled: "Anna" fills A, n and
    // a, and the second n is skipped.
    if (finder_->SlotState(CharIndex(c[0])) != chsEmpty) continue;
    naming_ = "character " + std::to_string(k + 1) + " '" + c + "'";
    const auto& seeds = glyphs[k].seeds;
    // A glyph may have several seeds; the first replaces the selection and the others are added to
    // it.
    for (std::size_t s = 0; s < seeds.size(); ++s) Click(seeds[s].x, seeds[s].y, s > 0);
    Name(c[0]);
  }
  naming_.clear();
}

void Identification::Run() {
  // A single stored character brings a warning, but the search still runs.
  if (finder_->StoredCharCount() == 1) warn(TextTable::Builtin().Text(1410));
  finder_->RunSearch();
}

TReportConclusion Identification::ReportConclusion() const {
  TReportConclusion out;
  const TConclusion& c = finder_->Conclusion();
  out.CharsWithHits = c.CharsWithHits;
  // Count says how many entries are filled, so the copy stops there.
  for (int k = 0; k < c.Count; ++k)
    out.Entries.push_back({c.Entries[k].Font, c.Entries[k].Distance, c.Entries[k].CharCount});
  return out;
}

}  // namespace zor::cli
