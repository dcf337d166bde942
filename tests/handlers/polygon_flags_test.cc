/*
 * Checks how HandleFlags rewrites the number after "Flags=" in a polygon line, and that a number
 * it cannot read raises an error carrying the line's position.
 */
#include <gtest/gtest.h>

#include "test_support.h"

namespace t3d {
namespace {

using testing::Loaded;

TEST(HandleFlags, ClearsBits8192And16Only) {
  // 8208 is 8192 + 16, so 8209 becomes 1 and 2147483647 becomes 2147475439. Negative and
  // plus-signed values stay as they are. A number with neither bit set keeps its text, leading
  // zeros included, while a changed one is written afresh: 008208 gives 0. Only the first "Flags="
  // followed by a number is changed.
  struct Case {
    const char* line;
    const char* want;
  } cases[] = {
      {"Begin Polygon Flags=8192", "Begin Polygon Flags=0"},
      {"Begin Polygon Flags=8208", "Begin Polygon Flags=0"},
      {"Begin Polygon Flags=16", "Begin Polygon Flags=0"},
      {"Begin Polygon Flags=8209 Link=2", "Begin Polygon Flags=1 Link=2"},
      {"Begin Polygon Flags=3584", "Begin Polygon Flags=3584"},
      {"Begin Polygon Flags=0", "Begin Polygon Flags=0"},
      {"Begin Polygon Flags=-8192", "Begin Polygon Flags=-8192"},
      {"Begin Polygon Flags=-1", "Begin Polygon Flags=-1"},
      {"Begin Polygon Flags=000512", "Begin Polygon Flags=000512"},
      {"Begin Polygon Flags=008208", "Begin Polygon Flags=0"},
      {"Begin Polygon Flags=+8192", "Begin Polygon Flags=+8192"},
      {"Begin Polygon Flags=", "Begin Polygon Flags="},
      {"Begin Polygon Flags=x Flags=16", "Begin Polygon Flags=x Flags=0"},
      {"Begin Polygon Flags=24 Flags=16", "Begin Polygon Flags=8 Flags=16"},
      {"Begin Polygon Flags=2147483647", "Begin Polygon Flags=2147475439"},
  };
  for (const Case& c : cases) {
    Loaded map({c.line});
    map.converter.HandleFlags(0);
    EXPECT_EQ(map.Lines()[0], c.want) << c.line;
  }
}

TEST(HandleFlags, UnparsableFlagWordEndsTheRun) {
  for (const char* line : {"Begin Polygon Flags=-", "Begin Polygon Flags=12-3",
                           "Begin Polygon Flags=2147483648", "Begin Polygon Flags=--16"}) {
    Loaded map({"first line", line});
    try {
      map.converter.HandleFlags(1);
      ADD_FAILURE() << "no error for " << line;
    } catch (const ConversionError& error) {
      EXPECT_EQ(error.line(), 2u) << line;
    }
  }
}

}  // namespace
}  // namespace t3d
