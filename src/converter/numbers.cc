#include "converter/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace t3d {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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

std::optional<int32_t> ParseInt32(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // Accumulate as a negative number so that -2147483648 fits.
  int64_t value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 - (c - '0');
    if (value < int64_t{std::numeric_limits<int32_t>::min()}) return std::nullopt;
  }
  if (!negative) {
    value = -value;
    if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
  }
  return static_cast<int32_t>(value);
}

std::optional<float> ParseFloat(std::string_view text) {
  size_t digits = 0, points = 0;
  for (char c : text) {
    if (IsDigit(c)) {
      ++digits;
    } else if (c == '.') {
      ++points;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0 || points > 1) return std::nullopt;
  double wide = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), wide);
  if (end != text.data() + text.size()) return std::nullopt;
  if (error == std::errc::result_out_of_range) {
    // Beyond the double range: huge when the integer part is not zero,
    // otherwise a tiny fraction whose nearest float is zero.
    std::string_view integer_part = text.substr(0, text.find('.'));
    bool huge = integer_part.find_first_not_of('0') != std::string_view::npos;
    if (huge) return std::nullopt;
    return 0.0f;
  }
  if (error != std::errc()) return std::nullopt;
  // Narrowing rounds to nearest, so values a little above the largest float
  // still round down to it; from the halfway point up they overflow.
  float narrow = static_cast<float>(wide);
  if (std::isinf(narrow)) return std::nullopt;
  return narrow;
}

std::string DescribeBadInt32(std::string_view text) {
  std::string quoted = Quote(text);
  bool syntax_ok = true;
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty()) syntax_ok = false;
  for (char c : digits) syntax_ok = syntax_ok && IsDigit(c);
  if (syntax_ok) return quoted + " is outside the range of a 32-bit integer";
  return quoted + " is not a whole number";
}

std::string DescribeBadFloat(std::string_view text) {
  std::string quoted = Quote(text);
  size_t digits = 0, points = 0;
  for (char c : text) {
    if (IsDigit(c)) ++digits;
    if (c == '.') ++points;
  }
  if (digits > 0 && points <= 1 && digits + points == text.size()) {
    return quoted + " is too large for a decimal number";
  }
  return quoted + " is not a decimal number";
}

std::string FormatInt(int64_t value) { return std::to_string(value); }

std::string FormatShortFloat(float value) {
  char buffer[64];
  int length = std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
  return std::string(buffer, static_cast<size_t>(length));
}

}  // namespace t3d
