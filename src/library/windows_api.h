// Helpers for calling the Windows API from the library's UTF-8 code:
// paths converted to UTF-16 and back, failures described in the words of
// Windows, and the standard handles.
#pragma once

// windows.h comes before the headers that build on it.
// clang-format off
#include <windows.h>
// clang-format on

#include <optional>
#include <string>
#include <string_view>

#include "library/long_paths.h"
#include "library/win32_errors.h"

namespace t3d {

inline std::wstring Widen(const std::string& text) {
  if (text.empty()) return {};
  int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

inline std::string Narrow(const wchar_t* wide) {
  int size = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string text(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
  text.pop_back();  // the terminating NUL
  return text;
}

// `path` (UTF-8) as the wide API is to get it: as typed while its full path
// is short, in the extended-length form once that is long (long_paths.h),
// so that maps and outputs deep in folders are read and written too.
inline std::wstring SystemPath(const std::string& path) {
  std::wstring wide = Widen(path);
  if (wide.empty()) return wide;
  const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return wide;
  std::wstring full(size, L'\0');
  const DWORD length = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size || length < kLongPathLength) return wide;
  full.resize(length);
  return ExtendedLengthPath(std::wstring_view(full));
}

// The numbers of win32_errors.h are those of <winerror.h>.
static_assert(win32::kFileNotFound == ERROR_FILE_NOT_FOUND && win32::kPathNotFound == ERROR_PATH_NOT_FOUND);
static_assert(win32::kAccessDenied == ERROR_ACCESS_DENIED && win32::kInvalidHandle == ERROR_INVALID_HANDLE);
static_assert(win32::kNotEnoughMemory == ERROR_NOT_ENOUGH_MEMORY && win32::kOutOfMemory == ERROR_OUTOFMEMORY);
static_assert(win32::kInvalidDrive == ERROR_INVALID_DRIVE && win32::kWriteProtect == ERROR_WRITE_PROTECT);
static_assert(win32::kNotReady == ERROR_NOT_READY && win32::kSharingViolation == ERROR_SHARING_VIOLATION);
static_assert(win32::kLockViolation == ERROR_LOCK_VIOLATION &&
              win32::kHandleDiskFull == ERROR_HANDLE_DISK_FULL);
static_assert(win32::kBadNetPath == ERROR_BAD_NETPATH && win32::kNetNameDeleted == ERROR_NETNAME_DELETED);
static_assert(win32::kBadNetName == ERROR_BAD_NET_NAME && win32::kBrokenPipe == ERROR_BROKEN_PIPE);
static_assert(win32::kDiskFull == ERROR_DISK_FULL && win32::kInvalidName == ERROR_INVALID_NAME);
static_assert(win32::kFileNameTooLong == ERROR_FILENAME_EXCED_RANGE && win32::kNoData == ERROR_NO_DATA);
static_assert(win32::kPipeNotConnected == ERROR_PIPE_NOT_CONNECTED && win32::kDirectory == ERROR_DIRECTORY);
static_assert(win32::kFileReadOnly == ERROR_FILE_READ_ONLY);

// The failure in the words of Windows (win32_errors.h); Windows' own
// (English) text for an error that table does not word.
inline std::string Describe(DWORD error) {
  if (std::optional<std::string_view> words = Win32ErrorWords(error)) return std::string(*words);
  char* buffer = nullptr;
  DWORD size = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string text = size > 0 ? std::string(buffer, size) : "";
  if (buffer) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) text.pop_back();
  return text.empty() ? "error " + std::to_string(error) : text;
}

inline std::string DescribeLastError() { return Describe(::GetLastError()); }

inline HANDLE StandardHandle(DWORD which) {
  HANDLE handle = ::GetStdHandle(which);
  return handle == nullptr ? INVALID_HANDLE_VALUE : handle;
}

}  // namespace t3d
