#include "library/printable.h"

#include <gtest/gtest.h>

namespace t3d {
namespace {

TEST(Printable, EscapesControlCharactersAndBadBytesOnly) {
  struct Case {
    std::string text;
    std::string want;
  } cases[] = {
      {"plain text, UTF-8 caf\xc3\xa9 and \\ stay", "plain text, UTF-8 caf\xc3\xa9 and \\ stay"},
      {"a\tb\nc\rd", "a\\tb\\nc\\rd"},
      {std::string("nul\0esc\x1b del\x7f", 13), "nul\\x00esc\\x1b del\\x7f"},
      {"\x1b]0;owned\x07\x1b[2J", "\\x1b]0;owned\\x07\\x1b[2J"},
      // C1 controls, U+0080 to U+009F, as characters; U+00A0 is not one.
      {"\xc2\x80 \xc2\x9b \xc2\x9f \xc2\xa0", "\\u0080 \\u009b \\u009f \xc2\xa0"},
      // Bytes that begin no character, among them a lone 0x9B (CSI).
      {"caf\xe9 \x9b \xc3", "caf\\xe9 \\x9b \\xc3"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Printable(c.text), c.want) << c.want;
    EXPECT_EQ(Printable(Printable(c.text)), Printable(c.text)) << c.want;
    EXPECT_EQ(IsPrintable(c.text), c.text == c.want) << c.want;
    EXPECT_TRUE(IsPrintable(Printable(c.text))) << c.want;
  }
}

}  // namespace
}  // namespace t3d
