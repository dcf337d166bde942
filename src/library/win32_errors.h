// The words a Windows user reads for the failures of the Windows API that
// a run of the converter meets: a map or an output open in another program
// (the editor that saved it), a folder that does not exist, a full disk, a
// read-only file. One table maps each Win32 error code to them; it is plain
// data, free of the Windows headers, so that every build checks it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace t3d {

// The Win32 error codes worded here, numbered as <winerror.h> numbers them
// (windows_api.h checks that they agree).
namespace win32 {
inline constexpr uint32_t kFileNotFound = 2;
inline constexpr uint32_t kPathNotFound = 3;
inline constexpr uint32_t kAccessDenied = 5;
inline constexpr uint32_t kInvalidHandle = 6;
inline constexpr uint32_t kNotEnoughMemory = 8;
inline constexpr uint32_t kOutOfMemory = 14;
inline constexpr uint32_t kInvalidDrive = 15;
inline constexpr uint32_t kWriteProtect = 19;
inline constexpr uint32_t kNotReady = 21;
inline constexpr uint32_t kSharingViolation = 32;
inline constexpr uint32_t kLockViolation = 33;
inline constexpr uint32_t kHandleDiskFull = 39;
inline constexpr uint32_t kBadNetPath = 53;
inline constexpr uint32_t kNetNameDeleted = 64;
inline constexpr uint32_t kBadNetName = 67;
inline constexpr uint32_t kBrokenPipe = 109;
inline constexpr uint32_t kDiskFull = 112;
inline constexpr uint32_t kInvalidName = 123;
inline constexpr uint32_t kFileNameTooLong = 206;  // ERROR_FILENAME_EXCED_RANGE
inline constexpr uint32_t kNoData = 232;
inline constexpr uint32_t kPipeNotConnected = 233;
inline constexpr uint32_t kDirectory = 267;  // a folder was wanted, and this is none
inline constexpr uint32_t kFileReadOnly = 6009;
}  // namespace win32

// What `error` means in the words of Windows, for the end of a message
// ("cannot write e1-Unreal.t3d: the file is open in another program; ...");
// none for an error the table does not hold, which the system's own text
// then describes.
std::optional<std::string_view> Win32ErrorWords(uint32_t error);

}  // namespace t3d
