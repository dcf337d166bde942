#include "converter/line_buffer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace t3d {
namespace {

std::vector<std::string> Contents(const LineBuffer& buffer) {
  std::vector<std::string> out;
  buffer.ForEach([&](std::string_view line) { out.emplace_back(line); });
  return out;
}

TEST(LineBuffer, InsertsAtAPositionAndKeepsOrder) {
  LineBuffer buffer;
  buffer.Assign("open\na\nb\n");
  buffer.Insert(1, "first");
  buffer.Insert(1, "second");
  buffer.Insert(1, "third");
  EXPECT_EQ(Contents(buffer), (std::vector<std::string>{"open", "third", "second", "first", "a", "b"}));
  buffer.Insert(0, "top");
  buffer.Insert(buffer.size(), "bottom");
  buffer.Set(2, "rewritten");
  EXPECT_EQ(Contents(buffer),
            (std::vector<std::string>{"top", "open", "rewritten", "second", "first", "a", "b", "bottom"}));
  EXPECT_EQ(buffer.size(), 8u);
}

// Writing the map reads the byte after each line, to send a line and its
// line feed as one piece. That byte must be the line's own terminator, the
// NUL after the text, or the line feed after a rewritten or inserted line;
// under AddressSanitizer, a read past the memory is caught too.
TEST(LineBuffer, TheByteAfterEveryLineCanBeRead) {
  const std::string kTexts[] = {"", "a", "a\n",
                                "a\r\nb\rc\xE2\x80\xA8"
                                "d\xE2\x80\xA9",
                                std::string(5000, 'x')};
  for (const std::string& text : kTexts) {
    LineBuffer buffer;
    buffer.Assign(text);
    buffer.Insert(0, "");
    buffer.Insert(buffer.size(), "inserted");
    buffer.Set(buffer.size() - 1, "");
    buffer.ForEach([&](std::string_view line) {
      const char after = line.data()[line.size()];
      EXPECT_TRUE(after == '\n' || after == '\r' || after == '\xE2' || after == '\0')
          << "after \"" << line << "\" in \"" << text << "\"";
    });
  }
}

// A line takes eight bytes, its size among them, up to 65,534 bytes; a
// longer one is kept through a record. Lines either side of that size,
// read, rewritten and inserted, come back whole, where they were put.
TEST(LineBuffer, LinesOfEverySizeComeBackWhole) {
  const size_t kSizes[] = {0, 1, 65534, 65535, 65536, 1 << 20};
  std::string text;
  for (size_t size : kSizes) text += std::string(size, 'r') + "\n";
  LineBuffer buffer;
  const std::span<const LineRef> read = buffer.Assign(text);
  std::vector<std::string> expected;
  for (size_t i = 0; i < std::size(kSizes); ++i) {
    const std::string_view line = read[i];
    EXPECT_EQ(line.size(), kSizes[i]);
    EXPECT_TRUE(buffer.InInput(line)) << kSizes[i];
    expected.push_back(std::string(kSizes[i], 'r'));
  }
  for (size_t size : kSizes) {
    buffer.Insert(buffer.size(), std::string(size, 'i'));
    expected.push_back(std::string(size, 'i'));
  }
  for (size_t i = 0; i < std::size(kSizes); ++i) {
    buffer.Set(i, std::string(kSizes[std::size(kSizes) - 1 - i], 's'));
    expected[i] = std::string(kSizes[std::size(kSizes) - 1 - i], 's');
  }
  EXPECT_EQ(Contents(buffer), expected);
  for (size_t i = 0; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], expected[i]) << i;
}

// The obvious versions of the two block locators, over a plain vector.
size_t SlowNextEndActor(const std::vector<std::string>& lines, size_t k) {
  for (size_t j = k; j < lines.size(); ++j) {
    if (lines[j].find("End Actor") != std::string::npos) return j;
  }
  return lines.size();
}

size_t SlowPreviousBeginActor(const std::vector<std::string>& lines, size_t k) {
  for (size_t j = k; j > 0; --j) {
    if (lines[j].find("Begin Actor") != std::string::npos) return j;
  }
  return k;
}

// Random edits and queries, checked step by step against a plain vector.
// The edits follow the way conversion uses the buffer (queries and edits
// near a cursor moving down) but also jump around to exercise the caches.
TEST(LineBuffer, LocatorsAgreeWithPlainScansThroughRandomEdits) {
  const std::string kTexts[] = {"Begin Actor Class=X",  "End Actor", "    Prop=1", "", "x End Actor y",
                                "Begin Actor End Actor"};
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    std::vector<std::string> initial;
    for (size_t i = 0, n = 5 + pick(60); i < n; ++i) initial.push_back(kTexts[pick(6)]);
    initial.push_back("last");  // a map cannot end in an empty line
    std::string text;
    for (const std::string& line : initial) text += line + "\n";
    LineBuffer buffer;
    buffer.Assign(text);
    std::vector<std::string> model = initial;
    size_t cursor = 0;
    for (int step = 0; step < 400; ++step) {
      if (pick(10) == 0) cursor = pick(model.size());
      cursor = std::min(cursor + pick(3), model.size() - 1);
      size_t pos = pick(4) == 0 ? pick(model.size()) : std::min(cursor + pick(3), model.size() - 1);
      switch (pick(4)) {
        case 0: {
          const std::string& text = kTexts[pick(6)];
          size_t at = std::min(pos + pick(2), model.size());
          buffer.Insert(at, text);
          model.insert(model.begin() + static_cast<ptrdiff_t>(at), text);
          break;
        }
        case 1: {
          const std::string& text = kTexts[pick(6)];
          buffer.Set(pos, text);
          model[pos] = text;
          break;
        }
        case 2:
          ASSERT_EQ(buffer.NextEndActor(pos), SlowNextEndActor(model, pos)) << "seed " << seed;
          break;
        case 3:
          ASSERT_EQ(buffer.PreviousBeginActor(pos), SlowPreviousBeginActor(model, pos)) << "seed " << seed;
          break;
      }
      ASSERT_EQ(buffer.size(), model.size());
    }
    EXPECT_EQ(Contents(buffer), model) << "seed " << seed;
  }
}

// A line of an unclosed block is rewritten once for every actor above it,
// so the memory a line holds must not grow with its rewrites: rewriting the
// same lines many times, with texts that shrink, grow back and grow
// steadily, keeps the arena within a small multiple of the longest texts.
// The texts are checked too, among them one cut from the line itself.
TEST(LineBuffer, RewritingALineAgainReusesItsRoom) {
  LineBuffer buffer;
  buffer.Assign("Begin Actor Class=BoxyLamp\n    DrawScale=0.5\n    Rotation=(Yaw=1)\nEnd Actor\n");
  buffer.Insert(3, "    LightType=LT_None");
  const std::string kTexts[] = {"    DrawScale=0.25", "    DrawScale=1e-05", "",
                                "    DrawScale=0.1250000000"};
  std::string growing = "    Rotation=(Yaw=1)";
  for (size_t round = 0; round < 20000; ++round) {
    buffer.Set(1, kTexts[round % 4]);
    if (round % 5 == 0) buffer.Set(1, buffer[1].substr(buffer[1].size() / 2));
    if (round < 4000) growing += "e-05";
    buffer.Set(2, growing);
    buffer.Set(3, kTexts[(round + 1) % 4]);
  }
  EXPECT_EQ(Contents(buffer),
            (std::vector<std::string>{"Begin Actor Class=BoxyLamp", "    DrawScale=0.1250000000", growing,
                                      "    DrawScale=0.25", "End Actor"}));
  buffer.ForEach([](std::string_view line) { EXPECT_TRUE(line.data()[line.size()] == '\n') << line; });
  // Without reuse this would be hundreds of megabytes.
  EXPECT_LT(buffer.arena_bytes(), 6 * growing.size() + 1000);
}

// Every line knows the input line it stands for, or that it was inserted,
// through rewrites (also of a line rewritten before, or of an inserted one)
// and insertions enough to grow the gap; checked against a plain model.
TEST(LineBuffer, EveryLineKnowsItsOrigin) {
  struct Model {
    std::string text;
    bool inserted;
    std::string original;
  };
  std::string text;
  std::vector<Model> model;
  for (int i = 0; i < 3000; ++i) {
    std::string line = i % 7 == 0 ? "" : "line " + std::to_string(i);
    text += line + "\n";
    model.push_back({line, false, line});
  }
  LineBuffer buffer;
  buffer.Assign(text);
  std::mt19937 random(14);
  for (int step = 0; step < 6000; ++step) {
    const size_t pos = random() % (model.size() + 1);
    const std::string edit = "edit " + std::to_string(step);
    if (random() % 2 == 0 && pos < model.size()) {
      buffer.Set(pos, edit);
      model[pos].text = edit;
    } else {
      buffer.Insert(pos, edit);
      model.insert(model.begin() + static_cast<ptrdiff_t>(pos), {edit, true, ""});
    }
  }
  ASSERT_EQ(buffer.size(), model.size());
  size_t index = 0;
  buffer.ForEach([&](std::string_view line) {
    const LineBuffer::Origin origin = buffer.OriginOf(line);
    EXPECT_EQ(line, model[index].text) << index;
    EXPECT_EQ(origin.inserted, model[index].inserted) << index;
    EXPECT_EQ(origin.original, model[index].original) << index;
    ++index;
  });
}

}  // namespace
}  // namespace t3d
