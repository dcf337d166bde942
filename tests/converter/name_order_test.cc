// OrderByName against std::stable_sort by NameLess, the obvious way of
// putting names in a summary's order.

#include "converter/name_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace t3d {
namespace {

std::vector<size_t> PlainOrder(const std::vector<std::string_view>& names) {
  std::vector<size_t> order(names.size());
  for (size_t i = 0; i < names.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return NameLess(names[a], names[b]); });
  return order;
}

std::vector<size_t> FastOrder(const std::vector<std::string_view>& names) {
  const BigVector<size_t> order = OrderByName(names.size(), [&](size_t place) { return names[place]; });
  return std::vector<size_t>(order.begin(), order.end());
}

std::vector<std::string_view> ViewsOf(const std::vector<std::string>& names) {
  return std::vector<std::string_view>(names.begin(), names.end());
}

// Names that the first eight bytes do not tell apart, or tell apart only by
// the case of a letter, by an end or by a byte outside ASCII; equal names,
// whose order must be kept.
TEST(OrderByName, AgreesWithAPlainSort) {
  using namespace std::string_literals;
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"Pkg"},
      {"UPak", "b", "UnrealShare", "A", "a", "UnrealI", "B", "_x", "Z9", "z10"},
      {"Package1B", "package1a", "PACKAGE1A", "Package1", "Package", "Packag", "PackageX"},
      {"abcdefgh", "ABCDEFGH", "abcdefg", "abcdefghi", "ABCDEFGHI", "abcdefgH"},
      {"", "a", "", "A", "\x7f", "\xc3\xa9t\xc3\xa9", "\xc3\x89T\xc3\x89", "Z"},
      {"a\0b"s, "a"s, "a\0"s, "A\0a"s, "a\0\0\0\0\0\0\0\x01"s, "a\0\0\0\0\0\0\0"s},
      {"Same", "same", "Same", "SAME", "same", "Same"},
  };
  for (const std::vector<std::string>& names : cases) {
    const std::vector<std::string_view> views = ViewsOf(names);
    EXPECT_EQ(FastOrder(views), PlainOrder(views)) << names.size();
  }
}

// Many random names of few letters of both cases and digits: long shared
// prefixes, names differing in case only, and repeats.
TEST(OrderByName, AgreesWithAPlainSortOnRandomNames) {
  std::mt19937 random(5);
  const std::string letters = "aAbB0_";
  for (size_t longest : {size_t{3}, size_t{9}, size_t{14}}) {
    std::vector<std::string> names(3000);
    for (std::string& name : names) {
      const size_t size = random() % (longest + 1);
      for (size_t i = 0; i < size; ++i) name.push_back(letters[random() % letters.size()]);
    }
    const std::vector<std::string_view> views = ViewsOf(names);
    EXPECT_EQ(FastOrder(views), PlainOrder(views)) << longest;
  }
}

}  // namespace
}  // namespace t3d
