// The file system of Linux and other POSIX systems, for the tests that need
// a choice the system makes on its own.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "converter/large_map.h"
#include "library/file_system.h"
#include "library/partial_files.h"

namespace t3d {

class PosixFileSystem : public FileSystem {
 public:
  // Where the file system offers O_TMPFILE, a temporary file has no name
  // until just before it replaces the output, so a killed run leaves
  // nothing. It is named then through `descriptor_folder`, the folder
  // whose entries are the process's open files; without it (a chroot or a
  // container without /proc) every temporary file is a partial file named
  // ".t3dconv-XXXXXXXXXX.partial" from the start, as on file systems
  // without O_TMPFILE, and as with `unnamed_temporary_files` false. The
  // partial files that killed runs left in an output's directory are
  // removed before the first output is written there (partial_files.h).
  //
  // Large outputs are synced `flush_stretch` bytes at a time while they
  // are written; see BackgroundFlush. Files of `read_in_halves_bytes` or
  // more are read in two halves at once; tests and the fuzzer set 0 to
  // have every file read so.
  explicit PosixFileSystem(bool unnamed_temporary_files = true,
                           std::string descriptor_folder = "/proc/self/fd",
                           size_t flush_stretch = kFlushStretch,
                           size_t read_in_halves_bytes = kReadInHalvesBytes)
      : unnamed_temporary_files_(unnamed_temporary_files),
        descriptor_folder_(std::move(descriptor_folder)),
        flush_stretch_(flush_stretch),
        read_in_halves_bytes_(read_in_halves_bytes) {}

  static constexpr size_t kFlushStretch = kSyncStretchBytes;
  // Below this size, a second thread costs more than it saves.
  static constexpr size_t kReadInHalvesBytes = kLargeMapBytes;

  FileContent ReadFile(const std::string& path) override;
  FileContent ReadStandardInput() override;
  bool WriteStandardOutput(std::span<const std::string_view> pieces, std::string& reason) override;
  std::unique_ptr<TemporaryFile> CreateTemporaryFile(const std::string& output_path,
                                                     std::string& reason) override;
  bool IsRegularFile(const std::string& path) override;
  std::string CheckDirectory(const std::string& path) override;
  std::optional<FileIdentity> Identify(const std::string& path) override;

 private:
  bool unnamed_temporary_files_;
  std::string descriptor_folder_;
  size_t flush_stretch_;
  size_t read_in_halves_bytes_;
  LeftoverSweeps sweeps_;
};

}  // namespace t3d
