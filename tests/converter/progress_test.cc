#include "converter/progress.h"

#include <gtest/gtest.h>

#include <random>

namespace t3d {
namespace {

// The rule computed afresh for every line, as a reference.
std::vector<std::string> NaiveProgress(const std::vector<std::pair<size_t, size_t>>& walk) {
  std::vector<std::string> out;
  int32_t last = 0;
  for (auto [i, count] : walk) {
    float quotient = static_cast<float>(i) / static_cast<float>(count);
    auto percentage = static_cast<int32_t>(static_cast<double>(quotient) * 100.0);
    if (percentage % 10 == 0 && percentage != last) out.push_back(std::to_string(percentage));
    last = percentage;
  }
  return out;
}

TEST(Progress, SkippingUnchangedLinesPrintsWhatTheNaiveRulePrints) {
  for (unsigned seed = 1; seed <= 200; ++seed) {
    std::mt19937 random(seed);
    size_t view = 1 + random() % 3000;
    size_t count = view;
    std::vector<std::pair<size_t, size_t>> walk;
    for (size_t i = 0; i < view; ++i) {
      walk.emplace_back(i, count);
      if (random() % 8 == 0) count += random() % (seed % 3 == 0 ? 400 : 20);  // a handler inserts lines
    }
    std::vector<std::string> printed;
    MessageSink sink = [&](std::string_view m) { printed.emplace_back(m.substr(m.find(' ', 6) + 1)); };
    Progress progress("Info: Processing ", sink);
    // Positions come one by one where the count changes and as ranges
    // where it stays, as the pass reports them.
    for (size_t k = 0; k < walk.size();) {
      size_t end = k + 1;
      while (end < walk.size() && walk[end].second == walk[k].second && random() % 4 != 0) ++end;
      progress.UpdateRange(walk[k].first, walk[end - 1].first + 1, walk[k].second);
      k = end;
    }
    std::vector<std::string> want;
    for (const std::string& p : NaiveProgress(walk)) want.push_back(p + "%");
    ASSERT_EQ(printed, want) << "seed " << seed;
  }
}

}  // namespace
}  // namespace t3d
