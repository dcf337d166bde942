// FlatMap and its HashIndex against std::map, the obvious way of counting
// names.

#include "converter/flat_map.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace t3d {
namespace {

// Counts of names and of pairs of names, many of them repeated, through
// many growths of the table: the same counts as std::map's, the entries in
// the order their keys first came.
TEST(FlatMap, CountsAsAStdMap) {
  std::mt19937 random(3);
  std::vector<std::string> names;
  for (int i = 0; i < 5000; ++i)
    names.push_back(std::string(1, 'N').append(std::to_string(random() % 100000)));
  FlatMap<std::string_view, size_t> counts;
  FlatMap<NamePair, size_t> pair_counts;
  std::map<std::string_view, size_t> want;
  std::map<std::pair<std::string_view, std::string_view>, size_t> want_pairs;
  std::vector<std::string_view> first_seen;
  for (int step = 0; step < 40000; ++step) {
    const std::string_view name = names[random() % names.size()];
    const std::string_view other = names[random() % 7];
    if (!want.contains(name)) first_seen.push_back(name);
    ++counts[name];
    ++want[name];
    ++pair_counts[{name, other}];
    ++want_pairs[{name, other}];
  }
  ASSERT_EQ(counts.size(), want.size());
  for (size_t i = 0; i < first_seen.size(); ++i) {
    EXPECT_EQ(counts.entries()[i].key, first_seen[i]);
    EXPECT_EQ(counts.entries()[i].value, want[first_seen[i]]);
  }
  ASSERT_EQ(pair_counts.size(), want_pairs.size());
  for (const auto& entry : pair_counts.entries()) {
    EXPECT_EQ(entry.value, (want_pairs[{entry.key.first, entry.key.second}])) << entry.key.first;
  }
  EXPECT_TRUE(counts.contains(first_seen.back()));
  EXPECT_FALSE(counts.contains("N100000"));
  // A pair is not its reverse.
  EXPECT_FALSE(pair_counts.contains({names[0], "X"}));
}

// Keys whose hashes are all alike, or alike in the low bits that place a
// slot: each is still found, past every other one, through growths.
TEST(HashIndex, FindsKeysWhoseHashesCollide) {
  for (size_t spread : {size_t{0}, size_t{1} << 32, size_t{1} << 40}) {
    HashIndex index;
    std::vector<int> keys;
    for (int key = 0; key < 700; ++key) {
      const size_t hash = 12345 + spread * static_cast<size_t>(key % 5);
      const auto [place, added] = index.FindOrAdd(
          hash, [&](size_t at) { return keys[at] == key; }, keys.size());
      ASSERT_TRUE(added);
      ASSERT_EQ(place, keys.size());
      keys.push_back(key);
    }
    for (int key = 0; key < 700; ++key) {
      const size_t hash = 12345 + spread * static_cast<size_t>(key % 5);
      ASSERT_EQ(index.Find(hash, [&](size_t at) { return keys[at] == key; }), static_cast<size_t>(key));
      ASSERT_FALSE(index
                       .FindOrAdd(
                           hash, [&](size_t at) { return keys[at] == key; }, 9999)
                       .second);
    }
    EXPECT_EQ(index.Find(12345, [](size_t) { return false; }), HashIndex::kNone);
    EXPECT_EQ(index.size(), keys.size());
  }
}

}  // namespace
}  // namespace t3d
