// The process that runs the t3dconv command: its arguments, its console,
// and readying it for a run. The library's conversions never call these,
// so a program using the library keeps its own arguments, signal handling
// and console.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace t3d {

// Readies the process for a run of the command: a closed standard output
// must not end it (SIGPIPE is ignored), nor an output past the file-size
// limit (SIGXFSZ is ignored: the write fails instead), an interrupted run leaves no
// temporary file (RemoveTemporaryFilesWhenInterrupted), and the standard
// streams carry bytes as they are (no line-end translation on Windows,
// whose console is switched to UTF-8 for the run).
void ReadyProcess();

// The program's arguments after its name, as UTF-8 (on Windows they arrive
// as UTF-16 and are read from the system's command line).
std::vector<std::string> ProgramArguments(int argc, char** argv);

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

// Sends console text to standard output or standard error in one write, so
// lines never interleave.
ConsoleWrite SendToConsole(Console stream, std::string_view text);

}  // namespace t3d
