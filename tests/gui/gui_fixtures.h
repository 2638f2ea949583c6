#pragma once
// What several window tests start from: the program's windows over an empty
// data directory for the scan window's tests, or over a small database of
// the installed DejaVu Sans fonts for the windows that show a database.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <string>

#include "engine/core/mono_bitmap.h"
#include "support/sandbox.h"

namespace zor {

class TFrmTools;
class TPelPic;

namespace test {

// A line of text set in DejaVu Sans, 48 pixels high, its origin at (x, y),
// as a scanned page would show it. Blank when the font is not installed.
MonoBitmap RenderPage(int width, int height, const std::string& text, int x, int y);

// Runs program to its end (two minutes at most); whether it exited with 0.
bool RunTool(const QString& program, const QStringList& args);

// The permanent windows over a data directory with an empty catalogue, so
// start-up asks for nothing; made once for the suite, unless an earlier
// suite left them up.
class ScanWindowFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  // Fails unless the windows are up; the main window at 900 x 700.
  void SetUp() override;

  static TFrmTools* palette();
  static TPelPic* pic();  // the picture control of the current scan window

  Sandbox box_;

 private:
  static inline Sandbox* dataDir_ = nullptr;
  static inline bool ownWindows_ = false;
};

// The permanent windows over a database of the installed DejaVu Sans fonts,
// built once for the suite by zorbalin-cli.
class DejaVuDatabaseFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartOnDatabase({}); }
  // Builds the database, lets addPictures put pictures into it (it gets the
  // database folder, ending in '/') and starts the windows on it.
  static void StartOnDatabase(const std::function<void(const std::string& dir)>& addPictures);
  static void TearDownTestSuite();
  // Fails unless the database was built and the windows are up; closes
  // every child window a test before left open.
  void SetUp() override;

  static int SubWindowsTitled(const QString& caption);

  static inline Sandbox* box = nullptr;
  static inline std::string dbDir;  // ends in '/'
  static inline bool built = false;
  static inline bool started = false;
};

}  // namespace test
}  // namespace zor
