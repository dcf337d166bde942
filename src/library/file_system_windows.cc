// The file system of Windows, through the wide (UTF-16) API.
//
// Paths stay UTF-8 in the rest of the program and are converted only here,
// just before a call, so that `Karte-Ä.t3d` opens whatever the code page of
// the console. Reasons for failures are the same texts as on other systems
// ("No such file or directory", "Permission denied"), so that messages and
// tests do not depend on the system or its language.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "library/file_system.h"
#include "library/line_writer.h"
#include "library/map_files.h"
#include "library/windows_api.h"

namespace t3d {

namespace {

// Writes the first bytes of `pieces` to `handle`: some of the first piece
// that is not empty. How many, or nothing on failure.
std::optional<size_t> WriteSome(HANDLE handle, std::span<const std::string_view> pieces) {
  for (std::string_view piece : pieces) {
    if (piece.empty()) continue;
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(piece.size(), DWORD{1} << 30));
    DWORD written = 0;
    if (!::WriteFile(handle, piece.data(), chunk, &written, nullptr) || written == 0) return std::nullopt;
    return written;
  }
  return 0;
}

// Reads `handle` to its end. A pipe whose writer has gone ends the input.
FileContent ReadToEnd(HANDLE handle, size_t expected) {
  FileContent content;
  // Room that is not filled first: the read fills it.
  TextBuffer& text = content.text;
  text = TextBuffer::WithRoom(expected > 0 ? expected + 1 : size_t{1} << 16);
  for (;;) {
    if (text.size() == text.capacity()) text.Reserve(text.capacity() * 2);
    const size_t used = text.size();
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.capacity() - used, DWORD{1} << 30));
    DWORD got = 0;
    if (!::ReadFile(handle, text.data() + used, chunk, &got, nullptr)) {
      DWORD error = ::GetLastError();
      if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) break;
      content.status = FileContent::Status::kFailed;
      content.reason = Describe(error);
      content.text = TextBuffer();
      return content;
    }
    if (got == 0) break;
    text.Resize(used + got);
  }
  content.status = FileContent::Status::kRead;
  return content;
}

// Whether the open `handle` is a file on a disk rather than a directory, a
// device (NUL, CON) or a pipe.
bool IsRegular(HANDLE handle) {
  if (::GetFileType(handle) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION info;
  return ::GetFileInformationByHandle(handle, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Opens `path` only to ask about it; links are followed, directories open.
HANDLE OpenToInspect(const std::string& path) {
  return ::CreateFileW(SystemPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Temporary files that have not replaced their output, removed when the
// console is closed or Ctrl+C or Ctrl+Break ends the process (once
// RemoveTemporaryFilesWhenInterrupted has set the handler). The
// handler runs on a thread of its own; the files are opened with
// FILE_SHARE_DELETE, so deleting them succeeds while they are open, and
// they vanish when the process ends.
std::mutex pending_mutex;
std::vector<std::wstring> pending;

BOOL WINAPI RemovePendingFiles(DWORD /*event*/) {
  std::lock_guard lock(pending_mutex);
  for (const std::wstring& path : pending) ::DeleteFileW(path.c_str());
  return FALSE;  // and let the process end as it would have
}

void AddPending(const std::wstring& path) {
  std::lock_guard lock(pending_mutex);
  pending.push_back(path);
}

void RemovePending(const std::wstring& path) {
  std::lock_guard lock(pending_mutex);
  for (auto it = pending.begin(); it != pending.end(); ++it) {
    if (*it == path) {
      pending.erase(it);
      return;
    }
  }
}

// The directory part of `path` with its final separator, or "".
std::string DirectoryOf(const std::string& path) {
  for (size_t i = path.size(); i > 0; --i) {
    if (IsPathSeparator(path[i - 1]) || (i == 2 && path[1] == ':')) return path.substr(0, i);
  }
  return {};
}

class WindowsTemporaryFile : public TemporaryFile {
 public:
  WindowsTemporaryFile(std::wstring output, std::wstring temporary, HANDLE handle)
      : output_(std::move(output)), temporary_(std::move(temporary)), handle_(handle) {}

  ~WindowsTemporaryFile() override { Discard(); }

  std::optional<size_t> WriteSome(std::span<const std::string_view> pieces) override {
    if (handle_ == INVALID_HANDLE_VALUE) return Fail("the file is closed"), std::nullopt;
    std::optional<size_t> written = t3d::WriteSome(handle_, pieces);
    if (!written) Fail(DescribeLastError());
    return written;
  }

  bool Sync() override {
    if (handle_ == INVALID_HANDLE_VALUE) return Fail("the file is closed");
    if (!::FlushFileBuffers(handle_)) return Fail(DescribeLastError());
    return true;
  }

  bool Replace() override {
    if (handle_ == INVALID_HANDLE_VALUE) return Fail("the file is closed");
    ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    if (IsReadOnlyOutput()) return Fail(Describe(ERROR_FILE_READ_ONLY));
    if (!::MoveFileExW(temporary_.c_str(), output_.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return Fail(WhyNotReplaced(::GetLastError()));
    }
    RemovePending(temporary_);
    replaced_ = true;
    return true;
  }

  const std::string& reason() const override { return reason_; }

 private:
  // Windows refuses a folder in the output's place, an output marked
  // read-only and one that another program holds open all as "access
  // denied": each is named for what it is, since the user can act on it.
  std::string WhyNotReplaced(DWORD error) const {
    const DWORD attributes = ::GetFileAttributesW(output_.c_str());
    if (error != ERROR_ACCESS_DENIED || attributes == INVALID_FILE_ATTRIBUTES) return Describe(error);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "Is a directory";
    if (attributes & FILE_ATTRIBUTE_READONLY) return Describe(ERROR_FILE_READ_ONLY);
    // Asking for the right to delete it, as the move did, while sharing
    // everything: only a program that shares no deletion stands in the way.
    HANDLE probe =
        ::CreateFileW(output_.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
      ::CloseHandle(probe);
      return Describe(error);
    }
    return Describe(::GetLastError() == ERROR_SHARING_VIOLATION ? ERROR_SHARING_VIOLATION : error);
  }

  // An output marked read-only is the user's wish that it stay: it is not
  // replaced (as Windows' own move would not; Wine's would).
  bool IsReadOnlyOutput() const {
    const DWORD attributes = ::GetFileAttributesW(output_.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           (attributes & FILE_ATTRIBUTE_READONLY);
  }

  bool Fail(std::string reason) {
    reason_ = std::move(reason);
    Discard();
    return false;
  }

  void Discard() {
    if (replaced_ || discarded_) return;
    discarded_ = true;
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    ::DeleteFileW(temporary_.c_str());
    RemovePending(temporary_);
  }

  std::wstring output_;
  std::wstring temporary_;
  HANDLE handle_;
  bool replaced_ = false;
  bool discarded_ = false;
  std::string reason_;
};

class WindowsFileSystem : public FileSystem {
 public:
  FileContent ReadFile(const std::string& path) override;
  FileContent ReadStandardInput() override;
  bool WriteStandardOutput(std::span<const std::string_view> pieces, std::string& reason) override;
  std::unique_ptr<TemporaryFile> CreateTemporaryFile(const std::string& output_path,
                                                     std::string& reason) override;
  bool IsRegularFile(const std::string& path) override;
  std::string CheckDirectory(const std::string& path) override;
  std::optional<FileIdentity> Identify(const std::string& path) override;
};

}  // namespace

void RemoveTemporaryFilesWhenInterrupted() { ::SetConsoleCtrlHandler(RemovePendingFiles, TRUE); }

FileContent WindowsFileSystem::ReadFile(const std::string& path) {
  FileContent content;
  const std::wstring system_path = SystemPath(path);
  HANDLE handle =
      ::CreateFileW(system_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    DWORD attributes = ::GetFileAttributesW(system_path.c_str());
    bool directory = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (directory) {
      content.status = FileContent::Status::kNotRegular;
      content.reason = "Is a directory";
    } else if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
               error == ERROR_INVALID_NAME) {
      // A name Windows refuses, as a wildcard pattern that matched nothing
      // ("maps\*.t3d", kept as typed), names no file either.
      content.status = FileContent::Status::kNotRegular;
      content.reason = Describe(error == ERROR_INVALID_NAME ? ERROR_FILE_NOT_FOUND : error);
    } else {
      content.reason = Describe(error);
    }
    return content;
  }
  if (!IsRegular(handle)) {
    ::CloseHandle(handle);
    content.status = FileContent::Status::kNotRegular;
    content.reason = "not a regular file";
    return content;
  }
  LARGE_INTEGER size{};
  ::GetFileSizeEx(handle, &size);
  content = ReadToEnd(handle, static_cast<size_t>(size.QuadPart));
  ::CloseHandle(handle);
  return content;
}

FileContent WindowsFileSystem::ReadStandardInput() {
  HANDLE handle = StandardHandle(STD_INPUT_HANDLE);
  if (handle == INVALID_HANDLE_VALUE) {
    FileContent content;
    content.reason = Describe(ERROR_INVALID_HANDLE);
    return content;
  }
  return ReadToEnd(handle, 0);
}

std::unique_ptr<TemporaryFile> WindowsFileSystem::CreateTemporaryFile(const std::string& path,
                                                                      std::string& reason) {
  static std::atomic<unsigned> counter{0};
  const std::string directory = DirectoryOf(path);
  const std::string base = path.substr(directory.size());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = directory + "." + base + "." + std::to_string(::GetCurrentProcessId()) + "-" +
                            std::to_string(counter++) + ".tmp";
    std::wstring wide = SystemPath(temporary);
    // Registered before the file exists, so that Ctrl+C cannot come between.
    AddPending(wide);
    HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE)
      return std::make_unique<WindowsTemporaryFile>(SystemPath(path), wide, handle);
    DWORD error = ::GetLastError();
    RemovePending(wide);
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      reason = Describe(error);
      return nullptr;
    }
  }
  reason = Describe(ERROR_FILE_EXISTS);
  return nullptr;
}

bool WindowsFileSystem::WriteStandardOutput(std::span<const std::string_view> pieces, std::string& reason) {
  HANDLE handle = StandardHandle(STD_OUTPUT_HANDLE);
  if (handle == INVALID_HANDLE_VALUE) {
    reason = Describe(ERROR_INVALID_HANDLE);
    return false;
  }
  if (!WriteAllPieces(pieces,
                      [&](std::span<const std::string_view> rest) { return WriteSome(handle, rest); })) {
    reason = DescribeLastError();
    return false;
  }
  return true;
}

bool WindowsFileSystem::IsRegularFile(const std::string& path) {
  HANDLE handle = OpenToInspect(path);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool regular = IsRegular(handle);
  ::CloseHandle(handle);
  return regular;
}

std::string WindowsFileSystem::CheckDirectory(const std::string& path) {
  DWORD attributes = ::GetFileAttributesW(SystemPath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // A folder that is not there is a path not found, whichever part of it
    // is missing.
    const DWORD error = ::GetLastError();
    return Describe(error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : error);
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return Describe(ERROR_DIRECTORY);
  return {};
}

std::optional<FileIdentity> WindowsFileSystem::Identify(const std::string& path) {
  HANDLE handle = OpenToInspect(path);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = ::GetFileInformationByHandle(handle, &info);
  ::CloseHandle(handle);
  if (!known) return std::nullopt;
  const uint64_t index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return FileIdentity{info.dwVolumeSerialNumber, index};
}

FileSystem& SystemFileSystem() {
  static WindowsFileSystem files;
  return files;
}

}  // namespace t3d
