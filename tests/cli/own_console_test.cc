/*
 * Checks what the command does differently when it runs in a console window of its own. One table
 * covers the plan for ending, made from the number of processes on the console, where the output
 * goes and whether there are arguments. The other parses a command line, lets ReadyForOwnWindow
 * change it in place and compares it with a copy taken before.
 */
#include "cli/own_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace t3d {
namespace {

TEST(PlanConsoleEnding, WaitsOnlyInAConsoleOfItsOwnThatShowsTheOutput) {
  const struct {
    const char* situation;
    // With 1, nothing else holds the console, so its window closes when the program exits; a shell
    // that started it makes the count 2 or more.
    size_t console_processes;
    bool stdout_is_console;
    bool has_arguments;
    bool wait;
    bool help;
    // Needs arguments as well as the wait: a double-click waits too, but gets the help instead.
    bool tell_every_map;
  } cases[] = {
      {"maps dropped onto it in Explorer", 1, true, true, true, false, true},
      {"double-clicked", 1, true, false, true, true, false},
      {"from cmd or PowerShell", 2, true, true, false, false, false},
      {"from cmd, no argument", 2, true, false, false, false, false},
      {"from a .bat file run by cmd, and more", 3, true, true, false, false, false},
      {"its own console, output redirected", 1, false, true, false, false, false},
      {"its own console, output redirected, no argument", 1, false, false, false, false, false},
      {"no console at all", 0, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    const ConsoleEnding ending = PlanConsoleEnding(c.console_processes, c.stdout_is_console, c.has_arguments);
    EXPECT_EQ(ending.wait_for_key, c.wait) << c.situation;
    EXPECT_EQ(ending.help_without_arguments, c.help) << c.situation;
    EXPECT_EQ(ending.tell_every_map, c.tell_every_map) << c.situation;
  }
}

// Maps dropped in a window are all tried and read in any encoding; an
// encoding a shortcut's command line names is kept, and so is the rest.
TEST(ReadyForOwnWindow, EveryMapTriedInAnyEncodingUnlessNamed) {
  const struct {
    const char* situation;
    std::vector<std::string> args;
    t3dconv::Encoding encoding;
  } cases[] = {
      {"maps dropped", {"Z:\\maps\\a.t3d", "Z:\\maps\\b.t3d"}, t3dconv::Encoding::kAuto},
      {"dropped onto a shortcut with -q -o out", {"-q", "-o", "out", "a.t3d"}, t3dconv::Encoding::kAuto},
      {"dropped onto a shortcut with -e windows-1252",
       {"-e", "windows-1252", "a.t3d"},
       t3dconv::Encoding::kWindows1252},
      {"dropped onto a shortcut with -e utf-8", {"-e", "utf-8", "a.t3d"}, t3dconv::Encoding::kUtf8},
  };
  for (const auto& c : cases) {
    CommandLine command = ParseCommandLine(c.args, System::kWindows);
    CommandLine want = command;
    ReadyForOwnWindow(command);
    EXPECT_TRUE(command.keep_going) << c.situation;
    EXPECT_EQ(command.encoding, c.encoding) << c.situation;
    // The two fields that may change are copied over, so the comparison below fails if another
    // compared field, such as those set by -q or -o, was altered.
    want.keep_going = command.keep_going;
    want.encoding = command.encoding;
    EXPECT_EQ(command, want) << c.situation;
  }
}

}  // namespace
}  // namespace t3d
