#include "cli/commands.h"

#include <fstream>
#include <fcntl.h>
#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <system_error>

#include "cli/cli_args.h"
#include "cli/identification.h"
#include "cli/json.h"
#include "engine/app/data_directory.h"
#include "engine/app/profile.h"
#include "engine/app/text_table.h"
#include "engine/core/errors.h"
#include "engine/database/catalogue_search.h"
#include "engine/database/database.h"
#include "engine/database/font_entry.h"
#include "engine/database/foundries.h"
#include "engine/generator/build_database.h"
#include "engine/generator/font_list.h"
#include "engine/generator/pattern_generator.h"
#include "engine/generator/vendor_foundries.h"
#include "engine/recognition/char_index.h"
#include "engine/recognition/thresholds.h"
#include "engine/results/report_text.h"
#include "engine/scan/threshold.h"
#include "platform/fonts/font_catalog.h"
#include "platform/fonts/ft_rasteriser.h"
#include "platform/qt/image_io.h"

namespace zor::cli {
namespace {

const char kUsage[] =
    "usage: zorbalin-cli COMMAND [OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  identify IMAGE (--mark X,Y[+X,Y...]=C ... | --text TEXT) [--data DIR] [--json]\n"
    "           [--hits N] [--conclusion N]\n"
    "                      identify the typeface of characters on a scanned page\n"
    "  catalogue [--data DIR] [--search TEXT] [--json]\n"
    "                      list the fonts of a database, or those a search finds\n"
    "  fonts [--truetype]  list the installed fonts as the generator offers them\n"
    "  generate [--data DIR] ENTRY...\n"
    "                      store the patterns of installed fonts in the database\n"
    "  build-database DIR [--family PATTERN]... [--jobs N]\n"
    "                      create a database from the installed fonts\n"
    "\n"
    "  zorbalin-cli COMMAND --help   describes one command\n"
    "  zorbalin-cli --version        prints the version\n"
    "\n"
    "Without --data the database is the one start-up finds: the DataDir setting,\n"
    "else ZORDATA beside the program.\n"
    "Exit codes: 0 success, 1 failure, 2 wrong usage.\n";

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

const char kCatalogueHelp[] =
    "usage: zorbalin-cli catalogue [--data DIR] [--search TEXT] [--json]\n"
    "\n"
    "Prints the sorted catalogue, one font per line as the database window shows\n"
    "it, or with --search only the rows holding TEXT (compared in capitals; the\n"
    "style mark and the foundry name are part of each row).\n";

const char kFontsHelp[] =
    "usage: zorbalin-cli fonts [--truetype]\n"
    "\n"
    "Lists the installed scalable fonts as the generator window does: each family,\n"
    "then each of its styles with its style mark. Without --truetype the fonts\n"
    "other than TrueType, with it only the TrueType fonts.\n";

const char kGenerateHelp[] =
    "usage: zorbalin-cli generate [--data DIR] ENTRY...\n"
    "\n"
    "Runs the pattern generator for each entry of the installed-font list (as\n"
    "'fonts' prints them, e.g. \"DejaVu Sans <bol>\"), with foundry code PRI and\n"
    "picture number 1. A directory without a database gets a new, empty one.\n";

const char kBuildHelp[] =
    "usage: zorbalin-cli build-database DIR [--family PATTERN]... [--files-from LIST]\n"
    "                                   [--jobs N] [--verbose]\n"
    "\n"
    "Creates the database in DIR if needed and adds every installed scalable font\n"
    "style not catalogued yet that holds all 62 characters, or only those whose\n"
    "family matches one of the shell patterns. The foundry code comes from the\n"
    "font's maker (PRI when unknown). Fonts are drawn on N threads (default: one\n"
    "per core); the files do not depend on N. With --files-from only the font\n"
    "files named in LIST (one path a line) are considered, so the same list gives\n"
    "the same database on every machine. Font styles that cannot be catalogued\n"
    "(missing characters, not installed) are counted; --verbose names each.\n";

void Require(bool ok, const std::string& message) {
  if (!ok) throw UsageError(message);
}

std::string Joined(const std::vector<std::string>& parts, const std::string& sep) {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : sep) + p;
  return out;
}

// The database to read: --data as given, or the one start-up would find.
std::string ResolveDataDirectory(const std::optional<std::string>& given) {
  if (given) {
    const std::string dir = NormaliseDataDirectory(*given);
    if (!HoldsCatalogue(dir))
      throw ZorError("no font database in " + dir + " (it holds no FONTLIST.IDX)");
    return dir;
  }
  const TDataDirectoryLocation where = LocateDataDirectory();
  if (!where.found)
    throw ZorError("no font database found: looked for FONTLIST.IDX in " +
                   Joined(where.tried, " and ") + " (setting DataDir in " +
                   Profile1().FilePath().string() + ", then ZORDATA beside the program); use --data DIR");
  return where.directory;
}

int SettingValue(const char* key, const char* fallback) {
  TProfile& p = Profile1();
  p.SetDefaultText(fallback);
  p.SetEntry(key);
  return p.Value();
}

// Some decoders (libpng) print their complaints straight to stderr; the
// tool reports a bad picture in its own single line, so while a picture is
// read stderr goes nowhere.
class QuietStderr {
 public:
  QuietStderr() : saved_(::dup(2)) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    ::dup2(saved_, 2);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

Picture LoadPictureQuietly(const std::string& path) {
  QuietStderr quiet;
  return LoadPicture(path);
}

void WriteRect(JsonWriter& j, const TRect& r) {
  j.beginArray().value(r.Left).value(r.Top).value(r.Right).value(r.Bottom).endArray();
}

// ---------------------------------------------------------------- identify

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

// ---------------------------------------------------------------- catalogue

// The rows of the sorted catalogue. When FONTLIST.ALL is out of step with
// FONTLIST.IDX (other length, or not in SortKey order, as an interrupted copy
// or an old tool leaves it) its rows would show other fonts or none, so the
// catalogue's own records are sorted here instead; the files stay as they are.
std::vector<TFontEntry> SortedRows(const TDatabase& db, std::int32_t count) {
  std::vector<TFontEntry> rows;
  bool inStep = db.SortedRecordCount() == count;
  for (std::int32_t r = 0; inStep && r < count; ++r) {
    rows.push_back(db.ReadSortedEntry(r));
    if (r > 0 && CompareSortKeys(SortKey(rows[rows.size() - 2]), SortKey(rows.back())) > 0) inStep = false;
  }
  if (inStep) return rows;
  rows = db.ReadFontEntries();
  rows.resize(static_cast<std::size_t>(count));
  std::stable_sort(rows.begin(), rows.end(), [](const TFontEntry& a, const TFontEntry& b) {
    return CompareSortKeys(SortKey(a), SortKey(b)) < 0;
  });
  return rows;
}

class CatalogueCommand : public Command {
 public:
  explicit CatalogueCommand(const std::vector<std::string>& args) {
    const ParsedArgs a = ParseArgs("catalogue", args,
                                   {{"--data", true, false}, {"--search", true, false},
                                    {"--json", false, false}});
    help_ = a.flag("--help");
    if (help_) return;
    Require(a.positional.empty(), "catalogue takes no " + (a.positional.empty() ? "" : "'" + a.positional[0] + "'"));
    data_ = a.value("--data");
    search_ = a.value("--search");
    Require(!search_ || !search_->empty(), "catalogue: --search needs a text");
    json_ = a.flag("--json");
  }

  int Run(std::ostream& out, std::ostream&) override {
    if (help_) {
      out << kCatalogueHelp;
      return 0;
    }
    const std::string dir = ResolveDataDirectory(data_);
    const TDatabase db(dir);
    // The number of rows comes from FONTLIST.IDX, the rows from FONTLIST.ALL.
    const std::int32_t count = db.FontCount();
    const std::string target = search_ ? UpperAsciiText(*search_) : std::string();
    JsonWriter j;
    if (json_) {
      j.beginObject().key("data_dir").value(dir).key("font_count").value(static_cast<long long>(count));
      j.key("search");
      if (search_) j.value(*search_); else j.null();
      j.key("rows").beginArray();
    }
    const std::vector<TFontEntry> rows = SortedRows(db, count);
    for (std::int32_t r = 0; r < count; ++r) {
      const TFontEntry& entry = rows[static_cast<std::size_t>(r)];
      const std::string text = EntryDisplayText(entry);
      if (search_ && UpperAsciiText(text).find(target) == std::string::npos) continue;
      if (!json_) {
        out << text << "\n";
        continue;
      }
      j.beginObject().key("row").value(static_cast<long long>(r)).key("text").value(text);
      j.key("name").value(entry.Name).key("style").value(std::string(1, entry.Style));
      j.key("foundry").value(entry.Code).key("picture_number").value(static_cast<long long>(entry.PictureNumber));
      j.key("title").value(EntryTitle(entry)).endObject();
    }
    if (json_) {
      j.endArray().endObject();
      out << j.str() << "\n";
    }
    return 0;
  }

 private:
  bool help_ = false;
  std::optional<std::string> data_;
  std::optional<std::string> search_;
  bool json_ = false;
};

// ---------------------------------------------------------------- fonts

class FontsCommand : public Command {
 public:
  explicit FontsCommand(const std::vector<std::string>& args) {
    const ParsedArgs a = ParseArgs("fonts", args, {{"--truetype", false, false}});
    help_ = a.flag("--help");
    Require(help_ || a.positional.empty(), "fonts takes no arguments");
    trueType_ = a.flag("--truetype");
  }
  int Run(std::ostream& out, std::ostream&) override {
    if (help_) {
      out << kFontsHelp;
      return 0;
    }
    for (const auto& line : InstalledFontListLines(trueType_)) out << line << "\n";
    return 0;
  }

 private:
  bool help_ = false;
  bool trueType_ = false;
};

// ---------------------------------------------------------------- generate

// Makes an empty database in dir (created when missing) unless it has one.
void EnsureDatabase(const std::string& dir) {
  if (HoldsCatalogue(dir)) return;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  TDatabaseHandles handles;
  handles.SetDatabaseDirectory(1, dir);
  if (!handles.CreateDatabase(1))
    throw ZorError("cannot create a font database in " + dir +
                   (ec ? ": " + ec.message() : std::string()));
}

class GenerateCommand : public Command {
 public:
  explicit GenerateCommand(const std::vector<std::string>& args) {
    const ParsedArgs a = ParseArgs("generate", args, {{"--data", true, false}});
    help_ = a.flag("--help");
    if (help_) return;
    Require(!a.positional.empty(), "generate needs at least one ENTRY of the installed-font list");
    entries_ = a.positional;
    data_ = a.value("--data");
  }
  int Run(std::ostream& out, std::ostream& err) override {
    if (help_) {
      out << kGenerateHelp;
      return 0;
    }
    std::string dir;
    if (data_) {
      dir = NormaliseDataDirectory(*data_);
      EnsureDatabase(dir);
    } else {
      dir = ResolveDataDirectory(std::nullopt);
    }
    TDatabase db(dir);
    auto rasteriser = MakeFreeTypeRasteriser();
    int failed = 0;
    for (const std::string& text : entries_) {
      TFontEntry entry = FontEntryFromListEntry(text);
      // A name typed in other letter case is the installed family: it is
      // catalogued under the family's own spelling.
      const int face = FindInstalledFace(InstalledFaces(), entry.Name, entry.Style);
      if (face >= 0) {
        const std::string& family = InstalledFaces()[std::size_t(face)].family;
        if (family.size() == entry.Name.size() && UpperAsciiText(family) == UpperAsciiText(entry.Name))
          entry.Name = family;
      }
      try {
        const std::int32_t number = GenerateFont(db, entry, *rasteriser, nullptr);
        out << EntryTitle(entry) << ": font " << number << "\n";
      } catch (const ZorError& e) {
        err << "zorbalin-cli: " << text << ": " << e.what() << "\n";
        ++failed;
      }
    }
    return failed ? 1 : 0;
  }

 private:
  bool help_ = false;
  std::vector<std::string> entries_;
  std::optional<std::string> data_;
};

// ---------------------------------------------------------------- build-database

// A bar on the terminal; nothing when stderr is not one.
class BarProgress : public IBuildProgress {
 public:
  explicit BarProgress(std::ostream& err) : err_(err), tty_(::isatty(2) == 1) {}
  ~BarProgress() override {
    if (tty_ && drawn_) err_ << "\n";
  }
  void Progress(int done, int total, const std::string& current) override {
    if (!tty_) return;
    constexpr int kWidth = 30;
    const int filled = total > 0 ? done * kWidth / total : kWidth;
    std::string name = current.substr(0, 40);
    err_ << "\r\033[K[" << std::string(filled, '#') << std::string(kWidth - filled, ' ') << "] "
         << done << "/" << total << " " << name << std::flush;
    drawn_ = true;
  }
  void Rejected(const TFontEntry& entry, const std::string& reason) override {
    rejected_.push_back(EntryTitle(entry) + ": " + reason);
  }
  const std::vector<std::string>& rejected() const { return rejected_; }

 private:
  std::ostream& err_;
  bool tty_;
  bool drawn_ = false;
  std::vector<std::string> rejected_;
};

// The build's jobs: one per (family, style) of the installed outline faces,
// in their fixed enumeration order. The face the rasteriser will draw for
// the pair names the maker, so a font installed as two files (Type 1 and
// OpenType) is one job with one foundry code.
std::vector<FontJob> BuildJobs(const std::vector<InstalledFace>& faces,
                               const std::vector<std::string>& patterns) {
  std::vector<FontJob> jobs;
  std::set<std::pair<std::string, char>> seen;
  for (const InstalledFace& face : faces) {
    if (face.raster) continue;
    if (!patterns.empty() &&
        std::none_of(patterns.begin(), patterns.end(), [&](const std::string& p) {
          return ::fnmatch(p.c_str(), face.family.c_str(), 0) == 0;
        }))
      continue;
    const char style = FaceStyleCharacter(face.weight, face.italic);
    if (!seen.insert({face.family, style}).second) continue;
    const int drawn = FindInstalledFace(faces, face.family, style);
    const InstalledFace& maker = drawn >= 0 ? faces[static_cast<std::size_t>(drawn)] : face;
    FontJob job;
    job.entry.Name = face.family.substr(0, 49);
    job.entry.Style = style;
    job.entry.Code = FoundryCodeForFont(maker.vendorId, maker.manufacturer, maker.copyright, maker.family);
    job.entry.PictureNumber = 0;
    jobs.push_back(std::move(job));
  }
  return jobs;
}

// One path a line; blank lines and lines starting with '#' are skipped.
std::vector<std::string> ReadFileList(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw ZorError("cannot read the font file list " + path);
  std::vector<std::string> files;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    files.push_back(line);
  }
  if (files.empty()) throw ZorError("the font file list " + path + " names no file");
  return files;
}

class BuildDatabaseCommand : public Command {
 public:
  explicit BuildDatabaseCommand(const std::vector<std::string>& args) {
    const ParsedArgs a = ParseArgs("build-database", args,
                                   {{"--family", true, true},
                                    {"--files-from", true, false},
                                    {"--jobs", true, false},
                                    {"--verbose", false, false}});
    help_ = a.flag("--help");
    if (help_) return;
    Require(a.positional.size() == 1, "build-database needs exactly one DIR");
    dir_ = NormaliseDataDirectory(a.positional[0]);
    patterns_ = a.values("--family");
    if (auto f = a.value("--files-from")) filesFrom_ = *f;
    verbose_ = a.flag("--verbose");
    if (auto j = a.value("--jobs")) jobs_ = ParseIntOption("--jobs", *j, 1, 1024);
  }
  int Run(std::ostream& out, std::ostream& err) override {
    if (help_) {
      out << kBuildHelp;
      return 0;
    }
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (ec) throw ZorError("cannot create the directory " + dir_ + ": " + ec.message());
    // With a file list, fonts are drawn only from the listed files, so a
    // font installed elsewhere under the same name cannot change the result.
    const std::vector<InstalledFace> listed =
        filesFrom_.empty() ? std::vector<InstalledFace>{} : DescribeFontFiles(ReadFileList(filesFrom_));
    std::vector<FontJob> jobs = BuildJobs(filesFrom_.empty() ? InstalledFaces() : listed, patterns_);
    if (jobs.empty() && !patterns_.empty())
      throw ZorError("no installed font family matches " + Joined(patterns_, ", "));
    TDatabase db(dir_);
    BuildResult result;
    std::vector<std::string> rejected;
    {
      BarProgress bar(err);
      const auto rasteriser = [&]() -> std::unique_ptr<IGlyphRasteriser> {
        if (filesFrom_.empty()) return MakeFreeTypeRasteriser();
        return std::make_unique<FreeTypeRasteriser>(listed);
      };
      result = BuildDatabase(db, std::move(jobs), rasteriser, jobs_, &bar);
      rejected = bar.rejected();
    }
    if (verbose_)
      for (const auto& r : rejected) err << "zorbalin-cli: skipped " << r << "\n";
    else if (!rejected.empty())
      err << "zorbalin-cli: skipped " << rejected.size()
          << " font styles that cannot be catalogued (--verbose lists them)\n";
    out << "added " << result.added.size() << " fonts to " << dir_ << " (" << result.alreadyCatalogued
        << " catalogued before, " << result.rejected.size() << " skipped); " << db.FontCount()
        << " fonts in all\n";
    return result.aborted ? 1 : 0;
  }

 private:
  bool help_ = false;
  std::string dir_;
  std::vector<std::string> patterns_;
  std::string filesFrom_;
  bool verbose_ = false;
  int jobs_ = 0;
};

// ---------------------------------------------------------------- help, version

class TextCommand : public Command {
 public:
  explicit TextCommand(std::string text) : text_(std::move(text)) {}
  int Run(std::ostream& out, std::ostream&) override {
    out << text_;
    return 0;
  }

 private:
  std::string text_;
};

std::string VersionText() {
  std::string version = TextTable::Builtin().Text(91);
  while (!version.empty() && version.back() == ' ') version.pop_back();
  return "zorbalin-cli " + version + "\n";
}

}  // namespace

std::string UsageText() { return kUsage; }

std::unique_ptr<Command> ParseCommandLine(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError("no command given");
  const std::string& name = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (name == "--help" || name == "-h" || name == "help") {
    if (name == "help" && !rest.empty()) return ParseCommandLine({rest[0], "--help"});
    return std::make_unique<TextCommand>(kUsage);
  }
  if (name == "--version") return std::make_unique<TextCommand>(VersionText());
  if (name == "identify") return std::make_unique<IdentifyCommand>(rest);
  if (name == "catalogue" || name == "catalog") return std::make_unique<CatalogueCommand>(rest);
  if (name == "fonts") return std::make_unique<FontsCommand>(rest);
  if (name == "generate") return std::make_unique<GenerateCommand>(rest);
  if (name == "build-database") return std::make_unique<BuildDatabaseCommand>(rest);
  throw UsageError("unknown command '" + name + "'");
}

}  // namespace zor::cli
