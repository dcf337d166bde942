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

// Sends console text to standard output or standard error in one write, so
// lines never interleave. What a closed pipe or terminal refuses is
// dropped: the maps matter more than the messages.
enum class Console { kOut, kError };
void SendToConsole(Console stream, std::string_view text);

}  // namespace t3d
