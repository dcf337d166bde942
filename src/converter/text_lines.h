// Turning the text of a map into lines and back.
//
// A map is UTF-8 text. Lines end in a line feed, a carriage return, a
// carriage return + line feed pair, or one of the Unicode separators U+2028
// and U+2029; the converted map always uses line feeds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "converter/big_vector.h"
#include "converter/large_map.h"
#include "converter/simd.h"

namespace t3d {

// The lines of a map, as views into its text.
using LineViews = BigVector<std::string_view>;

// The first byte of `text` that does not belong to a well-formed UTF-8
// sequence, and why.
struct Utf8Error {
  size_t offset = 0;
  std::string reason;
};

// Texts of at least this many bytes are walked in two halves at once, the
// second on a thread of its own, by the walks that offer it.
inline constexpr size_t kSplitScanSize = kLargeMapBytes;

// Checks strict UTF-8: no overlong forms, no surrogates, nothing above
// U+10FFFF, no truncated sequences. Runs of ASCII are skipped sixteen bytes
// at a time where `path` allows.
//
// A text of `split_size` bytes or more is checked in two halves at once,
// split after a line feed near the middle: no sequence, valid or not, goes
// on past a line feed, so the first error of the first half, or else of
// the second, is the first of the whole. On the realistic 105 MB benchmark
// map with a non-ASCII byte near its start, checked from there on, the dry
// run takes 5 % less time on the clock, for 2 to 3 % more CPU time.
std::optional<Utf8Error> FindInvalidUtf8(std::string_view text, ScanPath path = ScanPath::kFastest,
                                         size_t split_size = SIZE_MAX);

// The 1-based line on which the byte at `offset` stands.
size_t LineNumberAt(std::string_view text, size_t offset);

// The next position at or after `from` holding a byte that may begin a line
// terminator (LF, CR, or the E2 of U+2028/U+2029), or text size. Looks
// sixteen bytes at a time where `path` allows.
size_t NextCandidate(std::string_view text, size_t from, ScanPath path = ScanPath::kFastest);

// Length of the line terminator that starts at `pos` of `text` (1 to 3), or
// 0 when none starts there. A CR followed by LF counts as one terminator.
size_t TerminatorLength(std::string_view text, size_t pos);

// Length of the terminator that ends `text`, or 0; SplitLines drops it
// before splitting.
size_t TrailingTerminatorLength(std::string_view text);

// Hands out the lines of a text one by one, by the rules of SplitLines.
class LineSplitter {
 public:
  explicit LineSplitter(std::string_view text);
  // The next line, as a view into the text; false after the last.
  bool Next(std::string_view& line);

 private:
  std::string_view text_;  // without its final terminator
  size_t start_ = 0;       // where the next line begins
  bool done_ = false;
};

// Splits `text` into lines without their terminators. One terminator at the
// very end is dropped first, and a terminator at the end never opens a
// further line: "a\n" and "a" both give {"a"}, "a\n\n" gives {"a"} too,
// "a\n\n\n" gives {"a", ""}, and "" or "\n" give no line at all.
// The views point into `text`.
LineViews SplitLines(std::string_view text);

}  // namespace t3d
