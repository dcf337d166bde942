// The process that runs the t3dconv command: its arguments, its console,
// and readying it for a run. The library's conversions never call these,
// so a program using the library keeps its own arguments, signal handling
// and console.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace t3d {

// Readies the process for a run of the command: a closed standard output
// must not end it (SIGPIPE is ignored), nor an output past the file-size
// limit (SIGXFSZ is ignored: the write fails instead), an interrupted run leaves no
// temporary file (RemoveTemporaryFilesWhenInterrupted), and the standard
// streams carry bytes as they are (no line-end translation on Windows,
// whose console is switched to UTF-8 for the run), and the threads share
// the allocator's one arena (glibc).
void ReadyProcess();

// The command line as one string, as UTF-8, on Windows, where a program
// gets it so (as UTF-16) and splits it into arguments itself; none on
// other systems, where argv holds the arguments as the shell split them.
std::optional<std::string> SystemCommandLine();

// A file that a wildcard pattern matched.
struct WildcardMatch {
  std::string name;     // UTF-8, without the folder
  bool hidden = false;  // a hidden or system file
};

// The files in a folder whose names match the wildcards '*' and '?' of the
// last component of `pattern` ("maps\*.t3d"), as the system matches them
// (FindFirstFileExW: without regard to case, through short 8.3 names too);
// none when nothing matches or the folder does not exist. Only Windows
// needs it, whose shells leave wildcards to the program: elsewhere none.
std::vector<WildcardMatch> FindWildcardMatches(const std::string& pattern);

enum class Console { kOut, kError };

// What became of text sent to the console: written whole; refused because
// nobody reads the stream (a pipe whose reader is gone, as with `| head`, or
// no stream at all), which the caller may take calmly; or lost to another
// failure (a full disk, an I/O error), which `error` describes ("No space
// left on device").
struct ConsoleWrite {
  enum class Outcome { kWritten, kNobodyReads, kFailed };
  Outcome outcome = Outcome::kWritten;
  std::string error;
};

// Sends console text (UTF-8) to standard output or standard error in one
// write, so lines never interleave. A Windows console gets it as UTF-16,
// so that it shows every character whatever its code page; files and
// pipes get the bytes as they are.
ConsoleWrite SendToConsole(Console stream, std::string_view text);

// The console the process runs in: how many processes are attached to it
// (0 without one, 1 when it is this process's alone, as when Explorer
// starts the program; more when a shell shares it), and whether standard
// output is that console. Other systems have no such console: 0, false.
struct ConsoleState {
  size_t attached_processes = 0;
  bool stdout_is_console = false;
};
ConsoleState InspectConsole();

// Whether standard output is a terminal (on Windows, a console), where a
// person reads it, rather than a file or a pipe.
bool StandardOutputIsTerminal();

// Shows `prompt` on standard output and waits until a key is pressed on
// the console (modifier keys alone do not count); keys pressed before the
// prompt showed are dropped. Does nothing without a console.
void WaitForKeyPress(std::string_view prompt);

}  // namespace t3d
