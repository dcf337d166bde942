#include "converter/text_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace t3d {
namespace {

// The reader's use: room, written in steps that outgrow it, then the size.
// Every step must keep what was written before it, whichever way the
// buffer began.
TEST(TextBuffer, GrowingKeepsTheTextAndEndsItWithANul) {
  struct Case {
    const char* name;
    TextBuffer start;
  };
  Case cases[] = {
      {"room", TextBuffer::WithRoom(3)},
      {"no room", TextBuffer::WithRoom(0)},
      {"string", TextBuffer(std::string("ab"))},
      {"empty string", TextBuffer()},
  };
  for (Case& c : cases) {
    TextBuffer& text = c.start;
    std::string want(text.view());
    for (int step = 0; step < 200; ++step) {
      const std::string piece = std::to_string(step) + ",";
      const size_t used = text.size();
      if (used + piece.size() > text.capacity()) text.Reserve((used + piece.size()) * 2);
      ASSERT_GE(text.capacity(), used + piece.size()) << c.name;
      std::memcpy(text.data() + used, piece.data(), piece.size());
      text.Resize(used + piece.size());
      want += piece;
      ASSERT_EQ(text.view(), want) << c.name << " step " << step;
      ASSERT_EQ(text.data()[text.size()], '\0') << c.name << " step " << step;
    }
    text.Resize(5);
    EXPECT_EQ(text.view(), want.substr(0, 5)) << c.name;
    EXPECT_EQ(text.data()[5], '\0') << c.name;
  }
}

// A string grown by Resize alone becomes room whose new bytes the caller
// writes; the old ones stay.
TEST(TextBuffer, AStringResizedUpKeepsItsText) {
  TextBuffer text(std::string("Begin Map"));
  text.Resize(10);
  text.data()[9] = '\n';
  EXPECT_EQ(text.view(), "Begin Map\n");
  EXPECT_EQ(text.data()[10], '\0');
}

TEST(TextBuffer, MovingKeepsTheBytesOfRoomWhereTheyAre) {
  TextBuffer text = TextBuffer::WithRoom(4);
  std::memcpy(text.data(), "abcd", 4);
  text.Resize(4);
  const char* bytes = text.data();
  TextBuffer moved = std::move(text);
  EXPECT_EQ(moved.data(), bytes);
  EXPECT_EQ(moved.view(), "abcd");
}

}  // namespace
}  // namespace t3d
