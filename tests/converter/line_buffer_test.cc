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
  std::vector<std::string_view> input = {"open", "a", "b"};
  LineBuffer buffer;
  buffer.Assign(input);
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
    std::vector<std::string_view> views(initial.begin(), initial.end());
    LineBuffer buffer;
    buffer.Assign(views);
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

}  // namespace
}  // namespace t3d
