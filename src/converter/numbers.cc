#include "converter/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <version>

#ifndef __cpp_lib_to_chars
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#endif

namespace t3d {

namespace {

// Why a text is not a number of the required kind.
enum class Problem {
  kNone,
  kNotANumber,  // characters the kind does not allow, or none at all
  kOutOfRange,  // well formed, but beyond the range of the kind
};

template <typename T>
struct Parsed {
  T value{};
  Problem problem = Problem::kNone;
};

// Reads the double that the whole of `text`, a well-formed decimal number,
// stands for: std::errc::result_out_of_range when it lies beyond the range
// of a double. A C++ library without floating-point from_chars (the libc++
// of the WebAssembly build) reads it with strtod, which rounds the same
// way: to the nearest double.
std::errc ReadDouble(std::string_view text, double& value) {
#ifdef __cpp_lib_to_chars
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc() && end != text.data() + text.size()) return std::errc::invalid_argument;
  return error;
#else
  const std::string terminated(text);
  char* end = nullptr;
  errno = 0;
  const double read = std::strtod(terminated.c_str(), &end);
  if (end != terminated.c_str() + terminated.size()) return std::errc::invalid_argument;
  if (errno == ERANGE) return std::errc::result_out_of_range;
  value = read;
  return std::errc();
#endif
}

Parsed<int32_t> ParseInt32Checked(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return {0, Problem::kNotANumber};
  for (char c : text) {
    if (!IsDigit(c)) return {0, Problem::kNotANumber};
  }
  // Accumulate as a negative number so that -2147483648 fits.
  int64_t value = 0;
  for (char c : text) {
    value = value * 10 - (c - '0');
    if (value < int64_t{std::numeric_limits<int32_t>::min()}) return {0, Problem::kOutOfRange};
  }
  if (!negative) {
    value = -value;
    if (value > std::numeric_limits<int32_t>::max()) return {0, Problem::kOutOfRange};
  }
  return {static_cast<int32_t>(value), Problem::kNone};
}

// Where the digits of a mantissa put its first significant digit: n for a
// digit worth 10^n; 0 for a mantissa of zeros.
int64_t LeadingPower(std::string_view mantissa) {
  const size_t point = std::min(mantissa.find('.'), mantissa.size());
  const size_t first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos) return 0;
  if (first < point) return static_cast<int64_t>(point - first) - 1;
  return -static_cast<int64_t>(first - point);
}

// The value of an exponent's digits with its sign, held within +-10^15:
// beyond that no mantissa a map can hold brings the value back into range.
int64_t ExponentValue(std::string_view exponent) {
  constexpr int64_t kCap = 1'000'000'000'000'000;
  bool negative = false;
  if (exponent.front() == '+' || exponent.front() == '-') {
    negative = exponent.front() == '-';
    exponent.remove_prefix(1);
  }
  int64_t value = 0;
  for (char c : exponent) value = std::min(kCap, value * 10 + (c - '0'));
  return negative ? -value : value;
}

// An exponent's text after its e: an optional sign, then one or more
// digits and nothing else.
bool IsExponent(std::string_view text) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

Parsed<float> ParseFloatChecked(std::string_view text) {
  const size_t e = std::min(text.find_first_of("eE"), text.size());
  const std::string_view mantissa = text.substr(0, e);
  const std::string_view exponent = e < text.size() ? text.substr(e + 1) : std::string_view();
  size_t digits = 0, points = 0;
  for (char c : mantissa) {
    if (IsDigit(c)) {
      ++digits;
    } else if (c == '.') {
      ++points;
    } else {
      return {0, Problem::kNotANumber};
    }
  }
  if (digits == 0 || points > 1) return {0, Problem::kNotANumber};
  if (e < text.size() && !IsExponent(exponent)) return {0, Problem::kNotANumber};
  double wide = 0;
  const std::errc error = ReadDouble(text, wide);
  if (error == std::errc::result_out_of_range) {
    // Beyond the double range: huge when the first significant digit,
    // moved by the exponent, stands left of the point; otherwise a tiny
    // fraction whose nearest float is zero.
    const int64_t power = LeadingPower(mantissa) + (exponent.empty() ? 0 : ExponentValue(exponent));
    if (power > 0) return {0, Problem::kOutOfRange};
    return {0.0f, Problem::kNone};
  }
  // A well-formed text always parses whole; anything else would be a fault
  // of the parser, not of the map's text.
  if (error != std::errc()) return {0, Problem::kOutOfRange};
  // Narrowing rounds to nearest, so values a little above the largest float
  // still round down to it; from the halfway point up they overflow.
  float narrow = static_cast<float>(wide);
  if (std::isinf(narrow)) return {0, Problem::kOutOfRange};
  return {narrow, Problem::kNone};
}

template <typename T>
std::optional<T> ValueOf(const Parsed<T>& parsed) {
  if (parsed.problem != Problem::kNone) return std::nullopt;
  return parsed.value;
}

// Quotes a value for a message, shortening runs too long to read.
std::string Quote(std::string_view text) {
  constexpr size_t kShown = 40;
  std::string quoted = "\"";
  if (text.size() <= kShown) {
    quoted.append(text).append("\"");
  } else {
    quoted.append(text.substr(0, kShown)).append("...\" (").append(std::to_string(text.size()));
    quoted.append(" characters)");
  }
  return quoted;
}

}  // namespace

std::optional<int32_t> ParseInt32(std::string_view text) { return ValueOf(ParseInt32Checked(text)); }

std::optional<float> ParseFloat(std::string_view text) { return ValueOf(ParseFloatChecked(text)); }

std::string DescribeBadInt32(std::string_view text) {
  if (ParseInt32Checked(text).problem == Problem::kNotANumber) return Quote(text) + " is not a whole number";
  return Quote(text) + " is outside the range of a 32-bit integer";
}

std::string DescribeBadFloat(std::string_view text) {
  if (ParseFloatChecked(text).problem == Problem::kNotANumber)
    return Quote(text) + " is not a decimal number";
  return Quote(text) + " is too large for a decimal number";
}

std::string FormatInt(int64_t value) { return std::to_string(value); }

std::string FormatHex(uint32_t value, int min_digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (; value != 0 || min_digits > 0; value >>= 4, --min_digits) text.push_back(kDigits[value & 0xF]);
  return std::string(text.rbegin(), text.rend());
}

namespace {

// Writes `value` into `buffer` as printf's "%g" does (six significant
// digits, an exponent of at least two digits), which to_chars matches for
// every float but NaN, several times faster; gives the end. (Without
// floating-point to_chars, in the libc++ of the WebAssembly build, it is
// "%g" itself.)
char* WriteShortFloat(float value, char (&buffer)[32]) {
#ifdef __cpp_lib_to_chars
  return std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6).ptr;
#else
  return buffer + std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
#endif
}

}  // namespace

std::string FormatShortFloat(float value) {
  char buffer[32];
  return std::string(buffer, WriteShortFloat(value, buffer));
}

float ShortFloatReadBack(float value) {
  // The text is well formed and within the range of a double, so ParseFloat
  // reads it as a double and narrows it, as here.
  char buffer[32];
  const char* end = WriteShortFloat(value, buffer);
  double wide = 0;
  ReadDouble(std::string_view(buffer, static_cast<size_t>(end - buffer)), wide);
  return static_cast<float>(wide);
}

}  // namespace t3d
