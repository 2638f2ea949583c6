// The window tests' main: one QApplication for every test; dialogs that
// would wait for the user are recorded instead of shown.
#include <QApplication>
#include <QImageReader>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "gui/app/tip_window.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Unless told where, every test process gets settings of its own: tests
  // run in parallel, and one test's DataDir or tip flags must not decide
  // what another one sees.
  struct RemoveConfig {
    std::string dir;
    ~RemoveConfig() {
      std::error_code ec;
      if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
  } removeConfig;
  if (qEnvironmentVariableIsEmpty("ZORBALIN_CONFIG_DIR")) {
    std::string config = (std::filesystem::temp_directory_path() / "zorbalin-gui-config-XXXXXX").string();
    if (::mkdtemp(config.data()) == nullptr) return 2;
    ::setenv("ZORBALIN_CONFIG_DIR", config.c_str(), 1);
    // Start-up also looks in the user's data folder: not this machine's.
    ::setenv("XDG_DATA_HOME", (config + "/data").c_str(), 1);
    removeConfig.dir = config;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QImageReader::setAllocationLimit(8192);
  zor::SetModalDialogsForTests(true);
  return RUN_ALL_TESTS();
}
