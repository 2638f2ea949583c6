#include "cli/command_factories.h"

#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <ostream>
#include <set>
#include <system_error>

#include "cli/cli_args.h"
#include "cli/command_support.h"
#include "engine/app/data_directory.h"
#include "engine/core/elapsed.h"
#include "engine/core/errors.h"
#include "engine/database/database.h"
#include "engine/generator/build_database.h"
#include "engine/generator/font_list.h"
#include "engine/generator/foundry_pictures.h"
#include "engine/generator/generator_log.h"
#include "engine/generator/vendor_foundries.h"
#include "platform/fonts/font_catalog.h"
#include "platform/fonts/ft_rasteriser.h"

namespace zor::cli {
namespace {

const char kBuildHelp[] =
    "usage: zorbalin-cli build-database DIR [--family PATTERN]... [--files-from LIST]\n"
    "                                   [--jobs N] [--verbose] [--wait]\n"
    "\n"
    "Creates the database in DIR if needed and adds every installed scalable font\n"
    "style not catalogued yet that holds all 62 characters, or only those whose\n"
    "family matches one of the shell patterns. The foundry code comes from the\n"
    "font's maker: a known foundry's, else one of its own kept in FOUNDRIES.TXT\n"
    "(PRI when the font names no maker). Fonts are read and drawn on N threads\n"
    "(default: one per core); the files do not depend on N. With --files-from\n"
    "only the font files named in LIST (one path a line) are considered, so the\n"
    "same list gives the same database on every machine. Font styles that cannot\n"
    "be catalogued (missing characters, not installed) are counted; --verbose\n"
    "names each, and where the time went.\n"
    "While another program writes the database, the build fails; with --wait it\n"
    "waits until the other writer is done.\n"
    "Where each font comes from (its Debian package or Google Fonts family) and\n"
    "its licence go to SOURCES.TXT. A font of a name and style catalogued before\n"
    "that is the same design (the same family from another source, another\n"
    "version) adds its source to that font instead of a second entry.\n";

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
  void Note(const std::string& line) override { notes_.push_back(line); }
  const std::vector<std::string>& rejected() const { return rejected_; }
  const std::vector<std::string>& notes() const { return notes_; }

 private:
  std::ostream& err_;
  bool tty_;
  bool drawn_ = false;
  std::vector<std::string> rejected_;
  std::vector<std::string> notes_;
};

FontJob JobOfFace(const InstalledFace& face, char style) {
  FontJob job;
  job.entry.Name = CatalogueName(face.family);
  job.entry.Style = style;
  const FontFoundry foundry = FoundryForFont(face.vendorId, face.manufacturer, face.copyright, face.family);
  job.entry.Code = foundry.code;
  job.maker = foundry.maker;
  job.entry.PictureNumber = 0;
  job.origin = face.origin;
  return job;
}

// The build's jobs: one per (family, style) of the installed outline faces,
// in their fixed enumeration order. The face the rasteriser will draw for
// the pair names the maker and the origin, so a font installed as two files
// (Type 1 and OpenType) of one package is one job with one foundry code.
// A face of the pair from another origin (another package, Google Fonts)
// is a job of its own drawing that very face, for the build to merge into
// the first when it is the same design.
std::vector<FontJob> BuildJobs(const std::vector<InstalledFace>& faces,
                               const std::vector<std::string>& patterns) {
  std::vector<FontJob> jobs;
  std::map<std::pair<std::string, char>, std::set<std::pair<FontSourceKind, std::string>>> seen;
  const TInstalledFaceIndex index(faces);
  for (const InstalledFace& face : faces) {
    if (face.raster) continue;
    if (!patterns.empty() &&
        std::none_of(patterns.begin(), patterns.end(), [&](const std::string& p) {
          return ::fnmatch(p.c_str(), face.family.c_str(), 0) == 0;
        }))
      continue;
    const char style = FaceStyleCharacter(face.weight, face.italic);
    auto& origins = seen[{face.family, style}];
    if (origins.empty()) {
      const int drawn = index.Find(face.family, style);
      const InstalledFace& maker = drawn >= 0 ? faces[static_cast<std::size_t>(drawn)] : face;
      origins.insert({maker.origin.kind, maker.origin.package});
      jobs.push_back(JobOfFace(maker, style));
    }
    if (!origins.insert({face.origin.kind, face.origin.package}).second) continue;
    FontJob other = JobOfFace(face, style);
    other.file = face.file;
    other.index = face.index;
    jobs.push_back(std::move(other));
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
                                    {"--verbose", false, false},
                                    {"--wait", false, false}});
    help_ = a.flag("--help");
    if (help_) return;
    Require(a.positional.size() == 1, "build-database needs exactly one DIR");
    dir_ = NormaliseDataDirectory(a.positional[0]);
    patterns_ = a.values("--family");
    if (auto f = a.value("--files-from")) filesFrom_ = *f;
    verbose_ = a.flag("--verbose");
    wait_ = a.flag("--wait");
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
    std::vector<SkippedFontFile> unreadable;
    double described = 0;
    std::vector<InstalledFace> listed;
    if (!filesFrom_.empty()) {
      const TAddElapsed timeDescribing(described);
      listed = DescribeFontFiles(ReadFileList(filesFrom_), unreadable, jobs_);
    }
    std::vector<FontJob> jobs = BuildJobs(filesFrom_.empty() ? InstalledFaces() : listed, patterns_);
    if (jobs.empty() && !patterns_.empty())
      throw ZorError("no installed font family matches " + Joined(patterns_, ", "));
    TDatabase db(dir_);
    BuildResult result;
    std::vector<std::string> rejected, notes;
    {
      BarProgress bar(err);
      const auto shared = std::make_shared<const std::vector<InstalledFace>>(listed);
      const auto rasteriser = [&]() -> std::unique_ptr<IGlyphRasteriser> {
        if (filesFrom_.empty()) return MakeFreeTypeRasteriser();
        return std::make_unique<FreeTypeRasteriser>(shared);
      };
      // Foundry pictures are set in a listed font when the list has the
      // picture font, else in an installed one; the installed fonts are then
      // listed while the build renders (not beside it when the list will do:
      // that took a tenth of a small build's time). The syncs run beside the
      // rendering rather than between its batches.
      const bool listedPictureFont = std::any_of(listed.begin(), listed.end(), [](const InstalledFace& f) {
        return f.family == kFoundryPictureFont;
      });
      std::shared_future<void> installed;
      if (!listedPictureFont) installed = std::async(std::launch::async, [] { InstalledFaces(); });
      const auto labels = [&]() -> std::unique_ptr<IGlyphRasteriser> {
        if (listedPictureFont) return std::make_unique<FreeTypeRasteriser>(shared);
        installed.get();
        return MakeFreeTypeRasteriser();
      };
      result = BuildDatabase(db, std::move(jobs), rasteriser, jobs_, &bar, CatalogueBatching{.background = true},
                             WaitPolicy(wait_, err), labels, true);
      rejected = bar.rejected();
      notes = bar.notes();
    }
    if (!unreadable.empty()) LogUnreadableFiles(db, unreadable, err);
    if (verbose_) {
      // Where the time went: only the rendering runs on the N threads.
      char line[200];
      std::snprintf(line, sizeof line,
                    "zorbalin-cli: seconds: describing %.2f, preparing %.2f, rendering %.2f, flushing %.2f, "
                    "finishing %.2f\n",
                    described, result.times.preparing, result.times.rendering - result.times.flushing,
                    result.times.flushing, result.times.finishing);
      err << line;
    }
    if (verbose_)
      for (const auto& n : notes) err << "zorbalin-cli: " << n << "\n";
    if (verbose_)
      for (const auto& r : rejected) err << "zorbalin-cli: skipped " << r << "\n";
    else if (!rejected.empty())
      err << "zorbalin-cli: skipped " << rejected.size()
          << " font styles that cannot be catalogued (--verbose lists them)\n";
    out << "added " << result.added.size() << " fonts to " << dir_ << " (" << result.alreadyCatalogued
        << " catalogued before, " << result.rejected.size() << " skipped); " << db.FontCount()
        << " fonts in all\n";
    if (result.merged > 0)
      out << "kept " << result.merged << " further sources of fonts of the same design in "
          << kSourcesFileName << "\n";
    return result.aborted ? 1 : 0;
  }

 private:
  // Listed files or faces that could not be described: named on stderr with
  // --verbose (counted otherwise) and in the database's log, so a large
  // build says what it left out and why.
  void LogUnreadableFiles(const TDatabase& db, const std::vector<SkippedFontFile>& skipped,
                          std::ostream& err) const {
    std::vector<std::string> lines;
    lines.reserve(skipped.size());
    for (const SkippedFontFile& s : skipped) {
      const std::string what =
          s.file + (s.index != 0 ? " (face " + std::to_string(s.index) + ")" : "") + ": " + s.reason;
      if (verbose_) err << "zorbalin-cli: skipped " << what << "\n";
      lines.push_back("Skipped " + what);
    }
    if (!verbose_)
      err << "zorbalin-cli: skipped " << skipped.size()
          << " font files or faces that cannot be read (--verbose lists them)\n";
    const TDatabaseWriteLock lock = TDatabaseWriteLock::Acquire(dir_, WaitPolicy(wait_, err));
    AppendLogLines(db, lines);
  }

  bool help_ = false;
  std::string dir_;
  std::vector<std::string> patterns_;
  std::string filesFrom_;
  bool verbose_ = false;
  bool wait_ = false;
  int jobs_ = 0;
};

}  // namespace

std::unique_ptr<Command> MakeBuildDatabaseCommand(const std::vector<std::string>& args) {
  return std::make_unique<BuildDatabaseCommand>(args);
}

}  // namespace zor::cli
