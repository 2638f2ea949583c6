// The windows that list a database, measured with the real widgets on the
// offscreen platform over a large database (ZORBALIN_LARGE_DB, made by
// make_large_database; bench/run_scale.sh sets it up):
//   DatabaseWindowOpen        the database window made, shown and painted
//   DatabaseWindowSearch      Search from the top for a text only the last
//                             row holds, and for one no row holds (a full pass)
//   DatabaseWindowOpenSearch  both in a row, as the user meets them
//   GeneratorWindowOpen       the generator window over the large database as
//                             its private database, shown and painted
//   GeneratorGridEnd          its private grid taken to the last row and painted
// The database files are read once before timing, so they are in the page cache.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "gui/app/settings.h"
#include "engine/core/ascii.h"
#include "engine/database/catalogue_search.h"
#include "engine/database/database.h"
#include "engine/database/font_entry.h"
#include "engine/database/sorted_catalogue.h"
#include "gui/app/tip_window.h"
#include "gui/app/zor_app.h"
#include "gui/database/database_form.h"
#include "gui/generator/data_base_generator.h"
#include "gui/generator/private_database_grid.h"

namespace {

std::string LargeDatabase() {
  const char* dir = std::getenv("ZORBALIN_LARGE_DB");
  return dir ? std::string(dir) : std::string();
}

// Makes, shows and paints the window, as opening it from the menu does.
std::unique_ptr<zor::TDataBase> OpenDatabaseWindow() {
  auto w = std::make_unique<zor::TDataBase>();
  w->show();
  w->repaint();
  QApplication::processEvents();
  return w;
}

// Types the text into the search field and presses Search; the row found.
int SearchFromTop(zor::TDataBase& w, const QString& text) {
  w.SearchEdit()->setText(text);
  w.Button1Click();
  w.Grid()->viewport()->repaint();
  return w.SearchPosition();
}

// The last sorted row's name: only that row (and its style variants after
// it) holds it, so the search passes over every row before it.
QString LastRowName() {
  const zor::TSortedCatalogue rows = zor::TSortedCatalogue::Load(zor::App().database);
  return QString::fromStdString(zor::AsciiUpper(rows.entry(rows.count() - 1).Name));
}

void BM_DatabaseWindowOpen(benchmark::State& state) {
  for (auto _ : state) {
    auto w = OpenDatabaseWindow();
    benchmark::DoNotOptimize(w->RowCount());
  }
  state.counters["rows"] = zor::App().database.FontCount();
}

void BM_DatabaseWindowSearch(benchmark::State& state, bool matchLast) {
  auto w = OpenDatabaseWindow();
  const QString target = matchLast ? LastRowName() : QStringLiteral("NO SUCH FONT NAME");
  int found = -2;
  for (auto _ : state) found = SearchFromTop(*w, target);
  state.counters["found"] = found;
  if (matchLast && found < 0) state.SkipWithError("the last row's name was not found");
}

void BM_DatabaseWindowOpenSearch(benchmark::State& state) {
  const QString target = LastRowName();
  for (auto _ : state) {
    auto w = OpenDatabaseWindow();
    benchmark::DoNotOptimize(SearchFromTop(*w, target));
  }
}

std::unique_ptr<zor::TDataBaseGenerator> OpenGeneratorWindow() {
  auto w = std::make_unique<zor::TDataBaseGenerator>();
  w->show();
  w->repaint();
  QApplication::processEvents();
  return w;
}

void BM_GeneratorWindowOpen(benchmark::State& state) {
  std::int32_t rows = 0;
  int faces = 0;
  for (auto _ : state) {
    auto w = OpenGeneratorWindow();
    rows = w->PrivateRecordCount();
    faces = static_cast<int>(w->Faces().size());
  }
  state.counters["private_rows"] = rows;
  state.counters["installed_faces"] = faces;
}

void BM_GeneratorGridEnd(benchmark::State& state) {
  auto w = OpenGeneratorWindow();
  zor::TPrivateDatabaseGrid* grid = w->DrawGrid1();
  grid->setFocus();
  for (auto _ : state) {
    QTest::keyClick(grid, Qt::Key_End);
    grid->viewport()->repaint();
    QTest::keyClick(grid, Qt::Key_Home);
    grid->viewport()->repaint();
  }
  state.counters["row"] = grid->Row();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = LargeDatabase();
  if (dir.empty() || !std::filesystem::exists(std::filesystem::path(dir) / "FONTLIST.IDX")) {
    std::fprintf(stderr, "set ZORBALIN_LARGE_DB to a database (bench/run_scale.sh makes one)\n");
    return 2;
  }
  std::string config = (std::filesystem::temp_directory_path() / "zorbalin-bench-config-XXXXXX").string();
  if (::mkdtemp(config.data()) == nullptr) return 2;
  ::setenv("ZORBALIN_CONFIG_DIR", config.c_str(), 1);
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  zor::SetModalDialogsForTests(true);
  zor::App().database.SetDataDirectory(dir);
  zor::WriteSetting("AltDataDir", dir);
  {
    // Both catalogue copies in the page cache.
    const zor::TSortedCatalogue warm = zor::TSortedCatalogue::Load(zor::App().database);
    benchmark::DoNotOptimize(warm.count());
  }

  benchmark::RegisterBenchmark("DatabaseWindowOpen", BM_DatabaseWindowOpen)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("DatabaseWindowSearch/last_row", BM_DatabaseWindowSearch, true)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("DatabaseWindowSearch/no_match", BM_DatabaseWindowSearch, false)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("DatabaseWindowOpenSearch", BM_DatabaseWindowOpenSearch)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("GeneratorWindowOpen", BM_GeneratorWindowOpen)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("GeneratorGridEnd", BM_GeneratorGridEnd)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(config);
  return 0;
}
