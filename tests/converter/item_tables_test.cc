#include "converter/item_tables.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace t3d {
namespace {

// Trying every row in order, as the table reads.
const ItemRow* FindItemNameRowByScanning(std::string_view text) {
  for (const ItemRow& row : kAngrealNameRows) {
    if (text.starts_with(row.source)) return &row;
  }
  return nullptr;
}

// The binary search relies on it; a new row that breaks it must fail here.
TEST(ItemNameRows, NoSourceBeginsWithAnother) {
  for (const ItemRow& a : kAngrealNameRows) {
    for (const ItemRow& b : kAngrealNameRows) {
      if (&a == &b) continue;
      EXPECT_FALSE(b.source.starts_with(a.source)) << b.source << " begins with " << a.source;
    }
  }
}

TEST(ItemNameRows, SearchAgreesWithTryingEveryRow) {
  std::vector<std::string> texts = {"", "A", "Angreal", "AngrealInv", "Dart", "No", "Nonf", "Z", "\xff"};
  for (const ItemRow& row : kAngrealNameRows) {
    const std::string source(row.source);
    texts.push_back(source);
    texts.push_back(source + " Name=X");
    texts.push_back(source + "s");
    texts.push_back(source.substr(0, source.size() - 1));
    std::string bumped = source;
    ++bumped.back();
    texts.push_back(bumped);
    --bumped.back(), --bumped.back();
    texts.push_back(bumped + "zz");
  }
  // Random splices of two sources, which land between rows.
  std::mt19937 random(7);
  for (int i = 0; i < 20000; ++i) {
    const std::string_view a = kAngrealNameRows[random() % kAngrealNameRows.size()].source;
    const std::string_view b = kAngrealNameRows[random() % kAngrealNameRows.size()].source;
    texts.push_back(std::string(a.substr(0, random() % (a.size() + 1))) +
                    std::string(b.substr(random() % (b.size() + 1))));
  }
  for (const std::string& text : texts) {
    EXPECT_EQ(FindItemNameRow(text), FindItemNameRowByScanning(text)) << text;
  }
}

}  // namespace
}  // namespace t3d
