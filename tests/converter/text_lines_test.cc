#include "converter/text_lines.h"

#include <gtest/gtest.h>

namespace t3d {
namespace {

using Lines = std::vector<std::string_view>;

TEST(SplitLines, AllFiveTerminatorsAndTheEnd) {
  struct Case {
    std::string text;
    Lines want;
  } cases[] = {
      {"", {}},
      {"\n", {}},
      {"\r\n", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r\nc\nd", {"a", "b", "c", "d"}},
      {"a\xE2\x80\xA8"
       "b\xE2\x80\xA9"
       "c",
       {"a", "b", "c"}},
      {"a\xE2\x80\xA9", {"a"}},
      // Exactly one empty line at the end is lost.
      {"a\n\n", {"a"}},
      {"a\n\n\n", {"a", ""}},
      {"\n\n", {""}},
      {"a\r\r\n", {"a"}},
      {"a\n\nb", {"a", "", "b"}},
      // \n\r is two terminators; \r\n is one.
      {"a\n\rb", {"a", "", "b"}},
      // Blanks, NUL bytes and other E2 characters are text.
      {"  a  \n", {"  a  "}},
      {std::string("a\0b\n", 4), {std::string_view("a\0b", 3)}},
      {"\xE2\x82\xAC\n", {"\xE2\x82\xAC"}},
      {"\xEF\xBB\xBFhead\n", {"\xEF\xBB\xBFhead"}},
  };
  for (const Case& c : cases) {
    LineViews got = SplitLines(c.text);
    EXPECT_EQ(Lines(got.begin(), got.end()), c.want) << testing::PrintToString(c.text);
  }
}

TEST(SplitLines, CarriageReturnOnlyFileStaysLinear) {
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "x\r";
  EXPECT_EQ(SplitLines(text).size(), 200000u);
}

TEST(FindInvalidUtf8, NamesTheFirstBadByte) {
  struct Case {
    std::string text;
    std::optional<size_t> offset;
    const char* reason_part;
  } cases[] = {
      {"plain ascii", std::nullopt, ""},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80 \xE2\x80\xA8", std::nullopt, ""},
      {"\x80"
       "abc",
       0, "continues no character"},
      {"abc\xE9z", 3, "0xE9 is followed by 0x7A"},
      {"ab\xC0\xAF", 2, "overlong"},
      {"\xE0\x80\xAF", 0, "overlong"},
      {"\xF0\x80\x80\x80", 0, "overlong"},
      // Both edges of the surrogate range and the characters just outside.
      {"\xED\x9F\xBF \xEE\x80\x80", std::nullopt, ""},
      {"x\xED\xA0\x80", 1, "surrogate"},
      {"\xED\xBF\xBF", 0, "surrogate"},
      {"\xF4\x90\x80\x80", 0, "beyond U+10FFFF"},
      {"\xFF", 0, "never occurs"},
      {"end\xE2\x80", 3, "cut off by the end of the file"},
      {"0123456789abcdef\xC3", 16, "cut off"},
  };
  for (const Case& c : cases) {
    auto error = FindInvalidUtf8(c.text);
    ASSERT_EQ(error.has_value(), c.offset.has_value()) << testing::PrintToString(c.text);
    if (!error) continue;
    EXPECT_EQ(error->offset, *c.offset) << testing::PrintToString(c.text);
    EXPECT_NE(error->reason.find(c.reason_part), std::string::npos) << error->reason;
  }
}

TEST(LineNumberAt, CountsEveryTerminatorOnce) {
  std::string text =
      "a\r\nb\rc\nd\xE2\x80\xA8"
      "e";
  EXPECT_EQ(LineNumberAt(text, 0), 1u);
  EXPECT_EQ(LineNumberAt(text, text.find('b')), 2u);
  EXPECT_EQ(LineNumberAt(text, text.find('c')), 3u);
  EXPECT_EQ(LineNumberAt(text, text.find('d')), 4u);
  EXPECT_EQ(LineNumberAt(text, text.find('e')), 5u);
}

}  // namespace
}  // namespace t3d
