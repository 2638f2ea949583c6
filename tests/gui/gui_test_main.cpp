// The window tests' main: one QApplication for every test; dialogs that
// would wait for the user are recorded instead of shown.
#include <QApplication>
#include <QImageReader>

#include <gtest/gtest.h>

#include "gui/app/tip_window.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QImageReader::setAllocationLimit(8192);
  zor::SetModalDialogsForTests(true);
  return RUN_ALL_TESTS();
}
