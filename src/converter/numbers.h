// Number conversions for property values read from a map, and numbers
// written into the converted map or into messages.
//
// Values are parsed strictly: a text that is not, as a whole, a number of
// the required kind is rejected, and the caller turns that into a fatal
// error naming the offending line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace t3d {

// An ASCII digit, 0 to 9: the digits of the numbers here and the \d of the
// patterns.
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An optional single '+' or '-', then one or more ASCII digits, nothing else,
// within the range of a 32-bit signed integer.
std::optional<int32_t> ParseInt32(std::string_view text);

// Digits and at most one '.', with at least one digit (".5" and "5." are
// fine), then optionally an exponent: 'e' or 'E', an optional sign and one
// or more digits ("5.64503e-05", "1E5"). Parsed in double precision and
// narrowed to the nearest float; a value beyond the float range is
// rejected, one too small for it is zero.
std::optional<float> ParseFloat(std::string_view text);

// Why ParseInt32 / ParseFloat rejected a text, for error messages.
std::string DescribeBadInt32(std::string_view text);
std::string DescribeBadFloat(std::string_view text);

// Plain decimal, '-' for negatives, no leading zeros.
std::string FormatInt(int64_t value);

// Upper-case hexadecimal, zero-padded to `min_digits` digits and longer
// when the value needs it, without prefix: FormatHex(0xE9, 2) is "E9",
// FormatHex(0x1F600, 4) is "1F600". Messages put it after "0x" (a byte, a
// UTF-16 unit) or "U+" (a character).
std::string FormatHex(uint32_t value, int min_digits);

// The short float form: the float widened to double and written like
// printf("%g"), six significant digits with trailing zeros dropped
// (0.5, 1, 0.333333, 7e-05, 1.4e+06).
std::string FormatShortFloat(float value);
// What ParseFloat reads back from FormatShortFloat(value), for a finite
// value, without the text: the value as the next reader of a written
// scale sees it.
float ShortFloatReadBack(float value);

}  // namespace t3d
