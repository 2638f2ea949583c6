#include "engine/generator/build_database.h"

#include <algorithm>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "engine/app/text_table.h"
#include "engine/core/elapsed.h"
#include "engine/core/errors.h"
#include "engine/database/font_sources.h"
#include "engine/database/foundry_registry.h"
#include "engine/core/worker_pool.h"
#include "engine/generator/batching_writer.h"
#include "engine/generator/build_jobs.h"
#include "engine/generator/database_creation.h"
#include "engine/generator/foundry_pictures.h"
#include "engine/generator/generator_log.h"
#include "engine/generator/parallel_renderer.h"
#include "engine/generator/picture_numbering.h"
#include "engine/generator/picture_saving.h"
#include "engine/generator/render_font.h"
#include "engine/generator/twin_finder.h"
#include "engine/generator/vendor_foundries.h"

namespace zor {

namespace {

// How many fonts each rendering thread may run ahead of the writer. A font
// that takes long (a large collection, a heavy hinting program) holds up
// the writer, and meanwhile the other threads must find work further on or
// sit idle; a finished font waiting costs some 15 KB.
constexpr std::size_t kRenderAhead = 256;

void BuildLocked(TDatabase& db, const TDatabaseWriteLock& held, std::vector<FontJob> jobs,
                 RasteriserFactory makeRasteriser, int jobsCount, IBuildProgress* progress,
                 CatalogueBatching batching, BuildResult& result, bool mergeDesigns) {
  std::optional<TAddElapsed> timePreparing(std::in_place, result.times.preparing);
  RequireCountsFormPatterns(db);
  RequireUsableLog(db);
  // A build stopped between its catalogue write and the sorted rewrite left
  // the sorted catalogue behind; a build with nothing to add still mends it.
  if (db.SortedRecordCount() != db.FontCount() && !db.RebuildSortedCatalogue())
    throw ZorError("Cannot write the sorted catalogue " + db.SortedCatalogueFileName());

  const std::vector<TFontEntry> catalogue = db.ReadFontEntries();
  TFoundryRegistry foundries = TFoundryRegistry::Load(db.DataDirectory(), TextTable::Builtin());
  for (const TFontEntry& e : catalogue) foundries.Reserve(e.Code);
  for (const std::string& code : FixedFoundryCodes()) foundries.Reserve(code);
  const auto saveFoundries = [&] { foundries.Save(db.DataDirectory(), held); };
  std::vector<TFontSource> recordOnly;
  const std::vector<FontJob> todo =
      PrepareBuildJobs(db, std::move(jobs), result, progress, foundries, recordOnly, mergeDesigns);
  if (!recordOnly.empty()) AddFontSources(db, held, recordOnly);
  // The makers' codes are kept before any font is rendered, so a build that
  // is stopped and run again gives them the same codes.
  if (foundries.Changed()) saveFoundries();
  TPictureNumbering numbering(catalogue, foundries, saveFoundries);
  const int total = static_cast<int>(todo.size());
  if (progress) progress->Progress(0, total, "");
  timePreparing.reset();
  if (todo.empty()) return;
  const TAddElapsed timeRendering(result.times.rendering);

  int threads = jobsCount > 0 ? jobsCount : UsableCores();
  threads = std::clamp(threads, 1, total);

  std::vector<std::unique_ptr<IGlyphRasteriser>> rasterisers;
  for (int t = 0; t < threads; ++t) {
    rasterisers.push_back(makeRasteriser ? makeRasteriser() : nullptr);
    if (!rasterisers.back()) throw ZorError("No font rasteriser is available");
  }

  if (threads == 1) {
    TDirectPictureSink pictures;
    TBatchingWriter writer(db, result, progress, todo, pictures, batching, numbering, held, mergeDesigns);
    WriteFonts(writer, todo, [&](std::size_t i) { return RenderFont(todo[i], *rasterisers.front()); });
    return;
  }
  // The calling thread writes (worker 0) and renders while it waits; the
  // others render and save: N jobs keep N threads busy.
  TParallelRenderer renderer(todo, std::min(todo.size(), kRenderAhead * rasterisers.size()));
  TBatchingWriter writer(db, result, progress, todo, renderer, batching, numbering, held, mergeDesigns);
  TWorkerPool pool(threads);
  pool.Run([&](int worker) {
    if (worker > 0) {
      renderer.Work(*rasterisers[std::size_t(worker)]);
      return;
    }
    struct StopRenderer {
      TParallelRenderer& r;
      ~StopRenderer() { r.Stop(); }
    } stop{renderer};
    WriteFonts(writer, todo, [&](std::size_t i) { return renderer.Take(i, *rasterisers.front()); });
  });
}

// What follows every build: the groups and pictures over the whole catalogue.
// The twin groups are found beside the pictures, which are drawn on the
// build's threads.
void Finish(const TDatabase& db, const TDatabaseWriteLock& held, const RasteriserFactory& makeLabelRasteriser,
            int threads, BuildResult& result) {
  const TAddElapsed timeFinishing(result.times.finishing);
  std::future<void> twins = std::async(std::launch::async, [&] { UpdateTwinGroups(db, held); });
  if (!makeLabelRasteriser) return twins.get();
  std::vector<std::unique_ptr<IGlyphRasteriser>> labels;
  std::vector<IGlyphRasteriser*> drawers;
  for (int t = 0; t < threads; ++t) {
    labels.push_back(makeLabelRasteriser());
    if (!labels.back()) throw ZorError("No font rasteriser is available for the foundry pictures");
    drawers.push_back(labels.back().get());
  }
  // The licences SOURCES.TXT records for each font, looked up by identity
  // once: tens of thousands of fonts each searching every source took
  // seconds.
  const std::vector<TFontEntry> entries = db.ReadFontEntries();
  std::map<std::tuple<std::string, std::string, char>, std::vector<std::string>> licencesOf;
  const TFontSources sources = TFontSources::Load(db);
  for (const TFontSource& s : sources.All())
    if (s.licence != "unknown")
      licencesOf[{WithoutTrailingBlanks(s.name), WithoutTrailingBlanks(s.code), s.style}].push_back(s.licence);
  UpdateFoundryPictures(db, held, drawers, [&](std::int32_t font) {
    if (font < 0 || std::size_t(font) >= entries.size()) return std::vector<std::string>{};
    const TFontEntry& e = entries[std::size_t(font)];
    const auto found = licencesOf.find({WithoutTrailingBlanks(e.Name), WithoutTrailingBlanks(e.Code), e.Style});
    return found == licencesOf.end() ? std::vector<std::string>{} : found->second;
  });
  twins.get();
}

}  // namespace

BuildResult BuildDatabase(TDatabase& db, std::vector<FontJob> jobs, RasteriserFactory makeRasteriser,
                          int jobsCount, IBuildProgress* progress, CatalogueBatching batching,
                          const WriteLockPolicy& lock, const RasteriserFactory& makeLabelRasteriser,
                          bool mergeDesigns) {
  BuildResult result;
  const int threads = jobsCount > 0 ? jobsCount : UsableCores();
  const TDatabaseWriteLock held = LockDatabaseForWriting(db.DataDirectory(), lock);
  EnsureDatabase(db, held);
  try {
    BuildLocked(db, held, std::move(jobs), std::move(makeRasteriser), jobsCount, progress, batching, result,
                mergeDesigns);
  } catch (...) {
    try {
      if (!result.notes.empty()) AppendLogLines(db, result.notes);
    } catch (...) {
      // The build's own failure is the one to report.
    }
    // The fonts catalogued before the failure have their groups too; a
    // build that added nothing leaves the database as it was.
    if (!result.added.empty()) {
      try {
        Finish(db, held, makeLabelRasteriser, threads, result);
      } catch (...) {
        // The build's own failure is the one to report.
      }
    }
    throw;
  }
  if (!result.notes.empty()) AppendLogLines(db, result.notes);
  Finish(db, held, makeLabelRasteriser, threads, result);
  return result;
}

}  // namespace zor
