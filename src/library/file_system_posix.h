// The file system of Linux and other POSIX systems, for the tests that need
// a choice the system makes on its own.
#pragma once

#include "library/file_system.h"

namespace t3d {

class PosixFileSystem : public FileSystem {
 public:
  // Where the file system offers O_TMPFILE, a temporary file has no name
  // until just before it replaces the output, so a killed run leaves
  // nothing. `unnamed_temporary_files` false makes every temporary file a
  // named ".t3dconv-XXXXXXXXXX" one, as on file systems without O_TMPFILE.
  explicit PosixFileSystem(bool unnamed_temporary_files = true)
      : unnamed_temporary_files_(unnamed_temporary_files) {}

  FileContent ReadFile(const std::string& path) override;
  FileContent ReadStandardInput() override;
  bool WriteStandardOutput(std::span<const std::string_view> pieces, std::string& reason) override;
  std::unique_ptr<TemporaryFile> CreateTemporaryFile(const std::string& output_path,
                                                     std::string& reason) override;
  bool IsRegularFile(const std::string& path) override;
  std::string CheckDirectory(const std::string& path) override;

 private:
  bool unnamed_temporary_files_;
};

}  // namespace t3d
