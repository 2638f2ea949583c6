#include "cli/command_factories.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <set>

#include "cli/cli_args.h"
#include "cli/command_support.h"
#include "cli/identification.h"
#include "cli/json.h"
#include "engine/app/text_table.h"
#include "engine/core/errors.h"
#include "engine/recognition/char_index.h"
#include "engine/results/report_text.h"
#include "engine/scan/threshold.h"

namespace zor::cli {
namespace {

const char kIdentifyHelp[] =
    "usage: zorbalin-cli identify IMAGE (--mark X,Y[+X,Y...]=C ... | --text TEXT)\n"
    "                            [--threshold auto|N] [--data DIR] [--json]\n"
    "                            [--hits N] [--conclusion N]\n"
    "\n"
    "Opens IMAGE (BMP, PNG, TIFF, PBM/PGM/PPM, JPEG, GIF), marks characters on it,\n"
    "searches the font database and prints the report.\n"
    "\n"
    "  --mark X,Y=C       a wand click at pixel X,Y selects the ink connected to it,\n"
    "                     then C (A-Z, a-z, 0-9) names it; each further +X,Y adds\n"
    "                     the ink there (a Shift click). Repeat for more characters.\n"
    "  --text TEXT        marks the page's characters automatically, line by line\n"
    "                     and left to right, and names them by the non-blank\n"
    "                     characters of TEXT; other characters (punctuation) use up\n"
    "                     their glyph, and so does a character named before.\n"
    "                     A grey or colour page is first made black and white by\n"
    "                     brightness, as --threshold auto does.\n"
    "  --threshold auto|N makes a grey or colour page black and white before\n"
    "                     marking: pixels of brightness 0 to N (0 black .. 255\n"
    "                     white) become ink; auto chooses N from the page (Otsu's\n"
    "                     method). Without it --mark keys the wand on the clicked\n"
    "                     colour, as the windows' wand does. Black and white pages\n"
    "                     are taken as they are.\n"
    "  --data DIR         the font database (default: as start-up finds it)\n"
    "  --hits N           fonts listed per character, 1 to 40 (setting NumHitsPerChar)\n"
    "  --conclusion N     fonts listed in the conclusion, 1 to 61 (setting NumConclusion)\n"
    "  --json             machine-readable output instead of the report\n";

// The report shows a font whose catalogue record cannot be decoded as an
// empty entry; say which record that is, once for each.
void WarnDamagedEntries(Identification& id) {
  const TPatternFinder& f = id.finder();
  std::set<std::int32_t> fonts;
  for (int k = 0; k < f.Count(); ++k) fonts.insert(f.Entry(k).Font);
  for (int ch = 0; ch < kCharCount; ++ch)
    for (int p = 1; p <= kScorePositions; ++p) {
      const TScoreEntry& e = ScorePosition(f.ScoreList(ch), p);
      if (e.Font != kNoFont) fonts.insert(e.Font);
    }
  for (const std::int32_t font : fonts) {
    try {
      id.database().ReadFontEntry(font);
    } catch (const ZorError& e) {
      id.warn(e.what());
    }
  }
}

class IdentifyCommand : public Command {
 public:
  explicit IdentifyCommand(const std::vector<std::string>& args) {
    const ParsedArgs a = ParseArgs("identify", args,
                                   {{"--mark", true, true}, {"--text", true, false},
                                    {"--threshold", true, false},
                                    {"--data", true, false}, {"--json", false, false},
                                    {"--hits", true, false}, {"--conclusion", true, false}});
    help_ = a.flag("--help");
    if (help_) return;
    Require(a.positional.size() == 1, "identify needs exactly one IMAGE");
    image_ = a.positional[0];
    for (const auto& m : a.values("--mark")) marks_.push_back(ParseMarkSpec(m));
    text_ = a.value("--text");
    Require(marks_.empty() != !text_, "identify needs --mark or --text (one of them)");
    if (auto t = a.value("--threshold"))
      threshold_ = *t == "auto" ? kAutoThreshold : ParseIntOption("--threshold", *t, 0, 255);
    data_ = a.value("--data");
    json_ = a.flag("--json");
    if (auto h = a.value("--hits")) hits_ = ParseIntOption("--hits", *h, 1, kMaxReportHits);
    if (auto c = a.value("--conclusion"))
      conclusion_ = ParseIntOption("--conclusion", *c, 1, kMaxReportConclusion);
  }

  int Run(std::ostream& out, std::ostream& err) override {
    if (help_) {
      out << kIdentifyHelp;
      return 0;
    }
    Picture picture = LoadPictureQuietly(image_);
    if (threshold_ && !picture.isMonochrome()) {
      const int t = *threshold_ == kAutoThreshold ? OtsuThreshold(picture.colour()) : *threshold_;
      picture = Binarise(picture.colour(), t);
    }
    const std::string dir = ResolveDataDirectory(data_);
    TReportLimits limits{hits_ ? *hits_ : SettingValue("NumHitsPerChar", "10"),
                         conclusion_ ? *conclusion_ : SettingValue("NumConclusion", "6")};
    const TReportLimits clamped = ClampReportLimits(limits);

    Identification id(std::move(picture), dir);
    if (clamped.NumHitsPerChar != limits.NumHitsPerChar || clamped.NumConclusion != limits.NumConclusion)
      id.warn("the settings NumHitsPerChar " + std::to_string(limits.NumHitsPerChar) +
              " and NumConclusion " + std::to_string(limits.NumConclusion) +
              " are taken as " + std::to_string(clamped.NumHitsPerChar) + " and " +
              std::to_string(clamped.NumConclusion));
    if (text_) id.MarkText(*text_);
    for (const auto& m : marks_) id.Mark(m);
    if (id.finder().StoredCharCount() == 0)
      throw ZorError("no character of " + image_ + " could be marked, nothing to identify");
    id.Run();
    WarnDamagedEntries(id);

    for (const auto& w : id.warnings()) err << "zorbalin-cli: warning: " << w << "\n";
    if (json_) {
      out << Json(id, dir) << "\n";
    } else {
      const auto lines = BuildReportText(image_, id.finder().ScoreTable(), id.ReportConclusion(),
                                         clamped, id.database(), TextTable::Builtin());
      out << JoinReportLines(lines);
    }
    return 0;
  }

 private:
  std::string Json(const Identification& id, const std::string& dir) const {
    const TPatternFinder& f = id.finder();
    const TDatabase& db = id.database();
    JsonWriter j;
    j.beginObject();
    j.key("image").value(image_);
    j.key("data_dir").value(dir);
    j.key("font_count").value(static_cast<long long>(db.FontCount()));
    j.key("characters").beginArray();
    std::vector<NamedCharacter> named = id.named();
    std::stable_sort(named.begin(), named.end(),
                     [](const NamedCharacter& a, const NamedCharacter& b) { return a.index < b.index; });
    for (const NamedCharacter& n : named) {
      j.beginObject();
      j.key("char").value(std::string(1, IndexChar(n.index)));
      j.key("index").value(n.index);
      const auto state = f.SlotState(n.index);
      j.key("state").value(state == chsSearched ? "searched" : state == chsMarked ? "marked" : "empty");
      j.key("marked_rect");
      WriteRect(j, n.markedRect);
      j.key("selection_box");
      WriteRect(j, n.selectionBox);
      j.key("counts").beginArray();
      for (const auto& c : n.counts) j.beginArray().value(int(c.Black)).value(int(c.White)).endArray();
      j.endArray();
      j.key("hits").beginArray();
      for (int p = 1; p <= kScorePositions; ++p) {
        const TScoreEntry& e = ScorePosition(f.ScoreList(n.index), p);
        if (e.Font == kNoFont) continue;
        j.beginObject().key("font").value(static_cast<long long>(e.Font));
        j.key("distance").value(e.Distance).endObject();
      }
      j.endArray();
      j.endObject();
    }
    j.endArray();
    j.key("conclusion").beginObject();
    j.key("chars_with_hits").value(int(f.CharsWithHits()));
    j.key("entries").beginArray();
    for (int k = 0; k < f.Count(); ++k) {
      const TConclusionEntry& e = f.Entry(k);
      TFontEntry font = EmptyFontEntry();
      try {
        font = db.ReadFontEntry(e.Font);
      } catch (const ZorError&) {
        font = EmptyFontEntry();
      }
      j.beginObject();
      j.key("font").value(static_cast<long long>(e.Font));
      j.key("name").value(font.Name);
      j.key("style").value(std::string(1, font.Style));
      j.key("foundry").value(font.Code);
      j.key("title").value(EntryTitle(font));
      j.key("display").value(EntryDisplayText(font));
      j.key("distance").value(e.Distance);
      j.key("similarity").value(Similarity(e.Distance));
      j.key("char_count").value(int(e.CharCount));
      j.key("match_class").value(int(e.MatchClass));
      j.endObject();
    }
    j.endArray();
    j.endObject();
    j.key("warnings").beginArray();
    for (const auto& w : id.warnings()) j.value(w);
    j.endArray();
    j.endObject();
    return j.str();
  }

  bool help_ = false;
  std::string image_;
  std::vector<MarkSpec> marks_;
  std::optional<std::string> text_;
  static constexpr int kAutoThreshold = -1;
  std::optional<int> threshold_;  // kAutoThreshold: Otsu's
  std::optional<std::string> data_;
  bool json_ = false;
  std::optional<int> hits_;
  std::optional<int> conclusion_;
};

}  // namespace

std::unique_ptr<Command> MakeIdentifyCommand(const std::vector<std::string>& args) {
  return std::make_unique<IdentifyCommand>(args);
}

}  // namespace zor::cli
