// What the library asks of the operating system's files: reading a map
// whole, a temporary file that takes an output's place once complete, the
// standard streams, and a few questions about paths.
//
// The library reaches files only through a FileSystem it is handed: the
// system's own (SystemFileSystem, one implementation per system in
// file_system_posix.cc and file_system_windows.cc), or, in tests, one that
// fails on purpose. Paths are UTF-8 everywhere (on Windows they are
// converted to UTF-16 only to call the system).
#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "converter/text_buffer.h"

namespace t3d {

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
  TextBuffer text;
  std::string reason;
};

// What tells one file from another however its path is spelled: the
// device and inode on POSIX systems, the volume serial number and file
// index on Windows. Two paths name the same file when their identities are
// equal (a symbolic link has the identity of what it points to).
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t file = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

// A new file in an output's directory that replaces the output once it is
// complete (see WriteAtomically). Until Replace succeeds an existing output
// keeps its content; a file that was not moved into place is removed when
// the object goes.
class TemporaryFile {
 public:
  virtual ~TemporaryFile() = default;
  // Writes the first bytes of `pieces`, at least one byte of them; how
  // many, or nothing when writing failed (reason() says why).
  virtual std::optional<size_t> WriteSome(std::span<const std::string_view> pieces) = 0;
  // Gives the file the mode it will keep and flushes it to disk, so that
  // after a power loss the output holds the old map or the new one, never
  // an empty file. False on failure.
  virtual bool Sync() = 0;
  // Moves the file over the output. False on failure.
  virtual bool Replace() = 0;
  virtual const std::string& reason() const = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens `path`, checks that what was opened (not merely the path) is a
  // regular file, and reads it into memory: one snapshot, which later
  // changes to the file cannot reach. A FIFO put in place of a map is
  // reported as kNotRegular rather than waited on.
  virtual FileContent ReadFile(const std::string& path) = 0;
  // Standard input, read to its end.
  virtual FileContent ReadStandardInput() = 0;
  // Writes the pieces to standard output. False, with `reason` set, when
  // that fails (a closed pipe, a full disk).
  virtual bool WriteStandardOutput(std::span<const std::string_view> pieces, std::string& reason) = 0;

  // A temporary file that will replace `output_path`; nullptr, with
  // `reason` set, when it cannot be made. The replaced output, when it is a
  // regular file, lends the new one its permission bits (never
  // set-user-ID, set-group-ID or sticky) and, where the process may set
  // them, its owner and group; a new output, and one that replaces a
  // symbolic link or anything else, gets 0666 less the umask.
  virtual std::unique_ptr<TemporaryFile> CreateTemporaryFile(const std::string& output_path,
                                                             std::string& reason) = 0;

  // Whether `path` names an existing regular file (a link counts by what it
  // points to).
  virtual bool IsRegularFile(const std::string& path) = 0;
  // Empty when `path` names an existing directory, otherwise the reason it
  // cannot serve as one ("No such file or directory", "Not a directory").
  virtual std::string CheckDirectory(const std::string& path) = 0;
  // The identity of the file or directory `path` names; none when it does
  // not exist or cannot be asked about.
  virtual std::optional<FileIdentity> Identify(const std::string& path) = 0;
};

// The operating system's files.
FileSystem& SystemFileSystem();

// From now on, a signal or console event that ends the process (SIGINT,
// SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM and every other that ends it
// by default and may be caught, but for the faults of the program itself;
// Ctrl+C, Ctrl+Break, a closed console) first removes the temporary files
// that have not replaced their output.
// A signal the process ignores stays ignored. The library never calls it, so
// a program using the library keeps its own signal handling.
void RemoveTemporaryFilesWhenInterrupted();

}  // namespace t3d
