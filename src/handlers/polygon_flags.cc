// Brush polygons: "Begin Polygon ... Flags=<word> ..." lines. The target
// editor gives two bits of the flag word another meaning, so they are
// cleared: 8192 (bit 13) and 16 (bit 4).

#include "converter/converter.h"
#include "converter/numbers.h"
#include "converter/patterns.h"

namespace t3d {

namespace {
constexpr int32_t kClearedFlagBits = 8192 | 16;
}

void Converter::HandleFlags(size_t index) {
  const std::string_view line = lines[index];
  auto match = FindValueAfter(line, "Flags=", ValueChars::kDigitsOrMinus);
  if (!match) return;
  int32_t flags = ReadInt32(index, line.substr(match->pos, match->len));
  // Zero and negative words are left as they stand, even with those bits
  // set in their two's-complement form.
  if (flags <= 0 || (flags & kClearedFlagBits) == 0) return;
  // The new line is put together where the last one was: no allocation.
  polygon_line_.assign(line.substr(0, match->pos))
      .append(FormatInt(flags & ~kClearedFlagBits))
      .append(line.substr(match->end()));
  SetLineText(index, polygon_line_);
}

}  // namespace t3d
