#include "converter/encoding.h"

#include <gtest/gtest.h>

#include <random>

#include "converter/converter.h"
#include "converter/scan_paths.h"
#include "converter/text_lines.h"

namespace t3d {
namespace {

const TextForm kUtf8{FormEncoding::kUtf8, false, false};
const TextForm kUtf8Mark{FormEncoding::kUtf8, false, true};
const TextForm kLittle{FormEncoding::kUtf16, false, false};
const TextForm kLittleMark{FormEncoding::kUtf16, false, true};
const TextForm kBig{FormEncoding::kUtf16, true, false};
const TextForm kBigMark{FormEncoding::kUtf16, true, true};
const TextForm kWindows{FormEncoding::kWindows1252, false, false};

std::string Str(std::string_view bytes) { return std::string(bytes); }

TEST(ParseEncoding, TheUsualSpellingsInAnyCase) {
  struct Case {
    const char* name;
    Encoding want;
  } cases[] = {
      {"utf-8", Encoding::kUtf8},
      {"UTF8", Encoding::kUtf8},
      {"UTF-16", Encoding::kUtf16},
      {"utf16", Encoding::kUtf16},
      {"UTF-16LE", Encoding::kUtf16LittleEndian},
      {"utf16le", Encoding::kUtf16LittleEndian},
      {"UTF-16BE", Encoding::kUtf16BigEndian},
      {"Utf16Be", Encoding::kUtf16BigEndian},
      {"Windows-1252", Encoding::kWindows1252},
      {"windows1252", Encoding::kWindows1252},
      {"cp1252", Encoding::kWindows1252},
      {"AUTO", Encoding::kAuto},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseEncoding(c.name), c.want) << c.name;
    EXPECT_EQ(ParseEncoding(EncodingName(c.want)), c.want) << c.name;
  }
  for (const char* name : {"", "utf_8", "utf-16-le", "cp-1252", "latin1", "iso-8859-1", "utf-8 ", "autox"}) {
    EXPECT_EQ(ParseEncoding(name), std::nullopt) << name;
  }
}

TEST(ResolveForm, AutoDetectionAndTheMarks) {
  struct Case {
    std::string bytes;
    Encoding encoding;
    TextForm want;
  } cases[] = {
      {"\xFF\xFE"
       "B\0",
       Encoding::kAuto, kLittleMark},
      {"\xFE\xFF\0B", Encoding::kAuto, kBigMark},
      {Str({"B\0e\0", 4}), Encoding::kAuto, kLittle},
      {Str({"\0B\0e", 4}), Encoding::kAuto, kBig},
      {Str({"\x7F\0", 2}), Encoding::kAuto, kLittle},
      // Not an ASCII character beside the NUL: not taken for UTF-16.
      {Str({"\0\0", 2}), Encoding::kAuto, kUtf8},
      {Str({"\xC4\0", 2}), Encoding::kAuto, kWindows},
      {Str({"\0\xC4", 2}), Encoding::kAuto, kWindows},
      {"B", Encoding::kAuto, kUtf8},
      {"", Encoding::kAuto, kUtf8},
      {"Begin \xC3\x84", Encoding::kAuto, kUtf8},
      {"\xEF\xBB\xBF"
       "Begin",
       Encoding::kAuto, kUtf8Mark},
      {"Begin \xC4", Encoding::kAuto, kWindows},
      {"\xEF\xBB\xBF\xC4", Encoding::kAuto, kWindows},
      // utf-16: only a mark says big-endian.
      {"\xFE\xFF\0B", Encoding::kUtf16, kBigMark},
      {Str({"\0B", 2}), Encoding::kUtf16, kLittle},
      {"Begin", Encoding::kUtf16, kLittle},
      // utf-16le and utf-16be: the order of bytes without a mark; a mark,
      // of either order, still decides.
      {"Begin", Encoding::kUtf16LittleEndian, kLittle},
      {"Begin", Encoding::kUtf16BigEndian, kBig},
      {Str({"B\0", 2}), Encoding::kUtf16BigEndian, kBig},
      {"\xFE\xFF\0B", Encoding::kUtf16LittleEndian, kBigMark},
      {"\xFF\xFE"
       "B\0",
       Encoding::kUtf16BigEndian, kLittleMark},
      // The other two take the bytes as they come.
      {"\xFF\xFE"
       "B\0",
       Encoding::kUtf8, kUtf8},
      {"\xFF\xFE"
       "B\0",
       Encoding::kWindows1252, kWindows},
      {Str({"B\0", 2}), Encoding::kWindows1252, kWindows},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveForm(c.bytes, c.encoding), c.want)
        << ::testing::PrintToString(c.bytes) << " as " << EncodingName(c.encoding) << ": got "
        << DescribeForm(ResolveForm(c.bytes, c.encoding));
  }
}

TEST(DescribeForm, NamesByteOrderAndMark) {
  EXPECT_EQ(DescribeForm(kUtf8), "utf-8");
  EXPECT_EQ(DescribeForm(kUtf8Mark), "utf-8 with byte-order mark");
  EXPECT_EQ(DescribeForm(kLittleMark), "utf-16 little-endian with byte-order mark");
  EXPECT_EQ(DescribeForm(kBig), "utf-16 big-endian");
  EXPECT_EQ(DescribeForm(kWindows), "windows-1252");
}

// Appends code point `c` to `text` in UTF-8, as the standard lays it out.
void AppendUtf8(std::string& text, uint32_t c) {
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | c >> 6);
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | c >> 12);
    text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | c >> 18);
    text += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Windows-1252 as its code chart has it, byte by byte: ASCII below 0x80,
// Latin-1 from 0xA0, and these between; the five bytes the chart leaves
// empty (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 controls of the
// same number.
uint32_t PlainWindows1252(unsigned char byte) {
  static constexpr uint32_t k80To9F[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
  };
  return byte >= 0x80 && byte < 0xA0 ? k80To9F[byte - 0x80] : byte;
}

// Every byte is the character the chart gives it, and each encodes back
// to its byte.
TEST(Windows1252, EveryByteAsTheChartHasIt) {
  // Every byte, from the space on and around: bytes 00 01 first would look
  // like UTF-16, which is refused as Windows-1252.
  std::string bytes, want;
  for (int k = 0; k < 256; ++k) {
    const auto b = static_cast<unsigned char>(k + ' ');
    bytes.push_back(static_cast<char>(b));
    AppendUtf8(want, PlainWindows1252(b));
  }
  Decoded decoded = Decode(bytes, Encoding::kWindows1252);
  ASSERT_FALSE(decoded.error);
  EXPECT_EQ(decoded.text, want);
  Encoded encoded = Encode(want, kWindows);
  ASSERT_FALSE(encoded.error) << encoded.error->reason;
  EXPECT_EQ(encoded.bytes, bytes);
}

TEST(Windows1252, KnownCharacters) {
  struct Case {
    std::string byte;
    std::string utf8;
  } cases[] = {
      {"\x80", "\xE2\x82\xAC"},  // euro sign
      {"\x81", "\xC2\x81"},      // undefined: the C1 control U+0081
      {"\x8D", "\xC2\x8D"},     {"\x8F", "\xC2\x8F"}, {"\x90", "\xC2\x90"},
      {"\x9D", "\xC2\x9D"},     {"\x8A", "\xC5\xA0"},  // S with caron
      {"\x99", "\xE2\x84\xA2"},                        // trade mark sign
      {"\x9F", "\xC5\xB8"},                            // Y with diaeresis
      {"\xA0", "\xC2\xA0"},     {"\xC4", "\xC3\x84"}, {"\xFF", "\xC3\xBF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.byte, Encoding::kWindows1252).text, c.utf8) << ::testing::PrintToString(c.byte);
    EXPECT_EQ(Encode(c.utf8, kWindows).bytes, c.byte) << ::testing::PrintToString(c.byte);
  }
}

TEST(Utf16, BothByteOrdersWithAndWithoutMark) {
  // "A", A with diaeresis, euro sign, U+1F600 (a surrogate pair), CR LF.
  const std::string text = "A\xC3\x84\xE2\x82\xAC\xF0\x9F\x98\x80\r\n";
  const std::string little = Str({"A\0\xC4\0\xAC\x20\x3D\xD8\x00\xDE\r\0\n\0", 14});
  const std::string big = Str({"\0A\0\xC4\x20\xAC\xD8\x3D\xDE\x00\0\r\0\n", 14});
  struct Case {
    std::string bytes;
    TextForm form;
  } cases[] = {
      {little, kLittle},
      {"\xFF\xFE" + little, kLittleMark},
      {big, kBig},
      {"\xFE\xFF" + big, kBigMark},
  };
  for (const Case& c : cases) {
    Decoded decoded = Decode(c.bytes, Encoding::kAuto);
    EXPECT_EQ(decoded.form, c.form) << DescribeForm(c.form);
    EXPECT_EQ(decoded.text, text) << DescribeForm(c.form);
    EXPECT_EQ(Encode(text, c.form).bytes, c.bytes) << DescribeForm(c.form);
  }
}

// Each kind of bad input, on a line counted in the decoded text (every
// terminator once, CR LF as one).
TEST(Decode, BadInputNamesItsLine) {
  struct Case {
    const char* name;
    std::string bytes;
    Encoding encoding;
    size_t line;
    std::string reason;
  } cases[] = {
      {"HighSurrogateThenLetter",
       Str({"a\0\n\0b\0\x3D\xD8"
            "c\0",
            10}),
       Encoding::kUtf16, 2,
       "not valid UTF-16 little-endian: unit 0xD83D, a high surrogate, is followed by 0x0063, which is not a "
       "low surrogate"},
      {"LoneLowSurrogateAfterCrLf",
       Str({"\xFF\xFE"
            "a\0\r\0\n\0\r\0\0\xDC",
            12}),
       Encoding::kUtf16, 3,
       "not valid UTF-16 little-endian: unit 0xDC00, a low surrogate, follows no high surrogate"},
      {"HighSurrogateCutOff", Str({"\xFE\xFF\0a\x20\x28\xD8\x3D", 8}), Encoding::kAuto, 2,
       "not valid UTF-16 big-endian: unit 0xD83D, a high surrogate, is cut off by the end of the file"},
      {"OddByteCount", Str({"\0a\0\n\0b\x41", 7}), Encoding::kAuto, 2,
       "not valid UTF-16 big-endian: the file has an odd number of bytes, and its last byte 0x41 is half a "
       "unit"},
      {"OddByteAfterLastLineFeed", Str({"a\0\n\0\x41", 5}), Encoding::kAuto, 2, "odd number of bytes"},
      {"Utf8WithUtf16Mark",
       "\xFF\xFE"
       "a\0",
       Encoding::kUtf8, 1,
       "not valid UTF-8: byte 0xFF never occurs in UTF-8. The map begins with a UTF-16 byte-order mark"},
      {"Utf8WithBigEndianMark", "\xFE\xFF\0a", Encoding::kUtf8, 1, "UTF-16 byte-order mark"},
      {"Utf8WindowsCodePage", "a\r\nb\xE4", Encoding::kUtf8, 2,
       "not valid UTF-8: byte 0xE4 starts a character cut off by the end of the file. Maps saved by older "
       "editors are often in a Windows code page"},
      {"Utf8LooksLikeLittleEndian", Str({"B\0e\0\n\0", 6}), Encoding::kUtf8, 1,
       "the map looks like UTF-16 little-endian without a byte-order mark (a character, then a NUL byte), "
       "not UTF-8"},
      {"Utf8LooksLikeBigEndian", Str({"\0B\0e", 4}), Encoding::kUtf8, 1,
       "the map looks like UTF-16 big-endian without a byte-order mark (a NUL byte, then a character), not "
       "UTF-8"},
      // Bytes plainly in another encoding than the one that reads them.
      {"Utf32LittleEndianMark", Str({"\xFF\xFE\0\0B\0\0\0", 8}), Encoding::kAuto, 1,
       "the map begins with a UTF-32 little-endian byte-order mark, and UTF-32 is not supported"},
      {"Utf32BigEndianMark", Str({"\0\0\xFE\xFF\0\0\0B", 8}), Encoding::kAuto, 1,
       "UTF-32 big-endian byte-order mark"},
      {"Utf32MarkAskedAsUtf16", Str({"\xFF\xFE\0\0B\0\0\0", 8}), Encoding::kUtf16, 1, "UTF-32"},
      {"Utf8AskedAsUtf16", "Begin Map\n", Encoding::kUtf16, 1,
       "the map does not look like UTF-16: it begins with two ASCII characters, which UTF-16 writes with a "
       "NUL byte each"},
      {"Utf8AskedAsUtf16BigEndian", "Begin Map\n", Encoding::kUtf16BigEndian, 1, "does not look like UTF-16"},
      {"Utf8MarkAskedAsUtf16", "\xEF\xBB\xBF\xC3\x84\n", Encoding::kUtf16LittleEndian, 1,
       "the map begins with a UTF-8 byte-order mark, not UTF-16"},
      {"BigEndianAskedAsLittleEndian", Str({"\0B\0e", 4}), Encoding::kUtf16, 1,
       "the map looks like UTF-16 big-endian without a byte-order mark, not little-endian"},
      {"LittleEndianAskedAsBigEndian", Str({"B\0e\0", 4}), Encoding::kUtf16BigEndian, 1,
       "little-endian without a byte-order mark, not big-endian"},
      {"Utf16MarkAskedAsWindows1252",
       Str({"\xFF\xFE"
            "B\0",
            4}),
       Encoding::kWindows1252, 1, "the map begins with a UTF-16 byte-order mark, not windows-1252"},
      {"Utf16AskedAsWindows1252", Str({"\0B\0e", 4}), Encoding::kWindows1252, 1,
       "the map looks like UTF-16 big-endian without a byte-order mark, not windows-1252"},
  };
  for (const Case& c : cases) {
    Decoded decoded = Decode(c.bytes, c.encoding);
    ASSERT_TRUE(decoded.error) << c.name;
    EXPECT_EQ(decoded.error->line, c.line) << c.name;
    EXPECT_NE(decoded.error->reason.find(c.reason), std::string::npos)
        << c.name << ": " << decoded.error->reason;
    // The library says what is wrong, and gives no advice for the command.
    EXPECT_EQ(decoded.error->reason.find("--"), std::string::npos) << c.name << ": " << decoded.error->reason;
    EXPECT_EQ(decoded.text, "") << c.name;
  }
}

// What bytes that fail in one encoding seem to be in, for a caller to read
// them in instead; read so, they pass the check that refused them.
TEST(SuggestedEncoding, WhatTheBytesSeemToBe) {
  const struct {
    const char* name;
    std::string bytes;
    Encoding asked;
    std::optional<Encoding> suggested;
  } cases[] = {
      {"Utf16MarkAsUtf8",
       Str({"\xFF\xFE"
            "a\0",
            4}),
       Encoding::kUtf8, Encoding::kUtf16},
      {"Utf16BigMarkAsUtf8", Str({"\xFE\xFF\0a", 4}), Encoding::kUtf8, Encoding::kUtf16},
      {"CodePageAsUtf8", "a\r\nb\xE4", Encoding::kUtf8, Encoding::kWindows1252},
      {"LittleEndianAsUtf8", Str({"B\0e\0", 4}), Encoding::kUtf8, Encoding::kUtf16LittleEndian},
      {"BigEndianAsUtf8", Str({"\0B\0e", 4}), Encoding::kUtf8, Encoding::kUtf16BigEndian},
      {"Utf32", Str({"\xFF\xFE\0\0B\0\0\0", 8}), Encoding::kUtf8, std::nullopt},
      {"Utf32AsUtf16", Str({"\xFF\xFE\0\0B\0\0\0", 8}), Encoding::kUtf16, std::nullopt},
      {"TextAsUtf16", "Begin Map\n", Encoding::kUtf16BigEndian, Encoding::kAuto},
      {"Utf8MarkAsUtf16", "\xEF\xBB\xBF\xC3\x84\n", Encoding::kUtf16LittleEndian, Encoding::kUtf8},
      {"BigEndianAsLittleEndian", Str({"\0B\0e", 4}), Encoding::kUtf16, Encoding::kUtf16BigEndian},
      {"LittleEndianAsBigEndian", Str({"B\0e\0", 4}), Encoding::kUtf16BigEndian,
       Encoding::kUtf16LittleEndian},
      {"BadSurrogateInUtf16",
       Str({"a\0\x3D\xD8"
            "c\0",
            6}),
       Encoding::kUtf16, std::nullopt},
      {"Utf16MarkAsWindows1252",
       Str({"\xFF\xFE"
            "B\0",
            4}),
       Encoding::kWindows1252, Encoding::kUtf16},
      {"Utf16AsWindows1252", Str({"\0B\0e", 4}), Encoding::kWindows1252, Encoding::kUtf16BigEndian},
      {"AutoTellsItself", Str({"\xFE\xFF\xD8\x3D", 4}), Encoding::kAuto, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(Decode(c.bytes, c.asked).error) << c.name;
    EXPECT_EQ(SuggestedEncoding(c.bytes, c.asked), c.suggested) << c.name;
    if (c.suggested) {
      EXPECT_FALSE(FormMismatch(c.bytes, *c.suggested)) << c.name;
    }
  }
}

// Loading a map checks its UTF-8 only past the plain ASCII that the walk
// finding its lines has seen, and in halves for a large map. The error must
// be the first of the whole text, on the same line, and a map that fails
// leaves no lines behind.
TEST(LoadText, FindsTheFirstUtf8ErrorOfTheWholeText) {
  const std::string_view bad_pieces[] = {
      "\xFF", "\xE4\n", "\xC3", "\xE2\x80", "\xED\xA0\x80", "\xC3\xA4\xFF", "\xF4\x90\x80\x80"};
  const std::string_view good_pieces[] = {
      "a", "Begin Polygon\n", "\n", "\r\n", "\xC3\xA4", "\xE2\x80\xA8", std::string_view("\0", 1)};
  std::mt19937 random(21);
  auto pick = [&](size_t count) { return static_cast<size_t>(random() % count); };
  for (int map = 0; map < 600; ++map) {
    std::string text;
    // ASCII to the edge of a block of 32 bytes, or past it.
    text.append(std::vector<size_t>{0, 1, 31, 32, 33, 63, 64, 65, 100}[pick(9)], 'x');
    for (size_t n = 0, count = pick(60); n < count; ++n) text += good_pieces[pick(std::size(good_pieces))];
    if (map % 4 != 0) text.insert(pick(text.size() + 1), bad_pieces[pick(std::size(bad_pieces))]);
    if (Utf16WithoutMark(text)) continue;  // a map that fails before its UTF-8 is looked at
    const std::optional<Utf8Error> want = FindInvalidUtf8(text);
    for (size_t thread_min_bytes : {SIZE_MAX, size_t{1}}) {
      Tuning tuning;
      tuning.thread_min_bytes = thread_min_bytes;
      Converter converter({}, tuning);
      try {
        converter.LoadText(text);
        EXPECT_FALSE(want) << ::testing::PrintToString(text);
        EXPECT_EQ(converter.lines.size(), SplitLines(text).size());
      } catch (const ConversionError& error) {
        ASSERT_TRUE(want) << ::testing::PrintToString(text);
        EXPECT_EQ(error.line(), LineNumberAt(text, want->offset)) << ::testing::PrintToString(text);
        EXPECT_EQ(error.what(), InvalidUtf8Message(text, want->reason)) << ::testing::PrintToString(text);
        EXPECT_EQ(converter.lines.size(), 0u);
      }
    }
    if (::testing::Test::HasFailure()) return;
  }
}

// A byte that is not ASCII wherever it stands in an ASCII map, in the
// blocks the scan reads thirty-two bytes at a time or in the bytes left
// after them, fails the map at its line: the check of the UTF-8 starts
// where the scan saw the first such byte.
TEST(LoadText, AStrayByteAnywhereInAnAsciiMapFails) {
  for (size_t size : {size_t{31}, size_t{64}, size_t{97}}) {
    std::string ascii;
    while (ascii.size() < size) ascii += "Begin Actor Class=Light\n";
    ascii.resize(size);
    for (size_t at = 0; at < size; ++at) {
      std::string text = ascii;
      text[at] = static_cast<char>(0x80);
      Converter converter;
      try {
        converter.LoadText(text);
        ADD_FAILURE() << "accepted a stray byte at " << at << " of " << size;
      } catch (const ConversionError& error) {
        EXPECT_EQ(error.line(), LineNumberAt(text, at)) << at << " of " << size;
      }
    }
  }
}

TEST(Encode, CharacterWithoutAWindows1252ByteNamesItsLine) {
  struct Case {
    std::string text;
    size_t line;
    std::string reason;
  } cases[] = {
      {"a\nb\r\n\xC4\x80", 3, "character U+0100 cannot be written in windows-1252"},
      // U+0080: byte 0x80 is the euro sign.
      {"\xC2\x80", 1, "character U+0080 cannot be written in windows-1252"},
      {"a\r\xF0\x9F\x98\x80", 2, "character U+1F600 cannot be written in windows-1252"},
  };
  for (const Case& c : cases) {
    Encoded encoded = Encode(c.text, kWindows);
    ASSERT_TRUE(encoded.error) << ::testing::PrintToString(c.text);
    EXPECT_EQ(encoded.error->line, c.line) << ::testing::PrintToString(c.text);
    EXPECT_EQ(encoded.error->reason, c.reason);
  }
  Encoded bad = Encode("ok\n\xFF", kLittle);
  ASSERT_TRUE(bad.error);
  EXPECT_EQ(bad.error->line, 2u);
}

// A plain decoder, one unit at a time, for checking the fast one.
std::optional<std::string> SlowUtf16ToUtf8(const std::vector<uint16_t>& units) {
  std::string text;
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t c = units[i];
    if (c >= 0xDC00 && c <= 0xDFFF) return std::nullopt;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 == units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return std::nullopt;
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    }
    AppendUtf8(text, c);
  }
  return text;
}

std::string Utf16Bytes(const std::vector<uint16_t>& units, bool big_endian) {
  std::string bytes;
  for (uint16_t unit : units) {
    char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += big_endian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

struct Decoding {
  std::string text;
  std::optional<EncodingError> error;
};

Decoding DecodeBy(std::string_view bytes, const TextForm& form, ScanPath path) {
  Decoding decoding;
  auto allocate = [&](size_t size) {
    decoding.text.resize(size);
    return decoding.text.data();
  };
  decoding.error = DecodeTo(bytes, form, allocate, path);
  return decoding;
}

// Decoded in either byte order, `units` give by every path what the plain
// path gives, error and all, and that is what SlowUtf16ToUtf8 makes of
// them; valid text encodes back to the same bytes by every path.
::testing::AssertionResult AgreeOnEveryPath(const std::vector<uint16_t>& units,
                                            const std::vector<testing::PathCase>& paths) {
  const std::optional<std::string> want = SlowUtf16ToUtf8(units);
  for (bool big_endian : {false, true}) {
    const std::string bytes = Utf16Bytes(units, big_endian);
    const TextForm form{FormEncoding::kUtf16, big_endian, false};
    const Decoding plain = DecodeBy(bytes, form, ScanPath::kPlain);
    const std::string shown = ::testing::PrintToString(bytes);
    if (plain.error.has_value() == want.has_value() || (want && plain.text != *want)) {
      return ::testing::AssertionFailure() << "the plain path decodes " << shown << " wrongly";
    }
    for (const testing::PathCase& p : paths) {
      const Decoding got = DecodeBy(bytes, form, p.path);
      if (got.text != plain.text || got.error.has_value() != plain.error.has_value() ||
          (got.error && (got.error->line != plain.error->line || got.error->reason != plain.error->reason))) {
        return ::testing::AssertionFailure() << "the " << p.name << " path decodes " << shown << " otherwise";
      }
      if (want && Encode(*want, form, p.path).bytes != bytes) {
        return ::testing::AssertionFailure() << "the " << p.name << " path does not encode back " << shown;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The vector loops read sixteen bytes (eight units) at a time and leave the
// rest to the plain ones, which read eight bytes or four units: ASCII
// around one other unit, a surrogate pair or a lone surrogate at every
// offset of up to three such chunks meets every lane and every hand-over.
TEST(Utf16, EveryPathAgreesWhereverANonAsciiUnitStands) {
  const std::vector<testing::PathCase> paths = testing::AvailablePaths();
  const std::vector<uint16_t> kSpecials[] = {
      {0x80},           {0xC4},   {0x7FF},  {0x800},       {0x2028},         {0xFFFF},
      {0xD83D, 0xDE00}, {0xDBFF}, {0xDC00}, {0xD800, 'a'}, {0x0100, 0xDFFF}, {'\r', '\n', 0x7F},
  };
  for (size_t length = 0; length <= 48; ++length) {
    for (size_t at = 0; at <= length; ++at) {
      for (const std::vector<uint16_t>& special : kSpecials) {
        std::vector<uint16_t> units(length, 'a');
        units.insert(units.begin() + static_cast<std::ptrdiff_t>(at), special.begin(), special.end());
        ASSERT_TRUE(AgreeOnEveryPath(units, paths));
      }
    }
  }
}

// Random runs of ASCII of every length next to other units and surrogates.
TEST(Utf16, EveryPathAgreesOnRandomUnits) {
  const std::vector<testing::PathCase> paths = testing::AvailablePaths();
  std::mt19937 random(15);
  const uint16_t kPicks[] = {'a',    '\n',   '\r',   0x7F,   0x80,   0xC4,   0x7FF,  0x800,  0x2028,
                             0xD7FF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFEFF, 0xFFFF, 0x0100};
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint16_t> units;
    // Up to 64 units, from mostly other units to long runs of ASCII.
    size_t length = random() % 65;
    unsigned ascii_odds = 1 + round % 16;
    for (size_t k = 0; k < length; ++k) {
      units.push_back(random() % ascii_odds == 0 ? kPicks[random() % std::size(kPicks)]
                                                 : 'a' + random() % 26);
    }
    ASSERT_TRUE(AgreeOnEveryPath(units, paths));
  }
}

}  // namespace
}  // namespace t3d
