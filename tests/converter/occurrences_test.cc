/*
 * Checks the search that hands each start position of a key in a text to a callback. Both tests
 * run it on each scan path AvailablePaths() returns, so the paths must agree with one another as
 * well. The first compares with positions worked out by hand, the second with a plain search over
 * random texts.
 */
#include "converter/occurrences.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "scan_paths.h"

namespace t3d {
namespace {

using testing::AvailablePaths;
using testing::PathCase;

std::vector<size_t> Occurrences(std::string_view text, std::string_view key, ScanPath path) {
  std::vector<size_t> found;
  ForEachOccurrence(
      text, key, [&](size_t pos) { found.push_back(pos); }, path);
  return found;
}

// Every position compared whole: the reference.
std::vector<size_t> OccurrencesByComparing(std::string_view text, std::string_view key) {
  std::vector<size_t> found;
  // Adding on the left keeps the unsigned sizes from wrapping: a text shorter than the key gets no
  // round at all.
  for (size_t pos = 0; pos + key.size() <= text.size(); ++pos) {
    if (text.substr(pos, key.size()) == key) found.push_back(pos);
  }
  return found;
}

TEST(ForEachOccurrence, FindsEveryPlaceInOrder) {
  struct Case {
    std::string text;
    std::string_view key;
    std::vector<size_t> want;
  };
  const std::string pad(20, ' ');
  // In the last case the keys cover 11 to 15, 30 to 34 across the border at 32, and 55 to 59.
  const Case cases[] = {
      {"", " Tag=", {}},
      {" Tag", " Tag=", {}},
      {" Tag=", " Tag=", {0}},
      {"    Tag=Brush\n    Tag=x", " Tag=", {3, 17}},
      {"aaaa", "aa", {0, 1, 2}},  // overlapping ones too
      // One ends exactly at the end of a block of sixteen, one straddles it,
      // one closes the text.
      {std::string(11, '.') + " Tag=" + std::string(14, '.') + " Tag=" + pad + " Tag=",
       " Tag=",
       {11, 30, 55}},
  };
  for (const PathCase& p : AvailablePaths()) {
    for (const Case& c : cases)
      EXPECT_EQ(Occurrences(c.text, c.key, p.path), c.want) << p.name << ": " << c.text;
  }
}

TEST(ForEachOccurrence, AgreesWithComparingEveryPosition) {
  const std::string_view keys[] = {" Tag=", "ab", "aba", "Tag"};
  for (const PathCase& p : AvailablePaths()) {
    // Seeded anew for each path, so all of them search the same texts and a failure can be
    // repeated.
    std::mt19937 random(5);
    for (int i = 0; i < 3000; ++i) {
      std::string text;
      // Drawing only from the keys' own characters makes matches and near misses frequent.
      for (size_t k = 0, count = random() % 80; k < count; ++k) text += " Tagab="[random() % 7];
      for (std::string_view key : keys) {
        ASSERT_EQ(Occurrences(text, key, p.path), OccurrencesByComparing(text, key))
            << p.name << ": " << text;
      }
    }
  }
}

}  // namespace
}  // namespace t3d
