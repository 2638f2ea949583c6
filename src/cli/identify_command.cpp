/*
 * Turns the arguments of the identify command into one identification session and prints the
 * outcome as a text report or as JSON. The constructor only parses and checks the arguments; Run
 * then loads the picture, opens the database, prepares the page, marks characters by text, OCR or
 * clicks, searches and prints. That order matters: ink and straightening come before marking, and
 * marking before the search. Warnings from the session and from Run itself gather in one collector
 * and go to the error stream ahead of the result.
 */
#include "cli/command_factories.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <set>

#include "cli/cli_args.h"
#include "cli/command_support.h"
#include "cli/identify_json.h"
#include "cli/mark_spec.h"
#include "engine/app/text_numbers.h"
#include "engine/identify/identification_session.h"
#include "cli/json.h"
#include "engine/app/text_table.h"
#include "engine/core/errors.h"
#include "engine/database/database_checks.h"
#include "engine/database/font_sources.h"
#include "engine/database/twin_groups.h"
#include "engine/results/report_text.h"
#include "engine/recognition/proportion_file.h"
#include "platform/ocr/ocr_reader_factory.h"
#include "engine/core/char_index.h"
#include "engine/results/report_text.h"
#include "engine/scan/threshold.h"

namespace zor::cli {
namespace {

// The ranges 1 to 40 and 1 to 61 are plain text here, while the parser checks against
// kMaxReportHits and kMaxReportConclusion, so a change to those constants needs a change to this
// text too.
const char kIdentifyHelp[] =
    "usage: zorbalin-cli identify IMAGE [--mark X,Y[+X,Y...]=C ... | --text TEXT]\n"
    "                            [--threshold auto|otsu|sauvola|N] [--deskew auto|off]\n"
    "                            [--features binary|grey] [--refine] [--notes]\n"
    "                            [--data DIR] [--json] [--hits N] [--conclusion N]\n"
    "\n"
    "Opens IMAGE (BMP, PNG, TIFF, PBM/PGM/PPM, JPEG, GIF), marks characters on it,\n"
    "searches the font database and prints the report. Without --mark and --text\n"
    "the characters are found and read on the page itself (OCR, which needs the\n"
    "Debian package tesseract-ocr-eng): those read as A-Z, a-z or 0-9 with good\n"
    "confidence are named, one glyph each, from the top of the page down until\n"
    "about 40 are named.\n"
    "\n"
    "  --mark X,Y=C       a wand click at pixel X,Y selects the ink connected to it,\n"
    "                     then C (A-Z, a-z, 0-9) names it; each further +X,Y adds\n"
    "                     the ink there (a Shift click). Repeat for more characters.\n"
    "  --text TEXT        marks the page's characters automatically, line by line\n"
    "                     and left to right, and names them by the non-blank\n"
    "                     characters of TEXT; other characters (punctuation) use up\n"
    "                     their glyph, and so does a character named before.\n"
    "                     A grey or colour page is first made black and white by\n"
    "                     brightness (--threshold, auto unless given) and the page\n"
    "                     is straightened (--deskew, auto unless given).\n"
    "  --threshold auto|otsu|sauvola|N\n"
    "                     makes a grey or colour page black and white before\n"
    "                     marking: otsu takes one level for the whole page (Otsu's\n"
    "                     method), sauvola a level for each pixel from the paper\n"
    "                     around it (for uneven light, shadows, photos), N the\n"
    "                     brightness 0 to N (0 black .. 255 white) as ink; auto\n"
    "                     takes sauvola where the paper's light is uneven, else\n"
    "                     otsu. Without it --mark keys the wand on the clicked\n"
    "                     colour, as the windows' wand does. Black and white pages\n"
    "                     are taken as they are.\n"
    "  --features binary|grey\n"
    "                     what each character's 64 values are measured on: grey\n"
    "                     (the default where a grey or colour page's ink is taken\n"
    "                     by brightness) takes each cell's mean darkness between\n"
    "                     the page's paper and ink, binary counts the black and\n"
    "                     white ink. Black and white pages are always counted.\n"
    "  --refine           orders the fonts of the conclusion whose difference is\n"
    "                     within a small margin of the best by how well their\n"
    "                     glyphs' proportions fit the characters' sizes on the\n"
    "                     page (needs PROPORT.DAT, written when fonts are added)\n"
    "  --notes            after the report, the conclusion's other names of one\n"
    "                     design (TWINS.TXT), where to get each font and its\n"
    "                     licence (SOURCES.TXT); --json always gives them\n"
    "  --deskew auto|off  auto finds how far the lines of text are turned and\n"
    "                     turns the page straight before automatic marking; off\n"
    "                     leaves it as it is. Clicks of --mark are positions on\n"
    "                     the page as it is, so --mark works without it.\n"
    "  --data DIR         the font database (default: as start-up finds it)\n"
    "  --hits N           fonts listed per character, 1 to 40 (setting NumHitsPerChar)\n"
    "  --conclusion N     fonts listed in the conclusion, 1 to 61 (setting NumConclusion)\n"
    "  --json             machine-readable output instead of the report\n";

// Warnings of the session, with the tips it asks for in words.
class WarningCollector : public ISessionObserver {
 public:
  // Only a reference is kept, so the session must outlive the collector. Its context is read anew
  // at each tip.
  explicit WarningCollector(const TIdentificationSession& session) : session_(session) {}
  void Warning(const std::string& text) override { warnings.push_back(text); }
  void Tip(TTip tip) override {
    // Mark sets the context to, for example, mark 'A', so the tip comes out as "mark 'A': ..." and
    // the user can tell which argument it belongs to. With an empty context the tip stands alone.
    const std::string& who = session_.Context();
    const std::string prefix = who.empty() ? "" : who + ": ";
    if (tip == TTip::CharacterTooSmall) {
      // The size before the push is the index of the line about to be added. These indices hold
      // only while warnings grows at its end; inserting or removing earlier lines before
      // SummariseTooSmall would make them point at the wrong ones.
      tooSmall_.push_back(warnings.size());
      warnings.push_back(prefix + TipText(text::kTipCharacterTooSmall, text::kTipCharacterTooSmallEnd));
    } else if (tip == TTip::NothingSelected) {
      warnings.push_back(prefix + TipText(text::kTipNothingSelected, text::kTipNothingSelectedEnd));
    }
  }
  // Where most of the named characters are too small, one line says so
  // for all of them instead of one line each.
  void SummariseTooSmall(int named) {
    // Summarises from three tips on, and only if they make up at least half of the named
    // characters. With 3 tips, 6 named characters give 6 < 6, which is false, so they are
    // summarised; 7 give 6 < 7 and the single lines stay.
    if (tooSmall_.size() < 3 || 2 * tooSmall_.size() < static_cast<std::size_t>(named)) return;
    const std::string summary = std::to_string(tooSmall_.size()) + " of the " + std::to_string(named) +
                                " named characters: " +
                                TipText(text::kTipCharacterTooSmall, text::kTipCharacterTooSmallEnd);
    std::vector<std::string> kept;
    // Walks both ascending sequences together. Five warnings with tooSmall_ at 1, 3 and 4 become
    // warning 0, the summary, warning 2: the summary takes the place of the first tip and the
    // others keep their order.
    std::size_t next = 0;
    for (std::size_t k = 0; k < warnings.size(); ++k) {
      if (next < tooSmall_.size() && tooSmall_[next] == k) {
        // The post-increment moves on to the next index in every case, but the summary is added
        // only for the first one.
        if (next++ == 0) kept.push_back(summary);
        continue;
      }
      kept.push_back(warnings[k]);
    }
    warnings = std::move(kept);
    // The indices belonged to the old list. Once they are cleared, a second call returns at the
    // size test.
    tooSmall_.clear();
  }
  std::vector<std::string> warnings;

 private:
  const TIdentificationSession& session_;
  std::vector<std::size_t> tooSmall_;  // indices into warnings, ascending
};

// The report shows a font whose catalogue record cannot be decoded as an
// empty entry; say which record that is, once for each.
void WarnDamagedEntries(const TIdentificationSession& session, std::vector<std::string>& warnings) {
  const TPatternFinder& f = session.Finder();
  // A font often stands in the conclusion and in several hit lists at once. The set reduces it to
  // one read and one warning, in ascending order of font number.
  std::set<std::int32_t> fonts;
  for (int k = 0; k < f.Count(); ++k) fonts.insert(f.Entry(k).Font);
  for (int ch = 0; ch < kCharCount; ++ch)
    for (int p = 1; p <= kScorePositions; ++p) {
      // Score positions count from 1, and kNoFont marks a position that holds no hit.
      const TScoreEntry& e = ScorePosition(f.ScoreList(ch), p);
      if (e.Font != kNoFont) fonts.insert(e.Font);
    }
  for (const std::int32_t font : fonts) {
    try {
      // The entry itself is dropped; the read is made only to see whether it throws.
      session.Database().ReadFontEntry(font);
    } catch (const ZorError& e) {
      warnings.push_back(e.what());
    }
  }
}

// Clicks and Shift-clicks of one mark, then its name.
// On a page made black and white by brightness a click on its paper
// selects nothing.
void Mark(TIdentificationSession& session, const MarkSpec& mark, bool byBrightness) {
  session.SetContext("mark '" + std::string(1, mark.character) + "'");
  for (std::size_t k = 0; k < mark.clicks.size(); ++k) {
    const TPoint p = mark.clicks[k];
    // The first click replaces whatever the mark before it left selected, and later ones extend
    // it. For "10,20+30,40=A" the click at 10,20 uses scReplace and the one at 30,40 uses scAdd.
    const TSelectCombine combine = k > 0 ? scAdd : scReplace;
    if (byBrightness) session.ClickInk(p.x, p.y, combine);
    else session.Click(p.x, p.y, combine);
  }
  // Naming applies to the selection as it stands, so it has to follow the last click. The context
  // is cleared only afterwards, so that a tip given while naming still carries the mark.
  session.Name(CharIndex(mark.character));
  session.SetContext({});
}

// Readers reading bands of the page side by side.
constexpr int kOcrReaders = 4;

// Most options are kept as optionals because their defaults depend on the page or on the settings,
// which are known only in Run. The constructor settles what can be judged from the arguments
// alone, so a wrong option is refused before the picture or the database is opened.
class IdentifyCommand : public Command {
 public:
  explicit IdentifyCommand(const std::vector<std::string>& args) {
    // The first flag is true for options read with a value, the second only for --mark, whose
    // values are read as a list.
    const ParsedArgs a = ParseArgs("identify", args,
                                   {{"--mark", true, true}, {"--text", true, false},
                                    {"--threshold", true, false}, {"--deskew", true, false},
                                    {"--features", true, false}, {"--refine", false, false}, {"--notes", false, false},
                                    {"--data", true, false}, {"--json", false, false},
                                    {"--hits", true, false}, {"--conclusion", true, false}});
    help_ = a.flag("--help");
    // Returns before the IMAGE check, so that --help works without an image. The other members
    // keep their initial values, and Run looks at help_ first.
    if (help_) return;
    Require(a.positional.size() == 1, "identify needs exactly one IMAGE");
    image_ = a.positional[0];
    for (const auto& m : a.values("--mark")) marks_.push_back(ParseMarkSpec(m));
    text_ = a.value("--text");
    // What counts is whether --text was given, not what it holds: an empty TEXT still conflicts
    // with --mark and still keeps Run from turning to OCR.
    Require(marks_.empty() || !text_, "identify takes --mark or --text, not both");
    if (auto t = a.value("--threshold")) {
      std::string error;
      threshold_ = ParseThresholdChoice(*t, &error);
      if (!threshold_) throw UsageError("--threshold: " + error);
    }
    if (auto f = a.value("--features")) {
      Require(*f == "binary" || *f == "grey", "--features is binary or grey, not '" + *f + "'");
      features_ = *f == "grey" ? TFeatureMode::Grey : TFeatureMode::Binary;
    }
    if (auto d = a.value("--deskew")) {
      Require(*d == "auto" || *d == "off", "--deskew is auto or off, not '" + *d + "'");
      deskew_ = *d == "auto";
      // Only an explicit auto is refused together with marks. "--deskew off" with --mark is
      // accepted and matches what Run does by default there.
      Require(!(*deskew_ && !marks_.empty()),
              "--deskew auto turns the page, and --mark clicks are positions on the page as it is");
    }
    data_ = a.value("--data");
    json_ = a.flag("--json");
    refine_ = a.flag("--refine");
    notes_ = a.flag("--notes");
    if (auto h = a.value("--hits")) hits_ = ParseIntOption("--hits", *h, 1, kMaxReportHits);
    if (auto c = a.value("--conclusion"))
      conclusion_ = ParseIntOption("--conclusion", *c, 1, kMaxReportConclusion);
  }

  // Returns 0 for help and for a finished identification; failures leave as exceptions for the
  // caller to handle.
  int Run(std::ostream& out, std::ostream& err) override {
    if (help_) {
      out << kIdentifyHelp;
      return 0;
    }
    Picture picture = LoadPictureQuietly(image_);
    // True for both --text and OCR, since neither uses clicks.
    const bool automatic = marks_.empty();
    // Must be worked out before the picture is moved into the session. A grey page with --text
    // gives true; the same page with --mark and no --threshold gives false, so clicks go by
    // colour; a black and white page gives false even with --threshold.
    const bool byBrightness = (threshold_ || automatic) && !picture.isMonochrome();
    const std::string dir = ResolveDataDirectory(data_);
    // A number given on the command line takes the place of the setting for this run.
    const TReportLimits limits{hits_ ? *hits_ : SettingValue("NumHitsPerChar", "10"),
                               conclusion_ ? *conclusion_ : SettingValue("NumConclusion", "6")};

    // Declared before the session, which works on it, so that it is destroyed after the session.
    TDatabase database(dir);
    RequireFonts(database);
    TIdentificationSession session(database);
    WarningCollector collector(session);
    // Set before any page work, so that warnings and tips from the first step on are collected.
    session.SetObserver(&collector);
    session.SetReportLimits(limits);
    // The limits are read back because the session may hold other numbers than it was given. A
    // difference is told to the user, who would otherwise wonder at the length of the lists.
    const TReportLimits clamped = session.ReportLimits();
    if (clamped.NumHitsPerChar != limits.NumHitsPerChar || clamped.NumConclusion != limits.NumConclusion)
      collector.Warning("the settings NumHitsPerChar " + std::to_string(limits.NumHitsPerChar) +
                        " and NumConclusion " + std::to_string(limits.NumConclusion) +
                        " are taken as " + std::to_string(clamped.NumHitsPerChar) + " and " +
                        std::to_string(clamped.NumConclusion));
    // The picture is moved away here; from now on the page is reached only through the session.
    session.SetPage(std::move(picture));
    if (byBrightness) session.MakePageInk(threshold_.value_or(ThresholdChoice{}));
    // Without --features, grey measuring is chosen only where the ink was taken by brightness,
    // otherwise binary.
    session.SetFeatureMode(features_.value_or(byBrightness ? TFeatureMode::Grey : TFeatureMode::Binary));
    // With --mark and no --deskew this is value_or(false), so the page is not turned and the
    // clicks keep their meaning.
    if (deskew_.value_or(automatic)) session.Straighten();
    if (text_) {
      session.MarkText(*text_);
    } else if (marks_.empty()) {
      // This vector owns the readers and use only borrows them, so it must live until
      // FindCharacters returns. Availability is asked of the first reader alone, as all of them
      // come from the same factory call.
      const std::vector<std::unique_ptr<IOcrReader>> readers = MakeOcrReaders(kOcrReaders);
      if (!readers.front()->Available()) throw ZorError(readers.front()->UnavailableMessage());
      std::vector<IOcrReader*> use;
      for (const auto& r : readers) use.push_back(r.get());
      session.FindCharacters(use);
    }
    // Does nothing in the automatic modes, where marks_ is empty.
    for (const auto& m : marks_) Mark(session, m, byBrightness);
    // Marking can end with nothing stored, for instance when each click hit paper. Stopping here
    // avoids a search and a report without any character.
    if (session.Finder().StoredCharCount() == 0)
      throw ZorError("no character of " + image_ + " could be marked, nothing to identify");
    // Only the pattern files of characters that were named are checked, and before the search that
    // needs them.
    std::vector<int> chars;
    for (const TNamedCharacter& n : session.Named()) chars.push_back(n.index);
    for (const std::string& w : RequireUsablePatternFiles(database, chars)) collector.Warning(w);
    session.Run();
    // Refining reorders a conclusion, so it has to follow the search. A missing proportions file
    // costs only a warning, and the unrefined result is still printed.
    if (refine_ && !TProportionReader(database).HasFile())
      collector.Warning("--refine: the database has no proportions (PROPORT.DAT); the order is left as it is");
    else if (refine_)
      session.RefineByProportions();
    // Called once marking is over, when the number of named characters is final.
    collector.SummariseTooSmall(static_cast<int>(session.Named().size()));
    std::vector<std::string>& warnings = collector.warnings;
    WarnDamagedEntries(session, warnings);

    // Warnings go to the error stream in JSON mode as well, so the output stream holds nothing but
    // the JSON object, which repeats them as a member.
    for (const auto& w : warnings) err << "zorbalin-cli: warning: " << w << "\n";
    // In the text branch the twin groups and font sources are loaded only with --notes, since the
    // conditional evaluates just the side it takes.
    if (json_)
      out << IdentifyJson(session, image_, dir, warnings) << "\n";
    else
      out << JoinReportLines(session.ReportLines(image_))
          << JoinReportLines(!notes_ ? std::vector<std::string>{} : ReportNoteLines(session.ReportConclusion(), limits,
                                             database, TTwinGroups::Load(database), TFontSources::Load(database),
                                             TextTable::Builtin()));
    return 0;
  }

 private:
  bool help_ = false;
  std::string image_;
  // Empty means automatic marking, by text_ if it is set and by OCR otherwise.
  std::vector<MarkSpec> marks_;
  std::optional<std::string> text_;
  std::optional<ThresholdChoice> threshold_;
  std::optional<bool> deskew_;  // auto unless given, for automatic marking
  std::optional<TFeatureMode> features_;  // grey unless given, for a page taken by brightness
  std::optional<std::string> data_;
  bool json_ = false;
  bool refine_ = false;
  bool notes_ = false;
  // Unset means that the setting decides; the same goes for conclusion_.
  std::optional<int> hits_;
  std::optional<int> conclusion_;
};

}  // namespace

// Argument errors are thrown from this call, not from Run, because the constructor does the
// parsing.
std::unique_ptr<Command> MakeIdentifyCommand(const std::vector<std::string>& args) {
  return std::make_unique<IdentifyCommand>(args);
}

}  // namespace zor::cli
