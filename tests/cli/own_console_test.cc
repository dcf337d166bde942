/*
 * Checks by table when a program about to end should wait for a key, and when a run without
 * arguments should get the help.
 */
#include "cli/own_console.h"

#include <gtest/gtest.h>

namespace t3d {
namespace {

TEST(PlanConsoleEnding, WaitsOnlyInAConsoleOfItsOwnThatShowsTheOutput) {
  const struct {
    const char* situation;
    // Counts this program too: 1 means it is alone, 2 or more that a shell or the like shares the
    // console, 0 that there is none.
    size_t console_processes;
    bool stdout_is_console;
    bool has_arguments;
    bool wait;
    // True only where wait is too: 1 process, console output and no arguments.
    bool help;
  } cases[] = {
      {"maps dropped onto it in Explorer", 1, true, true, true, false},
      {"double-clicked", 1, true, false, true, true},
      {"from cmd or PowerShell", 2, true, true, false, false},
      {"from cmd, no argument", 2, true, false, false, false},
      {"from a .bat file run by cmd, and more", 3, true, true, false, false},
      {"its own console, output redirected", 1, false, true, false, false},
      {"its own console, output redirected, no argument", 1, false, false, false, false},
      {"no console at all", 0, false, false, false, false},
  };
  for (const auto& c : cases) {
    const ConsoleEnding ending = PlanConsoleEnding(c.console_processes, c.stdout_is_console, c.has_arguments);
    EXPECT_EQ(ending.wait_for_key, c.wait) << c.situation;
    EXPECT_EQ(ending.help_without_arguments, c.help) << c.situation;
  }
}

}  // namespace
}  // namespace t3d
