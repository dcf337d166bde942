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
    for (auto [i, count_then] : walk) progress.Update(i, count_then);
    std::vector<std::string> want;
    for (const std::string& p : NaiveProgress(walk)) want.push_back(p + "%");
    ASSERT_EQ(printed, want) << "seed " << seed;
  }
}

}  // namespace
}  // namespace t3d
