#include "cli/wildcards.h"

#include <algorithm>

namespace t3d {

namespace {

constexpr bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

constexpr char32_t FoldCase(char32_t c) { return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c; }

bool HasWildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

bool IsAscii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Where the last component of a Windows path starts: after its last
// separator, or after the drive of "C:*.t3d".
size_t LastComponentStart(std::string_view path) {
  const size_t separator = path.find_last_of("\\/");
  if (separator != std::string_view::npos) return separator + 1;
  return path.size() >= 2 && path[1] == ':' && IsAsciiLetter(path[0]) ? 2 : 0;
}

// The characters of UTF-8 text, so that '?' takes one character and not
// one byte; a byte that starts no character stands for itself.
std::u32string CodePoints(std::string_view text) {
  std::u32string points;
  for (size_t k = 0; k < text.size();) {
    const auto lead = static_cast<unsigned char>(text[k]);
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    char32_t point = length == 1 ? lead : lead & (0x3F >> (length - 1));
    size_t taken = 1;
    while (taken < length && k + taken < text.size() &&
           (static_cast<unsigned char>(text[k + taken]) & 0xC0) == 0x80) {
      point = point << 6 | (static_cast<unsigned char>(text[k + taken]) & 0x3F);
      ++taken;
    }
    points.push_back(taken == length ? point : lead);
    k += taken == length ? taken : 1;
  }
  return points;
}

// '*' matches by trying the shortest run first and growing the run of the
// last '*' seen when the rest does not match.
bool Fits(std::u32string_view pattern, std::u32string_view name) {
  size_t p = 0, n = 0;
  size_t star = std::u32string_view::npos, star_name = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == U'*') {
      star = p++;
      star_name = n;
    } else if (p < pattern.size() && (pattern[p] == U'?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::u32string_view::npos) {
      p = star + 1;
      n = ++star_name;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == U'*') ++p;
  return p == pattern.size();
}

// Name order as a folder listing shows it: letters compared without regard
// to case, then as written.
bool NameOrder(const std::string& a, const std::string& b) {
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  auto unsigned_less = [&](char x, char y) {
    return static_cast<unsigned char>(fold(x)) < static_cast<unsigned char>(fold(y));
  };
  if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), unsigned_less)) return true;
  if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), unsigned_less)) return false;
  return a < b;
}

}  // namespace

bool FitsWildcardPattern(std::string_view pattern, std::string_view name) {
  const std::u32string points = CodePoints(pattern);
  const std::u32string name_points = CodePoints(name);
  if (Fits(points, name_points)) return true;
  const std::u32string_view view = points;
  return view.ends_with(U".*") && Fits(view.substr(0, view.size() - 2), name_points);
}

std::vector<std::string> ExpandWildcards(const std::string& argument, const WildcardFinder& find) {
  const size_t name_start = LastComponentStart(argument);
  const std::string_view pattern = std::string_view(argument).substr(name_start);
  std::string_view folder = std::string_view(argument).substr(0, name_start);
  if (folder.starts_with("\\\\?\\")) folder.remove_prefix(4);  // a long path's prefix is no wildcard
  if (!HasWildcard(pattern) || HasWildcard(folder)) return {argument};
  // A pattern of other characters, or with a final dot, which the system
  // reads in its own ways, is left to the system alone.
  const bool check_long_names = IsAscii(pattern) && !pattern.ends_with('.');
  std::vector<std::string> names;
  for (const WildcardMatch& match : find(argument)) {
    if (match.hidden || match.name == "." || match.name == "..") continue;
    if (check_long_names && !FitsWildcardPattern(pattern, match.name)) continue;
    names.push_back(match.name);
  }
  if (names.empty()) return {argument};
  std::ranges::sort(names, NameOrder);
  for (std::string& name : names) name.insert(0, argument, 0, name_start);
  return names;
}

}  // namespace t3d
