// Maps in the encodings level editors save, converted through the library
// and written back in the same form.

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "converter/encoding.h"
#include "scratch_dir.h"
#include "t3dconv/t3dconv.h"

namespace {

using t3dconv::Encoding;

// Characters from all over Windows-1252: the euro sign (0x80), the C1
// control U+0081 (0x81, undefined in the code page), the en dash (0x96),
// Y with diaeresis (0x9F), and letters from 0xC4 to 0xFF. Lines end in
// CR LF, as the editors write them.
const std::string kMap =
    "Begin Map\r\n"
    "Begin Actor Class=LevelInfo Name=LevelInfo0\r\n"
    "    Title=\"Zitadelle \xC3\x84 \xE2\x80\x93 \xE2\x82\xAC"
    "5\"\r\n"
    "    Author=\"J\xC3\xBCrgen Wei\xC3\x9F \xC5\xB8\xC3\xBF\xC2\x81\"\r\n"
    "End Actor\r\n"
    "Begin Actor Class=BoxyLamp Name=BoxyLamp0\r\n"
    "    Rotation=(Pitch=0,Yaw=16384,Roll=0)\r\n"
    "End Actor\r\n"
    "Begin Actor Class=RainCyd Name=RainCyd0\r\n"
    "End Actor\r\n"
    "End Map\r\n";

// Plain encoders for the test maps, independent of the converter's.
std::u32string CodePoints(std::string_view utf8) {
  std::u32string points;
  for (size_t i = 0; i < utf8.size();) {
    auto lead = static_cast<unsigned char>(utf8[i]);
    size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    points.push_back(c);
    i += length;
  }
  return points;
}

std::string Utf16(std::string_view utf8, bool big_endian, bool mark) {
  std::string bytes;
  auto put = [&](char32_t unit) {
    char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += big_endian ? std::string{high, low} : std::string{low, high};
  };
  if (mark) put(0xFEFF);
  for (char32_t c : CodePoints(utf8)) {
    if (c >= 0x10000) {
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put(c);
    }
  }
  return bytes;
}

// Enough of Windows-1252 for kMap.
std::string Windows1252(std::string_view utf8) {
  std::string bytes;
  for (char32_t c : CodePoints(utf8)) {
    if (c == 0x20AC) c = 0x80;
    if (c == 0x2013) c = 0x96;
    if (c == 0x0178) c = 0x9F;
    EXPECT_LT(c, 0x100u);
    bytes.push_back(static_cast<char>(c));
  }
  return bytes;
}

struct EncodedCase {
  const char* name;
  Encoding encoding;                                   // as requested
  std::string form;                                    // as chosen, in the words of the Info line
  std::function<std::string(std::string_view)> write;  // UTF-8 -> bytes of that form
};

std::vector<EncodedCase> EncodedCases() {
  auto utf16 = [](bool big_endian, bool mark) {
    return [=](std::string_view text) { return Utf16(text, big_endian, mark); };
  };
  auto utf8_mark = [](std::string_view text) { return "\xEF\xBB\xBF" + std::string(text); };
  auto utf8 = [](std::string_view text) { return std::string(text); };
  const std::string little_mark = "utf-16 little-endian with byte-order mark";
  const std::string big_mark = "utf-16 big-endian with byte-order mark";
  return {
      {"Utf16LittleMark", Encoding::kUtf16, little_mark, utf16(false, true)},
      {"Utf16LittleMarkAuto", Encoding::kAuto, little_mark, utf16(false, true)},
      {"Utf16Little", Encoding::kUtf16, "utf-16 little-endian", utf16(false, false)},
      {"Utf16LittleAuto", Encoding::kAuto, "utf-16 little-endian", utf16(false, false)},
      {"Utf16BigMark", Encoding::kUtf16, big_mark, utf16(true, true)},
      {"Utf16BigMarkAuto", Encoding::kAuto, big_mark, utf16(true, true)},
      {"Utf16BigAuto", Encoding::kAuto, "utf-16 big-endian", utf16(true, false)},
      {"Windows1252", Encoding::kWindows1252, "windows-1252", Windows1252},
      {"Windows1252Auto", Encoding::kAuto, "windows-1252", Windows1252},
      {"Utf8Mark", Encoding::kUtf8, "utf-8 with byte-order mark", utf8_mark},
      {"Utf8MarkAuto", Encoding::kAuto, "utf-8 with byte-order mark", utf8_mark},
      {"Utf8Auto", Encoding::kAuto, "utf-8", utf8},
  };
}

// The messages sent while `run` runs with options whose messages go there.
template <typename Options>
std::vector<std::string> Messages(Options& options, const std::function<void()>& run) {
  std::vector<std::string> messages;
  options.messages = [&](std::string_view m) { messages.emplace_back(m); };
  run();
  options.messages = {};
  return messages;
}

// Options that read a map in `encoding`.
t3dconv::MapOptions In(t3dconv::Encoding encoding) {
  t3dconv::MapOptions options;
  options.encoding = encoding;
  return options;
}

// One set of options takes an encoding, renames and a summary together, in
// memory as for files.
TEST(EncodedMaps, EncodingRenamesAndSummaryTogether) {
  const std::string map = "Begin Actor Class=ModStart Name=ModStart0\r\nEnd Actor\r\n";
  t3dconv::MapOptions options = In(t3dconv::Encoding::kUtf16);
  options.summarize = true;
  ASSERT_TRUE(options.renames.Add("mod.txt", "ModStart=PlayerStart\n").ok());
  const std::string want = "Begin Actor Class=PlayerStart Name=ModStart0\nEnd Actor\n";

  t3dconv::Result encoded = t3dconv::ConvertMap(Utf16(map, false, true), options);
  ASSERT_TRUE(encoded.ok()) << encoded.error;
  EXPECT_EQ(encoded.output, Utf16(want, false, true));
  EXPECT_EQ(encoded.summary.ActorsConverted(), 1u);

  // The same bytes in pieces to a sink of the caller's.
  std::string pieces;
  t3dconv::Result sunk = t3dconv::ConvertMap(Utf16(map, false, true), options, [&](std::string_view bytes) {
    pieces.append(bytes);
    return true;
  });
  ASSERT_TRUE(sunk.ok()) << sunk.error;
  EXPECT_EQ(sunk.output, "");
  EXPECT_EQ(pieces, Utf16(want, false, true));
  EXPECT_EQ(sunk.summary.ActorsConverted(), 1u);
}

// Each map converts to exactly what its UTF-8 form converts to, and is
// written back in the form it came in.
TEST(EncodedMaps, ConvertAndWriteBackTheSameForm) {
  t3dconv::MapOptions utf8;
  t3dconv::Result plain;
  const std::vector<std::string> plain_messages =
      Messages(utf8, [&] { plain = t3dconv::ConvertMap(kMap, utf8); });
  ASSERT_TRUE(plain.ok());
  const std::string converted = plain.output;
  for (const EncodedCase& c : EncodedCases()) {
    SCOPED_TRACE(c.name);
    t3dconv::Result result;
    t3dconv::MapOptions options = In(c.encoding);
    const std::string bytes = c.write(kMap);
    std::vector<std::string> messages =
        Messages(options, [&] { result = t3dconv::ConvertMap(bytes, options); });
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.encodingName, c.form);
    // The encoding chosen, never auto: the one the form's name begins with.
    EXPECT_EQ(result.encoding, t3dconv::ParseEncoding(c.form.substr(0, c.form.find(' '))));
    EXPECT_EQ(result.output, c.write(converted));
    t3d::Decoded decoded = t3d::Decode(result.output, t3d::Encoding::kAuto);
    EXPECT_EQ(t3d::DescribeForm(decoded.form), c.form);
    const std::string utf8_mark =
        decoded.form.encoding == t3d::FormEncoding::kUtf8 && decoded.form.byte_order_mark ? "\xEF\xBB\xBF"
                                                                                          : "";
    EXPECT_EQ(decoded.text, utf8_mark + converted);
    // Only auto says which encoding it chose; otherwise the messages are
    // those of the UTF-8 map.
    if (c.encoding == Encoding::kAuto) {
      ASSERT_FALSE(messages.empty());
      EXPECT_EQ(messages.front(), "Info: Encoding " + c.form);
      messages.erase(messages.begin());
    }
    EXPECT_EQ(messages, plain_messages);
  }
}

std::string Raw(std::string_view bytes) { return std::string(bytes); }

// Bad input of every kind ends the conversion naming its line, counted in
// the decoded text.
TEST(EncodedMaps, BadInputFailsWithItsLine) {
  struct Case {
    const char* name;
    std::string bytes;
    Encoding encoding;
    size_t line;
    std::string error;  // the whole message
    t3dconv::ErrorKind kind;
    std::optional<Encoding> suggested;
  } cases[] = {
      {"UnpairedSurrogate", Utf16("Begin Map\r\n\r\nTitle=\"", false, true) + Raw({"\x3D\xD8\"\0", 4}),
       Encoding::kAuto, 3,
       "not valid UTF-16 little-endian: unit 0xD83D, a high surrogate, is followed by 0x0022, which is not a "
       "low surrogate",
       t3dconv::ErrorKind::kInvalidEncoding, std::nullopt},
      {"OddByteCount", Utf16("Begin Map\nEnd Map\n", true, false) + "x", Encoding::kAuto, 3,
       "not valid UTF-16 big-endian: the file has an odd number of bytes, and its last byte 0x78 is half a "
       "unit",
       t3dconv::ErrorKind::kInvalidEncoding, std::nullopt},
      {"Utf16MarkReadAsUtf8", Utf16("Begin Map\r\n", false, true), Encoding::kUtf8, 1,
       "not valid UTF-8: byte 0xFF never occurs in UTF-8. The map begins with a UTF-16 byte-order mark",
       t3dconv::ErrorKind::kInvalidEncoding, Encoding::kUtf16},
      {"Utf16WithoutMarkReadAsUtf8", Utf16("Begin Map\r\n", false, false), Encoding::kUtf8, 1,
       "the map looks like UTF-16 little-endian without a byte-order mark (a character, then a NUL byte), "
       "not UTF-8",
       t3dconv::ErrorKind::kInvalidEncoding, Encoding::kUtf16LittleEndian},
      {"Utf16BigWithoutMarkReadAsUtf8", Utf16("Begin Map\r\n", true, false), Encoding::kUtf8, 1,
       "the map looks like UTF-16 big-endian without a byte-order mark (a NUL byte, then a character), not "
       "UTF-8",
       t3dconv::ErrorKind::kInvalidEncoding, Encoding::kUtf16BigEndian},
      {"Windows1252ReadAsUtf8", Windows1252(kMap), Encoding::kUtf8, 3,
       "not valid UTF-8: byte 0xC4 is followed by 0x20, which does not continue a character. Maps saved by "
       "older editors are often in a Windows code page",
       t3dconv::ErrorKind::kInvalidEncoding, Encoding::kWindows1252},
      {"Utf8ReadAsUtf16", kMap, Encoding::kUtf16, 1,
       "the map does not look like UTF-16: it begins with two ASCII characters, which UTF-16 writes with a "
       "NUL byte each",
       t3dconv::ErrorKind::kInvalidEncoding, Encoding::kAuto},
      {"BadNumberInUtf16", Utf16("Begin Map\r\nx\xE2\x80\xA8y\r\nBegin Polygon Flags=1-2\r\n", false, true),
       Encoding::kUtf16, 4, "\"1-2\" is not a whole number", t3dconv::ErrorKind::kInvalidNumber,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t3dconv::Result result = t3dconv::ConvertMap(c.bytes, In(c.encoding));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.errorLine, c.line);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.errorKind, c.kind);
    EXPECT_EQ(result.suggestedEncoding, c.suggested);
    EXPECT_EQ(result.output, "");
    // Read in the suggested encoding, the map converts.
    if (c.suggested) {
      EXPECT_TRUE(t3dconv::ConvertMap(c.bytes, In(*c.suggested)).ok());
    }
  }
}

// A map saved by an editor as UTF-16 little-endian with a byte-order mark
// and CR LF line ends. Once the command takes --encoding, the same files
// serve a golden test through the binary with --encoding=auto.
class EncodedGolden : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string golden = std::string(T3DCONV_SOURCE_DIR) + "/tests/golden/encoded/";
    dir_.Write("zitadelle.t3d", Read(golden + "zitadelle.t3d"));
    expected_ = Read(golden + "zitadelle.expected");
    console_ = Read(golden + "zitadelle.console");
    path_ = dir_ / "zitadelle.t3d";
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The console lines, with the path as it stands in the console file.
  std::vector<std::string> Console(std::vector<std::string> messages) const {
    for (std::string& message : messages) {
      if (message == "Info: Processing file " + path_) message = "Info: Processing file zitadelle.t3d";
    }
    return messages;
  }
  std::vector<std::string> ExpectedConsole(bool with_encoding) const {
    std::vector<std::string> lines;
    std::stringstream text(console_);
    for (std::string line; std::getline(text, line);) {
      if (with_encoding || line.rfind("Info: Encoding ", 0) != 0) lines.push_back(line);
    }
    return lines;
  }

  static t3dconv::FileOptions Options(Encoding encoding) {
    t3dconv::FileOptions options;
    options.encoding = encoding;
    return options;
  }

  t3d::testing::ScratchDir dir_;
  std::string path_, expected_, console_;
};

TEST_F(EncodedGolden, AutoWritesUtf16BackAndSaysSo) {
  t3dconv::Result result;
  t3dconv::FileOptions options = Options(Encoding::kAuto);
  auto messages = Messages(options, [&] { result = t3dconv::ConvertFile(path_, options); });
  ASSERT_EQ(result.outcome(), t3dconv::Outcome::kConverted) << result.error;
  EXPECT_EQ(Console(messages), ExpectedConsole(true));
  EXPECT_EQ(dir_.Read("zitadelle-Unreal.t3d"), expected_);
}

TEST_F(EncodedGolden, ExplicitUtf16PrintsWhatUtf8Would) {
  t3dconv::FileOptions options = Options(Encoding::kUtf16);
  auto messages = Messages(options, [&] { t3dconv::ConvertFile(path_, options); });
  EXPECT_EQ(Console(messages), ExpectedConsole(false));
  EXPECT_EQ(dir_.Read("zitadelle-Unreal.t3d"), expected_);
}

TEST_F(EncodedGolden, DefaultEncodingRefusesItAtLineOne) {
  t3dconv::Result result;
  t3dconv::FileOptions options;
  auto messages = Messages(options, [&] { result = t3dconv::ConvertFile(path_, options); });
  EXPECT_EQ(result.outcome(), t3dconv::Outcome::kFailed);
  EXPECT_EQ(result.errorLine, 1u);
  EXPECT_TRUE(result.error.ends_with("The map begins with a UTF-16 byte-order mark")) << result.error;
  EXPECT_EQ(result.suggestedEncoding, Encoding::kUtf16);
  EXPECT_EQ(Console(messages), std::vector<std::string>{"Info: Processing file zitadelle.t3d"});
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"zitadelle.t3d"});
}

}  // namespace
