// zorbalin --help and --version answer on the terminal and exit, without
// a display and without opening a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/app/command_line.h"
#include "support/child_process.h"
#include "support/sandbox.h"

namespace zor {
namespace {

TEST(CommandLine, HelpAndVersionAreAnsweredBeforeTheWindows) {
  const struct {
    std::vector<std::string> args;
    std::string start;  // what the reply starts with; empty: the windows start
  } cases[] = {
      {{"--help"}, "usage: zorbalin"},
      {{"-h"}, "usage: zorbalin"},
      {{"--version"}, "zorbalin 2.0\n"},
      {{"--generator", "--version"}, "zorbalin 2.0\n"},
      {{}, ""},
      {{"--generator"}, ""},
      {{"-platform", "offscreen"}, ""},
      {{"--", "--help"}, ""},
  };
  for (const auto& c : cases) {
    const auto reply = ConsoleReply(c.args);
    EXPECT_EQ(reply.has_value(), !c.start.empty()) << testing::PrintToString(c.args);
    if (reply) {
      EXPECT_EQ(reply->rfind(c.start, 0), 0u) << *reply;
    }
  }
  EXPECT_NE(GuiUsageText().find("--generator"), std::string::npos);
}

#ifdef ZORBALIN_GUI_PATH
// No display at all: the window system would abort the program.
TEST(CommandLine, HelpAndVersionNeedNoDisplay) {
  test::Sandbox box;
  test::ChildOptions options;
  options.configDir = box.str() + "config";
  options.deadlineSeconds = 60;
  options.environment = {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
  const struct {
    const char* option;
    std::string out;
  } cases[] = {{"--help", GuiUsageText()}, {"--version", "zorbalin 2.0\n"}};
  for (const auto& c : cases) {
    const test::ChildOutcome run = test::RunChild(ZORBALIN_GUI_PATH, {c.option}, options);
    EXPECT_EQ(run.code, 0) << c.option << ": " << run.err;
    EXPECT_EQ(run.out, c.out) << c.option;
  }
}
#endif

}  // namespace
}  // namespace zor
