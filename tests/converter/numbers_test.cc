/*
 * Checks the conversions between numbers and text, in part by tables of cases and in part against
 * the C library's printf as a reference. The parsers answer with an empty optional on bad input,
 * and the Describe functions turn the same bad text into a message. Writing and reading meet in
 * the read-back test, where the text of FormatShortFloat goes through ParseFloat and must match
 * ShortFloatReadBack. The random tests use fixed seeds, so a failing value comes up again on the
 * next run.
 */
#include "converter/numbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace t3d {
namespace {

// Malformed and out-of-range text both give nullopt, so 0 stays an ordinary result. The range is
// lopsided: -2147483648 is read, while 2147483648 is refused.
TEST(ParseInt32, AcceptsExactlyOptionalSignAndDigitsWithin32Bits) {
  struct Case {
    const char* text;
    std::optional<int32_t> want;
  } cases[] = {
      {"0", 0},
      {"16384", 16384},
      {"+7", 7},
      {"-8192", -8192},
      {"00012", 12},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"5-", std::nullopt},
      {"1-2", std::nullopt},
      {"--1", std::nullopt},
      {"+-1", std::nullopt},
      {" 1", std::nullopt},
      {"1.0", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseInt32(c.text), c.want) << "\"" << c.text << "\"";
  }
}

TEST(ParseFloat, AcceptsDigitsWithAtMostOnePointAndAnExponent) {
  // The table keeps only the pointer from c_str(), so this string must outlive it. Its 400 nines
  // exceed even a double, whereas 1e39 fits a double and fails only as a float.
  static const std::string kHuge(400, '9');
  struct Case {
    const char* text;
    std::optional<float> want;
  } cases[] = {
      {"1.5", 1.5f},
      {"1.500000", 1.5f},
      {".5", 0.5f},
      {"5.", 5.0f},
      {"007", 7.0f},
      {"0.000100", 0.0001f},
      {"", std::nullopt},
      {".", std::nullopt},
      {"1..2", std::nullopt},
      {"1.2.3", std::nullopt},
      {"..", std::nullopt},
      {"-1", std::nullopt},
      {"1e5", 100000.0f},
      {"5.64503e-05", 5.64503e-05f},
      {"1E+2", 100.0f},
      {"2.5e-1", 0.25f},
      {".5e1", 5.0f},
      {"5.e1", 50.0f},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"1e5e5", std::nullopt},
      {"1e5.5", std::nullopt},
      {"e5", std::nullopt},
      {".e5", std::nullopt},
      // Beyond the float range is not a usable scale.
      {"400000000000000000000000000000000000000", std::nullopt},
      {kHuge.c_str(), std::nullopt},
      {"1e39", std::nullopt},
      {"0.0001e400", std::nullopt},
      {"1e99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseFloat(c.text), c.want) << "\"" << c.text << "\"";
  }
}

TEST(ParseFloat, NarrowsFromDoubleAndKeepsTinyValuesAsZero) {
  // Parsed in double, then rounded to the nearest float.
  EXPECT_EQ(ParseFloat("0.1"), static_cast<float>(0.1));
  EXPECT_EQ(ParseFloat("0." + std::string(400, '0') + "1"), 0.0f);
  // The largest finite float written out in full must still be accepted.
  EXPECT_EQ(ParseFloat("340282346638528859811704183484516925440"), 3.4028234663852886e38f);
  // Also beyond the double range, however the exponent and the digits share
  // the smallness.
  EXPECT_EQ(ParseFloat("1e-50"), 0.0f);
  // This is 1e-397: digits above one do not rescue an exponent that small.
  EXPECT_EQ(ParseFloat("1000e-400"), 0.0f);
  // The exponent itself is too big for a 64-bit integer, yet the result is zero and not a failure.
  EXPECT_EQ(ParseFloat("0.0001e-99999999999999999999"), 0.0f);
  // Zero digits stay zero, so a huge exponent alone must not count as overflow.
  EXPECT_EQ(ParseFloat("0.000e999"), 0.0f);
}

// Plain notation holds for decimal exponents from -4 to 5: 0.0001 and 123456 stay plain, while
// 7e-05 and 1.23457e+06 switch.
TEST(FormatShortFloat, WritesSixSignificantDigitsLikePrintfG) {
  struct Case {
    float value;
    const char* want;
  } cases[] = {
      {0.5f, "0.5"},
      {1.0f, "1"},
      {1.0f / 3.0f, "0.333333"},
      {0.7f, "0.7"},
      {0.75f, "0.75"},
      {0.0f, "0"},
      {7e-05f, "7e-05"},
      {1400000.0f, "1.4e+06"},
      {123456.0f, "123456"},
      {1234567.0f, "1.23457e+06"},
      {0.0001f, "0.0001"},
      {0.405f, "0.405"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatShortFloat(c.value), c.want) << c.value;
  }
}

// Against printf's "%g" itself, on floats of every kind: denormals, ties
// at the sixth digit, the largest, infinity, and random bit patterns.
TEST(FormatShortFloat, AgreesWithPrintfOnAnyFloat) {
  std::vector<uint32_t> patterns = {0x00000001, 0x00000002, 0x007FFFFF, 0x00800000, 0x7F7FFFFF,
                                    0x7F800000, 0x3F800000, 0x3EFFFFFF, 0x80000000, 0xFF7FFFFF};
  std::mt19937 random(3);
  for (int n = 0; n < 200000; ++n) patterns.push_back(static_cast<uint32_t>(random()));
  // Only 1234565 is held exactly and is a true tie; 1.234565f and 0.1234565f lie slightly off
  // theirs, so the exact binary value decides the rounding.
  for (float tie : {1.234565f, 0.1234565f, 2.5e-6f, 1234565.0f})
    patterns.push_back(std::bit_cast<uint32_t>(tie));
  for (uint32_t bits : patterns) {
    const auto value = std::bit_cast<float>(bits);
    // C lets the spelling of NaN vary between libraries; infinity passes this check and is
    // compared.
    if (std::isnan(value)) continue;
    char want[64];
    std::snprintf(want, sizeof want, "%g", static_cast<double>(value));
    ASSERT_EQ(FormatShortFloat(value), want) << std::hex << bits;
  }
}

// Reading a written scale back without its text gives what ParseFloat
// reads from the text.
TEST(ShortFloatReadBack, AgreesWithParsingTheWrittenValue) {
  std::mt19937 random(4);
  for (int n = 0; n < 200000; ++n) {
    // Clearing the sign bit is needed because ParseFloat refuses a leading minus.
    const auto value = std::bit_cast<float>(static_cast<uint32_t>(random()) & 0x7FFFFFFF);
    if (!std::isfinite(value)) continue;
    const std::optional<float> parsed = ParseFloat(FormatShortFloat(value));
    // Six digits cannot push a finite value out of range: the largest float is written as
    // 3.40282e+38, just below itself.
    ASSERT_TRUE(parsed.has_value()) << value;
    // Comparing bits also tells 0 from -0, which == would not.
    ASSERT_EQ(std::bit_cast<uint32_t>(ShortFloatReadBack(value)), std::bit_cast<uint32_t>(*parsed)) << value;
  }
}

// Against printf's "%0*X", which pads the same way and widens past the
// minimum as the value needs.
TEST(FormatHex, UpperCaseZeroPaddedAndWidenedLikePrintf) {
  const struct {
    uint32_t value;
    int min_digits;
  } cases[] = {
      {0, 2},      {0x7, 2},     {0xE9, 2},    {0xFF, 2},     {0x41, 4},       {0xD83D, 4},
      {0xFFFF, 4}, {0x10000, 4}, {0x1F600, 4}, {0x10FFFF, 4}, {0xFFFFFFFF, 2}, {0xABC, 1},
  };
  for (const auto& c : cases) {
    char want[16];
    // The width is a minimum only: 0x7 with 2 gives "07", 0x1F600 with 4 gives "1F600".
    std::snprintf(want, sizeof want, "%0*X", c.min_digits, static_cast<unsigned>(c.value));
    EXPECT_EQ(FormatHex(c.value, c.min_digits), want) << c.value;
  }
}

TEST(DescribeBadNumber, SaysWhatIsWrong) {
  EXPECT_EQ(DescribeBadInt32("2147483648"), "\"2147483648\" is outside the range of a 32-bit integer");
  EXPECT_EQ(DescribeBadInt32("1-"), "\"1-\" is not a whole number");
  EXPECT_EQ(DescribeBadFloat("1..2"), "\"1..2\" is not a decimal number");
  EXPECT_EQ(DescribeBadFloat("1e39"), "\"1e39\" is too large for a decimal number");
  // Long text is quoted by its first 40 characters, followed by its full length.
  EXPECT_EQ(DescribeBadFloat(std::string(50, '9')),
            "\"" + std::string(40, '9') + "...\" (50 characters) is too large for a decimal number");
}

}  // namespace
}  // namespace t3d
