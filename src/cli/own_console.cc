/*
 * Works out how a run in a console of its own ends, and adjusts its parsed command line to suit.
 */
#include "cli/own_console.h"

namespace t3d {

ConsoleEnding PlanConsoleEnding(size_t console_processes, bool stdout_is_console, bool has_arguments) {
  ConsoleEnding ending;
  ending.wait_for_key = console_processes == 1 && stdout_is_console;
  // This flag and the next exclude each other, and both stay false when the run does not wait.
  ending.help_without_arguments = ending.wait_for_key && !has_arguments;
  ending.tell_every_map = ending.wait_for_key && has_arguments;
  return ending;
}

void ReadyForOwnWindow(CommandLine& command) {
  command.keep_going = true;
  if (!command.encoding_named) command.encoding = t3dconv::Encoding::kAuto;
}

}  // namespace t3d
