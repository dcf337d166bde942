// A console window that closes as the run ends. Windows gives a console
// program started from Explorer (double-clicked, or with maps dropped onto
// it) a console of its own, which closes as soon as the program exits,
// before anyone could read what it printed. Such a run ends by waiting for
// a key; a run without arguments there shows the help instead of the
// usage line, since nobody could have typed any.
#pragma once

#include <cstddef>

namespace t3d {

struct ConsoleEnding {
  bool wait_for_key = false;  // print "Press any key to close this window." and wait
  bool help_without_arguments = false;
};

// What the run does at its end, from the number of processes attached to
// its console (0 without one; 1 when the console is this process's alone,
// 2 or more when a shell such as cmd or PowerShell shares it), whether
// standard output is that console (not a file or a pipe), and whether the
// program got any argument. Only a console of its own that shows the
// output makes it wait.
ConsoleEnding PlanConsoleEnding(size_t console_processes, bool stdout_is_console, bool has_arguments);

}  // namespace t3d
