/*
 * Checks Win32ErrorWords, which turns a Windows error code into a short phrase or gives an empty
 * optional. One test walks a table of codes and compares each phrase exactly, so rewording a
 * phrase in the library means changing it here too. The other test feeds codes that must yield no
 * phrase, which keeps the lookup from answering with a catch-all text.
 */
#include "library/win32_errors.h"

#include <gtest/gtest.h>

#include <string>

namespace t3d {
namespace {

// What a Windows user reads for each failure a run meets, and whether it
// says what to do about it.
TEST(Win32ErrorWords, TheFailuresOfARunInWindowsWords) {
  // Two codes, a sharing violation and a lock violation, must give this same advice, so the words
  // are held once.
  constexpr std::string_view kOpenElsewhere =
      "the file is open in another program; close it there and try again";
  const struct {
    // Printed only when a check fails, to tell which row broke; it plays no part in the
    // comparison.
    const char* situation;
    uint32_t error;
    std::string_view words;
  } cases[] = {
      {"a map or output open in the editor", win32::kSharingViolation, kOpenElsewhere},
      {"a part of it locked by the editor", win32::kLockViolation, kOpenElsewhere},
      {"a folder or file the account may not change", win32::kAccessDenied,
       "access is denied: your account lacks permission for this file or folder"},
      {"a folder of the path missing", win32::kPathNotFound, "the folder does not exist"},
      {"a file missing", win32::kFileNotFound, "the file does not exist"},
      {"a drive letter of no drive", win32::kInvalidDrive, "the drive does not exist"},
      {"an empty card reader", win32::kNotReady, "the drive is not ready"},
      {"a full disk", win32::kDiskFull, "the disk is full"},
      {"a full disk, met while writing", win32::kHandleDiskFull, "the disk is full"},
      {"a write-protected stick", win32::kWriteProtect, "the disk is write-protected"},
      {"an output marked read-only", win32::kFileReadOnly,
       "the file is read-only; clear Read-only in its Properties, or write elsewhere with -o"},
      {"-o naming a file", win32::kDirectory, "not a folder"},
      {"a server that does not answer", win32::kBadNetPath, "the network path cannot be found"},
      {"a share that is not there", win32::kBadNetName, "the network share cannot be found"},
      {"the network gone during a run", win32::kNetNameDeleted, "the network connection was lost"},
      {"a path past every limit", win32::kFileNameTooLong, "the file name or path is too long"},
      {"a name with a colon", win32::kInvalidName,
       "the name is not valid: a file name cannot hold \\ / : * ? \" < > |"},
      {"memory short", win32::kNotEnoughMemory, "not enough memory"},
      {"memory short, the other code", win32::kOutOfMemory, "not enough memory"},
      {"a pipe whose reader left", win32::kBrokenPipe, "the pipe has been ended"},
      {"a pipe being closed", win32::kNoData, "the pipe has been ended"},
      {"a pipe never joined", win32::kPipeNotConnected, "the pipe has been ended"},
      {"a closed standard stream", win32::kInvalidHandle, "the handle is invalid"},
  };
  for (const auto& c : cases) {
    const std::optional<std::string_view> words = Win32ErrorWords(c.error);
    // An ASSERT, since the next line dereferences the optional: an empty one ends the test here,
    // and the rows after it are not tried. A mere difference in wording lets the loop go on.
    ASSERT_TRUE(words.has_value()) << c.situation;
    EXPECT_EQ(*words, c.words) << c.situation;
  }
}

// Another error is left to the system's own text.
TEST(Win32ErrorWords, NoneForAnErrorOutsideTheTable) {
  // The list includes both ends of the uint32_t range, 0 and 0xFFFFFFFF.
  for (uint32_t error : {0u, 1u, 80u, 1224u, 0xFFFFFFFFu}) EXPECT_FALSE(Win32ErrorWords(error)) << error;
}

}  // namespace
}  // namespace t3d
