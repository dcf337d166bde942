// LineSet against std::set, the obvious way of keeping lines in order.

#include "converter/line_set.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace t3d {
namespace {

size_t NextFrom(const std::set<size_t>& set, size_t from) {
  auto at = set.lower_bound(from);
  return at == set.end() ? LineSet::npos : *at;
}

size_t LastBefore(const std::set<size_t>& set, size_t end) {
  auto at = set.lower_bound(end);
  return at == set.begin() ? LineSet::npos : *std::prev(at);
}

// Random insertions and removals, dense and sparse, across the edges of
// words (64 lines) and blocks (4,096); every query agrees with std::set's.
TEST(LineSet, AnswersAsAStdSet) {
  std::mt19937_64 random(11);
  for (size_t span : {size_t{70}, size_t{5000}, size_t{300000}}) {
    LineSet lines;
    std::set<size_t> want;
    for (int step = 0; step < 4000; ++step) {
      const size_t line = random() % span;
      if (random() % 3 == 0) {
        ASSERT_EQ(lines.erase(line), want.erase(line)) << line;
      } else {
        lines.insert(line);
        want.insert(line);
      }
      const size_t probe = random() % (span + 70);
      ASSERT_EQ(lines.contains(probe), want.contains(probe)) << probe;
      ASSERT_EQ(lines.NextFrom(probe), NextFrom(want, probe)) << probe;
      ASSERT_EQ(lines.LastBefore(probe), LastBefore(want, probe)) << probe;
      ASSERT_EQ(lines.size(), want.size());
    }
    EXPECT_EQ(lines.First(), want.empty() ? LineSet::npos : *want.begin());
    EXPECT_EQ(lines.Last(), want.empty() ? LineSet::npos : *want.rbegin());
    const LineSet copy = lines;
    EXPECT_EQ(std::vector<size_t>(copy.begin(), copy.end()), std::vector<size_t>(want.begin(), want.end()));
  }
}

// A walk may take out the line it stands on and go on.
TEST(LineSet, AWalkGoesOnPastALineTakenOut) {
  LineSet lines;
  for (size_t line : {3, 64, 65, 4095, 4096, 9000}) lines.insert(line);
  std::vector<size_t> walked;
  for (auto at = lines.begin(); at != lines.end(); ++at) {
    walked.push_back(*at);
    lines.erase(*at);
  }
  EXPECT_EQ(walked, (std::vector<size_t>{3, 64, 65, 4095, 4096, 9000}));
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(lines.First(), LineSet::npos);
}

}  // namespace
}  // namespace t3d
