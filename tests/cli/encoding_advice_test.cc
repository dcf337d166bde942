// The command's advice after an encoding error, which the library's
// message leaves out: with it, every message reads as the command has
// always printed it.

#include "cli/encoding_advice.h"

#include <gtest/gtest.h>

#include <string>

#include "converter/encoding.h"

namespace t3d {
namespace {

using t3dconv::Encoding;

// Expected only in the POSIX column: the Windows ending of the same case stops after
// --encoding=auto, so a Windows user is not told to run iconv.
const std::string kConvertFromUtf16 = ", or convert the file to UTF-8 first with iconv -f UTF-16 -t UTF-8";
const std::string kConvertFromWindows1252 =
    ", or convert the file to UTF-8 first, for example with iconv -f WINDOWS-1252 -t UTF-8";

// Each case gets the library's message for its bytes, appends the advice for both systems and
// compares only the end. For "Begin Map\n" asked as UTF-16, both must end in "with a NUL byte
// each; try --encoding=auto".
TEST(EncodingAdvice, CompletesTheLibrarysMessage) {
  const struct {
    const char* name;
    // Bytes holding a NUL are built with an explicit length, as a plain literal would stop at the
    // first NUL. Literals such as "\xFF\xFE" "a\0" are split because a hex escape would otherwise
    // take in the following a or B as another digit.
    std::string bytes;
    Encoding asked;
    std::string posix, windows;  // the message's end, as the command prints it
  } cases[] = {
      {"Utf16MarkAsUtf8",
       std::string("\xFF\xFE"
                   "a\0",
                   4),
       Encoding::kUtf8,
       "The map begins with a UTF-16 byte-order mark; use --encoding=auto" + kConvertFromUtf16,
       "The map begins with a UTF-16 byte-order mark; use --encoding=auto"},
      {"CodePageAsUtf8", "a\r\nb\xE4\n", Encoding::kUtf8,
       "Maps saved by older editors are often in a Windows code page; use --encoding=auto" +
           kConvertFromWindows1252,
       "Maps saved by older editors are often in a Windows code page; use --encoding=auto"},
      {"LittleEndianAsUtf8", std::string("B\0e\0", 4), Encoding::kUtf8, "not UTF-8; use --encoding=utf-16",
       "not UTF-8; use --encoding=utf-16"},
      {"BigEndianAsUtf8", std::string("\0B\0e", 4), Encoding::kUtf8,
       "not UTF-8; use --encoding=auto (--encoding=utf-16 reads little-endian when there is no mark)",
       "not UTF-8; use --encoding=auto (--encoding=utf-16 reads little-endian when there is no mark)"},
      {"TextAsUtf16", "Begin Map\n", Encoding::kUtf16, "with a NUL byte each; try --encoding=auto",
       "with a NUL byte each; try --encoding=auto"},
      {"Utf8MarkAsUtf16", "\xEF\xBB\xBF\xC3\x84\n", Encoding::kUtf16LittleEndian,
       "not UTF-16; try --encoding=auto", "not UTF-16; try --encoding=auto"},
      {"BigEndianAsLittleEndian", std::string("\0B\0e", 4), Encoding::kUtf16,
       "not little-endian; try --encoding=auto", "not little-endian; try --encoding=auto"},
      {"Utf16MarkAsWindows1252",
       std::string("\xFF\xFE"
                   "B\0",
                   4),
       Encoding::kWindows1252, "not windows-1252; try --encoding=auto",
       "not windows-1252; try --encoding=auto"},
      // No other encoding to offer: nothing is added.
      {"Utf32", std::string("\xFF\xFE\0\0B\0\0\0", 8), Encoding::kUtf8, "save the map as UTF-8 or UTF-16",
       "save the map as UTF-8 or UTF-16"},
      {"BadSurrogate", std::string("\xFE\xFF\xD8\x3D", 4), Encoding::kAuto,
       "is cut off by the end of the file", "is cut off by the end of the file"},
  };
  for (const auto& c : cases) {
    // As the converter reads a map given as UTF-8: a start that looks like
    // UTF-16 fails before the UTF-8 check.
    std::string message;
    // The form counts only for a map asked as UTF-8: "\0B\0e" asked as kUtf16 goes to Decode even
    // when a form is found.
    if (auto form = Utf16WithoutMark(c.bytes); form && c.asked == Encoding::kUtf8) {
      message = Utf16WithoutMarkMessage(*form);
    } else {
      const Decoded decoded = Decode(c.bytes, c.asked);
      // This must be an ASSERT, since the next line dereferences the error; a failure here ends
      // the test and leaves the later cases untried.
      ASSERT_TRUE(decoded.error) << c.name;
      message = decoded.error->reason;
    }
    // Worked out once and passed to both calls, so the two endings can differ only through the
    // System argument.
    const std::optional<Encoding> suggested = SuggestedEncoding(c.bytes, c.asked);
    const std::string posix = message + EncodingAdvice(c.asked, suggested, System::kPosix);
    const std::string windows = message + EncodingAdvice(c.asked, suggested, System::kWindows);
    // Since the end must match, unwanted advice fails too: the Utf32 case breaks if anything
    // follows "UTF-8 or UTF-16".
    EXPECT_TRUE(posix.ends_with(c.posix)) << c.name << ": " << posix;
    EXPECT_TRUE(windows.ends_with(c.windows)) << c.name << ": " << windows;
  }
}

// Only an encoding error gets advice: a number's error stays as it is.
TEST(EncodingAdvice, OnlyForEncodingErrors) {
  t3dconv::Result result;
  result.errorKind = t3dconv::ErrorKind::kInvalidNumber;
  result.error = "\"1-2\" is not a whole number";
  // A suggestion is set even for the number's error, so only errorKind can hold the advice back.
  result.suggestedEncoding = Encoding::kAuto;
  AddEncodingAdvice(result, Encoding::kUtf16, System::kPosix);
  EXPECT_EQ(result.error, "\"1-2\" is not a whole number");
  // The same result is used again with only its kind changed, which shows that the first call left
  // the text untouched and the second adds the advice once.
  result.errorKind = t3dconv::ErrorKind::kInvalidEncoding;
  AddEncodingAdvice(result, Encoding::kUtf16, System::kPosix);
  EXPECT_EQ(result.error, "\"1-2\" is not a whole number; try --encoding=auto");
}

}  // namespace
}  // namespace t3d
