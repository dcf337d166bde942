/*
 * Tells a full path's kind from its first characters alone and puts the matching extended-length
 * prefix before it.
 */
#include "library/long_paths.h"

namespace t3d {

namespace {

template <typename Char>
bool IsSeparator(Char c) {
  return c == Char('\\') || c == Char('/');
}

template <typename Char>
bool IsLetter(Char c) {
  return (c >= Char('A') && c <= Char('Z')) || (c >= Char('a') && c <= Char('z'));
}

// Converts character by character, which holds for ASCII only, so one narrow literal serves both
// instantiations.
template <typename Char>
std::basic_string<Char> Widened(std::string_view ascii) {
  return std::basic_string<Char>(ascii.begin(), ascii.end());
}

}  // namespace

template <typename Char>
std::basic_string<Char> ExtendedLengthPath(std::basic_string_view<Char> full_path) {
  const std::basic_string<Char> path(full_path);
  // "\\?\..." is in the form already; "\\.\..." names a device.
  const bool prefixed = path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) &&
                        (path[2] == Char('?') || path[2] == Char('.')) && IsSeparator(path[3]);
  if (prefixed) return path;
  // The separator is required: "C:maps" depends on the drive's current folder and falls through
  // unchanged.
  if (path.size() >= 3 && IsLetter(path[0]) && path[1] == Char(':') && IsSeparator(path[2])) {
    return Widened<Char>("\\\\?\\") + path;
  }
  // "\\server\share\...": the server's name follows the two separators.
  if (path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2])) {
    // Drops both leading separators, as the prefix ends in its own.
    return Widened<Char>("\\\\?\\UNC\\") + path.substr(2);
  }
  return path;
}

// The template's body is visible only here, so another character type needs its own line to link.
template std::basic_string<char> ExtendedLengthPath(std::basic_string_view<char>);
template std::basic_string<wchar_t> ExtendedLengthPath(std::basic_string_view<wchar_t>);

}  // namespace t3d
