// The driver's file system on Windows, through the wide (UTF-16) API.
//
// Paths stay UTF-8 in the rest of the program and are converted only here,
// just before a call, so that `Karte-Ä.t3d` opens whatever the code page of
// the console. Reasons for failures are the same texts as on other systems
// ("No such file or directory", "Permission denied"), so that messages and
// tests do not depend on the system or its language.
#include "library/file_system.h"

// windows.h comes before the headers that build on it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace t3d {

namespace {

std::wstring Widen(const std::string& text) {
  if (text.empty()) return {};
  int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string Narrow(const wchar_t* wide) {
  int size = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string text(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
  text.pop_back();  // the terminating NUL
  return text;
}

// The text another system gives for the same failure, so that messages read
// alike everywhere; Windows' own (English) text for the rest.
std::string Describe(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return "No such file or directory";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "Permission denied";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "No space left on device";
    case ERROR_DIRECTORY:
      return "Not a directory";
    case ERROR_WRITE_PROTECT:
      return "Read-only file system";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return "Cannot allocate memory";
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
      return "Broken pipe";
    case ERROR_INVALID_HANDLE:
      return "Bad file descriptor";
    case ERROR_FILENAME_EXCED_RANGE:
      return "File name too long";
    case ERROR_INVALID_NAME:
      return "Invalid argument";
  }
  char* buffer = nullptr;
  DWORD size = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string text = size > 0 ? std::string(buffer, size) : "";
  if (buffer) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) text.pop_back();
  return text.empty() ? "error " + std::to_string(error) : text;
}

std::string DescribeLastError() { return Describe(::GetLastError()); }

bool WriteAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), DWORD{1} << 30));
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

bool WritePieces(HANDLE handle, std::span<const std::string_view> pieces) {
  for (std::string_view piece : pieces) {
    if (!WriteAll(handle, piece)) return false;
  }
  return true;
}

// Reads `handle` to its end. A pipe whose writer has gone ends the input.
FileContent ReadToEnd(HANDLE handle, size_t expected) {
  FileContent content;
  std::string& text = content.text;
  text.resize(expected > 0 ? expected + 1 : size_t{1} << 16);
  size_t used = 0;
  for (;;) {
    if (used == text.size()) text.resize(text.size() * 2);
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size() - used, DWORD{1} << 30));
    DWORD got = 0;
    if (!::ReadFile(handle, text.data() + used, chunk, &got, nullptr)) {
      DWORD error = ::GetLastError();
      if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) break;
      content.status = FileContent::Status::kFailed;
      content.reason = Describe(error);
      content.text.clear();
      return content;
    }
    if (got == 0) break;
    used += got;
  }
  text.resize(used);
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
  return ::CreateFileW(Widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Temporary files not yet committed, removed when the console is closed or
// Ctrl+C or Ctrl+Break ends the process (the handler is set by
// ProgramArguments, so a program using the library keeps its own). The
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

class WindowsAtomicFile : public AtomicFile {
 public:
  WindowsAtomicFile(std::wstring output, std::wstring temporary, HANDLE handle)
      : output_(std::move(output)), temporary_(std::move(temporary)), handle_(handle) {}

  ~WindowsAtomicFile() override { Discard(); }

  bool Write(std::span<const std::string_view> pieces) override {
    if (handle_ == INVALID_HANDLE_VALUE) return Fail("the file is closed");
    if (!WritePieces(handle_, pieces)) return Fail(DescribeLastError());
    return true;
  }

  bool Commit() override {
    if (handle_ == INVALID_HANDLE_VALUE) return Fail("the file is closed");
    if (!::FlushFileBuffers(handle_)) return Fail(DescribeLastError());
    ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    if (!::MoveFileExW(temporary_.c_str(), output_.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      // Windows refuses a directory in the way as "access denied".
      DWORD attributes = ::GetFileAttributesW(output_.c_str());
      bool directory = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
      return Fail(directory ? "Is a directory" : DescribeLastError());
    }
    RemovePending(temporary_);
    committed_ = true;
    return true;
  }

  const std::string& reason() const override { return reason_; }

 private:
  bool Fail(std::string reason) {
    reason_ = std::move(reason);
    Discard();
    return false;
  }

  void Discard() {
    if (committed_ || discarded_) return;
    discarded_ = true;
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    ::DeleteFileW(temporary_.c_str());
    RemovePending(temporary_);
  }

  std::wstring output_;
  std::wstring temporary_;
  HANDLE handle_;
  bool committed_ = false;
  bool discarded_ = false;
  std::string reason_;
};

HANDLE StandardHandle(DWORD which) {
  HANDLE handle = ::GetStdHandle(which);
  return handle == nullptr ? INVALID_HANDLE_VALUE : handle;
}

// Console text is UTF-8; a console shows it as such only in code page 65001,
// which is set for the run and given back at its end.
UINT console_code_page = 0;

void RestoreConsoleCodePage() { ::SetConsoleOutputCP(console_code_page); }

void UseUtf8Console() {
  DWORD mode;
  if (!::GetConsoleMode(StandardHandle(STD_OUTPUT_HANDLE), &mode) &&
      !::GetConsoleMode(StandardHandle(STD_ERROR_HANDLE), &mode)) {
    return;  // no console: the bytes go to files or pipes as they are
  }
  console_code_page = ::GetConsoleOutputCP();
  if (console_code_page != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) std::atexit(RestoreConsoleCodePage);
}

}  // namespace

std::vector<std::string> ProgramArguments(int /*argc*/, char** /*argv*/) {
  for (FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
  UseUtf8Console();
  ::SetConsoleCtrlHandler(RemovePendingFiles, TRUE);
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!wide) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Narrow(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

FileContent ReadWholeFile(const std::string& path) {
  FileContent content;
  HANDLE handle =
      ::CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    DWORD attributes = ::GetFileAttributesW(Widen(path).c_str());
    bool directory = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (directory) {
      content.status = FileContent::Status::kNotRegular;
      content.reason = "Is a directory";
    } else if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      content.status = FileContent::Status::kNotRegular;
      content.reason = "No such file or directory";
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

FileContent ReadStandardInput() {
  HANDLE handle = StandardHandle(STD_INPUT_HANDLE);
  if (handle == INVALID_HANDLE_VALUE) {
    FileContent content;
    content.reason = Describe(ERROR_INVALID_HANDLE);
    return content;
  }
  return ReadToEnd(handle, 0);
}

std::unique_ptr<AtomicFile> CreateAtomicFile(const std::string& path, std::string& reason) {
  static std::atomic<unsigned> counter{0};
  const std::string directory = DirectoryOf(path);
  const std::string base = path.substr(directory.size());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = directory + "." + base + "." + std::to_string(::GetCurrentProcessId()) + "-" +
                            std::to_string(counter++) + ".tmp";
    std::wstring wide = Widen(temporary);
    // Registered before the file exists, so that Ctrl+C cannot come between.
    AddPending(wide);
    HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return std::make_unique<WindowsAtomicFile>(Widen(path), wide, handle);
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

bool WriteStandardOutput(std::span<const std::string_view> pieces, std::string& reason) {
  HANDLE handle = StandardHandle(STD_OUTPUT_HANDLE);
  if (handle == INVALID_HANDLE_VALUE) {
    reason = Describe(ERROR_INVALID_HANDLE);
    return false;
  }
  if (!WritePieces(handle, pieces)) {
    reason = DescribeLastError();
    return false;
  }
  return true;
}

void SendToConsole(Console stream, std::string_view text) {
  HANDLE handle = StandardHandle(stream == Console::kOut ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (handle != INVALID_HANDLE_VALUE) WriteAll(handle, text);
}

bool IsRegularFile(const std::string& path) {
  HANDLE handle = OpenToInspect(path);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool regular = IsRegular(handle);
  ::CloseHandle(handle);
  return regular;
}

std::string CheckDirectory(const std::string& path) {
  DWORD attributes = ::GetFileAttributesW(Widen(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return DescribeLastError();
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return Describe(ERROR_DIRECTORY);
  return {};
}

bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace t3d
