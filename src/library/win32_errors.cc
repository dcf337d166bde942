/*
 * Turns a Win32 error number into words for the end of a message by searching a table fixed at
 * compile time; a number outside the table gives no words, which the caller has to handle.
 */
#include "library/win32_errors.h"

namespace t3d {

namespace {

// Errors may share words, as kDiskFull and kHandleDiskFull do, but a second row for the same error
// would never be reached, since the search stops at the first match.
struct Win32ErrorWording {
  uint32_t error;
  // Views a string literal, which lasts as long as the program, so callers may keep the view; text
  // built at run time could leave it dangling.
  std::string_view words;
};

// Lower case, no final full stop: the words end a message. Where the user
// can do something about it, they say what.
constexpr Win32ErrorWording kWordings[] = {
    {win32::kFileNotFound, "the file does not exist"},
    {win32::kPathNotFound, "the folder does not exist"},
    {win32::kInvalidDrive, "the drive does not exist"},
    {win32::kNotReady, "the drive is not ready"},
    {win32::kBadNetPath, "the network path cannot be found"},
    {win32::kBadNetName, "the network share cannot be found"},
    {win32::kNetNameDeleted, "the network connection was lost"},
    {win32::kAccessDenied, "access is denied: your account lacks permission for this file or folder"},
    {win32::kSharingViolation, "the file is open in another program; close it there and try again"},
    {win32::kLockViolation, "the file is open in another program; close it there and try again"},
    {win32::kDiskFull, "the disk is full"},
    {win32::kHandleDiskFull, "the disk is full"},
    {win32::kWriteProtect, "the disk is write-protected"},
    {win32::kFileReadOnly,
     "the file is read-only; clear Read-only in its Properties, or write elsewhere with -o"},
    {win32::kDirectory, "not a folder"},
    {win32::kNotEnoughMemory, "not enough memory"},
    {win32::kOutOfMemory, "not enough memory"},
    {win32::kBrokenPipe, "the pipe has been ended"},
    {win32::kNoData, "the pipe has been ended"},
    {win32::kPipeNotConnected, "the pipe has been ended"},
    {win32::kInvalidHandle, "the handle is invalid"},
    {win32::kFileNameTooLong, "the file name or path is too long"},
    {win32::kInvalidName, "the name is not valid: a file name cannot hold \\ / : * ? \" < > |"},
};

}  // namespace

std::optional<std::string_view> Win32ErrorWords(uint32_t error) {
  for (const Win32ErrorWording& wording : kWordings) {
    if (wording.error == error) return wording.words;
  }
  // No value, rather than empty words, marks an error the table does not list.
  return std::nullopt;
}

}  // namespace t3d
