// Turning the text of a map into lines and back.
//
// A map is UTF-8 text. Lines end in a line feed, a carriage return, a
// carriage return + line feed pair, or one of the Unicode separators U+2028
// and U+2029; the converted map always uses line feeds.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace t3d {

// The first byte of `text` that does not belong to a well-formed UTF-8
// sequence, and why.
struct Utf8Error {
  size_t offset = 0;
  std::string reason;
};

// Checks strict UTF-8: no overlong forms, no surrogates, nothing above
// U+10FFFF, no truncated sequences.
std::optional<Utf8Error> FindInvalidUtf8(std::string_view text);

// The 1-based line on which the byte at `offset` stands.
size_t LineNumberAt(std::string_view text, size_t offset);

// Splits `text` into lines without their terminators. One terminator at the
// very end is dropped first, and a terminator at the end never opens a
// further line: "a\n" and "a" both give {"a"}, "a\n\n" gives {"a"} too,
// "a\n\n\n" gives {"a", ""}, and "" or "\n" give no line at all.
// The views point into `text`.
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace t3d
