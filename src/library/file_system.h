// What the driver asks of the operating system: reading a map whole,
// writing an output in one piece, the standard streams, the program's
// arguments and a few questions about paths.
//
// There is one implementation per system, file_system_posix.cc and
// file_system_windows.cc, and the build compiles the one that fits; no other
// file needs to know which system it runs on. Paths are UTF-8 everywhere
// (on Windows they are converted to UTF-16 only to call the system).
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace t3d {

// The program's arguments after its name, as UTF-8 (on Windows they arrive
// as UTF-16). Also readies the process: a closed standard output must not
// end it (SIGPIPE is ignored), SIGINT, SIGTERM and SIGHUP remove an
// uncommitted AtomicFile before they end it (unless they are ignored), and
// the standard streams carry bytes as they are (no line-end translation on
// Windows). The library never calls it, so a program using the library
// keeps its own signal handling.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The outcome of reading a whole file.
struct FileContent {
  enum class Status {
    kRead,        // `text` holds the whole file
    kNotRegular,  // missing, or not a regular file (a directory, a FIFO...)
    kFailed,      // it could not be read
  };
  // kNotRegular and kFailed: why, as the system words it ("No such file or
  // directory", "Is a directory").
  Status status = Status::kFailed;
  std::string text;
  std::string reason;
};

// Opens `path`, checks that what was opened (not merely the path) is a
// regular file, and reads it into memory: one snapshot, which later changes
// to the file cannot reach. Opening never blocks, so a FIFO put in place of
// a map is reported as kNotRegular rather than hanging the run.
FileContent ReadWholeFile(const std::string& path);

// Standard input, read to its end.
FileContent ReadStandardInput();

// An output file that appears whole or not at all. The bytes go to a
// temporary file in the output's directory, which Commit flushes to disk
// and then moves over the output. Until Commit succeeds an existing output
// keeps its content. An uncommitted file is removed when the object goes,
// when Commit fails, and when the process is ended by SIGINT, SIGTERM or
// SIGHUP (once ProgramArguments has run). A replaced output that is a
// regular file keeps its permission bits (never set-user-ID, set-group-ID
// or sticky) and, where the process may set them, its owner and group; a
// new output, and one that replaces a symbolic link or anything else, gets
// 0666 less the umask.
class AtomicFile {
 public:
  virtual ~AtomicFile() = default;
  // Appends the pieces in order. False on failure; reason() says why.
  virtual bool Write(std::span<const std::string_view> pieces) = 0;
  // Flushes, and moves the file over the output. False on failure.
  virtual bool Commit() = 0;
  virtual const std::string& reason() const = 0;
};

// Starts writing the output `path`; nullptr, with `reason` set, when the
// temporary file cannot be made.
std::unique_ptr<AtomicFile> CreateAtomicFile(const std::string& path, std::string& reason);

// Writes the pieces to standard output. False, with `reason` set, when that
// fails (a closed pipe, a full disk).
bool WriteStandardOutput(std::span<const std::string_view> pieces, std::string& reason);

// Sends console text to standard output or standard error in one write, so
// lines never interleave. What a closed pipe or terminal refuses is
// dropped: the maps matter more than the messages.
enum class Console { kOut, kError };
void SendToConsole(Console stream, std::string_view text);

// Whether `path` names an existing regular file (a link counts by what it
// points to).
bool IsRegularFile(const std::string& path);

// Empty when `path` names an existing directory, otherwise the reason it
// cannot serve as one ("No such file or directory", "Not a directory").
std::string CheckDirectory(const std::string& path);

// Whether `c` separates folders in a path: '/' everywhere, '\\' as well on
// Windows.
bool IsPathSeparator(char c);

}  // namespace t3d
