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

// Joining two lists, either of them in mapped pages or not, gives what
// appending gives, and empties the second, whose pages go back as they are
// copied (ASan sees a page read after it went).
TEST(BigVector, AppendFromJoinsAndEmpties) {
  const size_t mapped = kBigBlock / 24;  // elements of 24 bytes, as rule lines are
  struct Element {
    uint64_t a, b, c;
    bool operator==(const Element&) const = default;
  };
  const size_t sizes[] = {0, 1, mapped - 1, mapped + 1, 3 * mapped + 7};
  for (size_t first_size : sizes) {
    for (size_t second_size : sizes) {
      BigVector<Element> first, second;
      std::vector<Element> want;
      for (size_t n = 0; n < first_size; ++n) first.push_back({n, 1, n * 3}), want.push_back(first.back());
      for (size_t n = 0; n < second_size; ++n) second.push_back({n, 2, n * 5}), want.push_back(second.back());
      first.AppendFrom(second);
      EXPECT_TRUE(second.empty());
      EXPECT_EQ(second.capacity(), 0u);
      ASSERT_EQ(first.size(), want.size()) << first_size << " + " << second_size;
      EXPECT_TRUE(std::equal(first.begin(), first.end(), want.begin())) << first_size << " + " << second_size;
    }
  }
}

}  // namespace
}  // namespace t3d
