#include "converter/text_lines.h"

#include <gtest/gtest.h>

#include <random>

#include "converter/scan_paths.h"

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
    EXPECT_EQ(Lines(got.begin(), got.end()), c.want) << ::testing::PrintToString(c.text);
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
      // The largest character of each length is accepted, with the
      // smallest of each, and the nearest sequences past them are not.
      {"\x7F \xDF\xBF \xEF\xBF\xBF \xF4\x8F\xBF\xBF", std::nullopt, ""},
      {"\xC2\x80 \xE0\xA0\x80 \xF0\x90\x80\x80", std::nullopt, ""},
      {"\xC1\xBF", 0, "overlong"},
      {"\xE0\x9F\xBF", 0, "overlong"},
      {"\xF0\x8F\xBF\xBF", 0, "overlong"},
      {"\xF4\x90\x80\x80", 0, "beyond U+10FFFF"},
      {"\xF5\x80\x80\x80", 0, ""},
      {"\xFF", 0, "never occurs"},
      {"end\xE2\x80", 3, "cut off by the end of the file"},
      {"0123456789abcdef\xC3", 16, "cut off"},
  };
  // Each text alone, read by the plain loops, and after 40 ASCII bytes,
  // which every vector path reads in whole blocks.
  const std::string ascii(40, 'a');
  for (const testing::PathCase& p : testing::AvailablePaths()) {
    for (const Case& c : cases) {
      for (const std::string& prefix : {std::string(), ascii}) {
        const std::string text = prefix + c.text;
        auto error = FindInvalidUtf8(text, p.path);
        ASSERT_EQ(error.has_value(), c.offset.has_value())
            << p.name << ": " << ::testing::PrintToString(text);
        if (!error) continue;
        EXPECT_EQ(error->offset, prefix.size() + *c.offset)
            << p.name << ": " << ::testing::PrintToString(text);
        EXPECT_NE(error->reason.find(c.reason_part), std::string::npos) << error->reason;
      }
    }
  }
}

std::string Shown(const testing::PathCase& p, std::string_view text) {
  return std::string(p.name) + ": " + ::testing::PrintToString(std::string(text));
}

// Checked in two halves (split_size 1 splits every text with a line feed
// past its middle), a text gives the first error of the whole: one cut off
// by the line feed the halves meet at, one in either half, or one in both.
TEST(FindInvalidUtf8, HalvesFindTheFirstErrorOfTheWhole) {
  std::vector<std::string> texts = {
      "aaaaaa\xE2\nbbbbbb",
      "aaaaaa\nbbbb\xFF",
      "aa\x80"
      "aaaa\nbbbb\xFF",
      "aaaaaa\n\xC3",
      "\xE2\x80\n\n\xE2\x80",
      "aaaaaa\n\nb",
  };
  const std::string kPieces[] = {"\n", "\r\n", "\xE2\x80\xA8", "\xC3\xA9", "\xE2", "\x80", "\xFF", "abc"};
  std::mt19937 random(8);
  for (int n = 0; n < 2000; ++n) {
    std::string text;
    for (size_t k = 0, count = random() % 40; k < count; ++k) {
      text +=
          random() % 4 == 0 ? kPieces[random() % std::size(kPieces)] : std::string(1, 'a' + random() % 26);
    }
    texts.push_back(text);
  }
  for (const testing::PathCase& p : testing::AvailablePaths()) {
    for (const std::string& text : texts) {
      std::optional<Utf8Error> got = FindInvalidUtf8(text, p.path, 1);
      std::optional<Utf8Error> want = FindInvalidUtf8(text, p.path, SIZE_MAX);
      ASSERT_EQ(got.has_value(), want.has_value()) << Shown(p, text);
      if (got) {
        ASSERT_EQ(got->offset, want->offset) << Shown(p, text);
        ASSERT_EQ(got->reason, want->reason) << Shown(p, text);
      }
    }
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

// The vector scans read sixteen bytes at a time (the UTF-8 check up to
// sixty-four) and leave the rest to narrower loops: each path must find
// what the plain loops alone find, for a text of ASCII around one special
// byte or sequence at every offset of up to three chunks of sixteen, at the
// edges of the wider blocks in longer texts, and for random texts of
// several chunks.
TEST(ScanPaths, EachFindsWhatThePlainLoopsFind) {
  const std::string kSpecials[] = {"\n",       "\r",   "\xE2\x80\xA8", "\xE2\x82\xAC",     "\xE2",
                                   "\xC3\xA9", "\x80", "\xFF",         "\xF0\x9F\x98\x80", "\xED\xA0\x80"};
  std::vector<std::string> texts;
  for (size_t length = 0; length <= 48; ++length) {
    for (size_t at = 0; at <= length; ++at) {
      for (const std::string& special : kSpecials) {
        texts.push_back(std::string(length, 'a').insert(at, special));
      }
    }
  }
  for (size_t length = 49; length <= 140; ++length) {
    for (size_t at : {size_t{0}, size_t{31}, size_t{32}, size_t{63}, size_t{64}, size_t{95}, size_t{96},
                      size_t{127}, size_t{128}, length}) {
      if (at > length) continue;
      for (const std::string& special : kSpecials) {
        texts.push_back(std::string(length, 'a').insert(at, special));
      }
    }
  }
  std::mt19937 random(5);
  for (int n = 0; n < 2000; ++n) {
    std::string text;
    for (size_t k = 0, count = random() % 80; k < count; ++k) {
      text += random() % 8 == 0 ? kSpecials[random() % std::size(kSpecials)]
                                : std::string(1, 'a' + random() % 26);
    }
    texts.push_back(text);
  }
  for (const testing::PathCase& p : testing::AvailablePaths()) {
    if (p.path == ScanPath::kPlain) continue;
    for (const std::string& text : texts) {
      std::optional<Utf8Error> got = FindInvalidUtf8(text, p.path);
      std::optional<Utf8Error> want = FindInvalidUtf8(text, ScanPath::kPlain);
      ASSERT_EQ(got.has_value(), want.has_value()) << Shown(p, text);
      if (got) {
        ASSERT_EQ(got->offset, want->offset) << Shown(p, text);
        ASSERT_EQ(got->reason, want->reason) << Shown(p, text);
      }
      for (size_t from = 0; from <= text.size(); ++from) {
        ASSERT_EQ(NextCandidate(text, from, p.path), NextCandidate(text, from, ScanPath::kPlain))
            << Shown(p, text) << " from " << from;
      }
    }
  }
}

}  // namespace
}  // namespace t3d
