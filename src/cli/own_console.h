// A console window that closes as the run ends. Windows gives a console
// program started from Explorer (double-clicked, or with maps dropped onto
// it) a console of its own, which closes as soon as the program exits,
// before anyone could read what it printed. Such a run ends by waiting for
// a key; a run without arguments there shows the help instead of the
// usage line, since nobody could have typed any.
//
// Nobody in such a window can add an option and try again either: maps
// dropped there are each tried whatever befell the one before, read in the
// encoding they were saved in, and told of at the end, one line each
// (cli/map_tally.h), above the prompt.
#pragma once

#include <cstddef>

#include "cli/command_line.h"

namespace t3d {

struct ConsoleEnding {
  bool wait_for_key = false;  // print "Press any key to close this window." and wait
  bool help_without_arguments = false;
  // Every map tried, in any encoding (ReadyForOwnWindow), and the run's
  // tally shown before the prompt.
  bool tell_every_map = false;
};

// What the run does at its end, from the number of processes attached to
// its console (0 without one; 1 when the console is this process's alone,
// 2 or more when a shell such as cmd or PowerShell shares it), whether
// standard output is that console (not a file or a pipe), and whether the
// program got any argument. Only a console of its own that shows the
// output makes it wait.
ConsoleEnding PlanConsoleEnding(size_t console_processes, bool stdout_is_console, bool has_arguments);

// The command line of a run in a window of its own, readied for maps
// dropped there: every map is tried (as with -k), and read as with
// --encoding=auto unless -e named an encoding (as a shortcut's command
// line may): a map that is valid UTF-8 is converted as it would be
// without, and one the editor saved in Windows-1252 or UTF-16 is
// converted too rather than refused.
void ReadyForOwnWindow(CommandLine& command);

}  // namespace t3d
