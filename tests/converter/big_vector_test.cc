#include "converter/big_vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace t3d {
namespace {

// Random growth, appends, resizes and shrinks, across the size from which
// blocks are mapped pages and back, keep what a std::vector keeps.
TEST(BigVector, KeepsWhatAStdVectorKeeps) {
  std::mt19937_64 random(7);
  BigVector<uint64_t> big;
  std::vector<uint64_t> plain;
  const size_t mapped = kBigBlock / sizeof(uint64_t);
  const size_t sizes[] = {0, 1, 17, mapped - 1, mapped, mapped + 1, 3 * mapped};
  for (int step = 0; step < 60; ++step) {
    switch (random() % 4) {
      case 0:
        for (size_t n = random() % (mapped / 2); n > 0; --n) {
          big.push_back(random());
          plain.push_back(big.back());
        }
        break;
      case 1: {
        const size_t size = sizes[random() % std::size(sizes)];
        big.resize(size);
        plain.resize(size);
        break;
      }
      case 2: {
        std::vector<uint64_t> more(random() % mapped, random());
        big.append(more.data(), more.data() + more.size());
        plain.insert(plain.end(), more.begin(), more.end());
        break;
      }
      case 3:
        big.shrink_to_fit();
        break;
    }
    ASSERT_EQ(big.size(), plain.size()) << "step " << step;
    ASSERT_GE(big.capacity(), big.size());
    ASSERT_TRUE(std::equal(big.begin(), big.end(), plain.begin())) << "step " << step;
  }
  BigVector<uint64_t> moved = std::move(big);
  EXPECT_TRUE(big.empty());
  EXPECT_TRUE(std::equal(moved.begin(), moved.end(), plain.begin(), plain.end()));
}

}  // namespace
}  // namespace t3d
