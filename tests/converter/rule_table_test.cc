#include "converter/rule_table.h"

#include <gtest/gtest.h>

#include <string_view>

#include "converter/renames.h"

namespace t3d {
namespace {

// The definition of the search: try every rule in table order.
const Rule* FirstRuleByTrying(std::string_view line) {
  for (const Rule& rule : Rules()) {
    if (line.find(rule.contains) != std::string_view::npos) return &rule;
  }
  return nullptr;
}

// A rule below another whose text it contains could never apply: the
// earlier one would claim every line that holds it (HangingLight before
// HangingLightChain, say). So each rule must be the one for its own text.
TEST(Rules, EachRuleHandlesALineOfItsOwnText) {
  for (const Rule& rule : Rules()) EXPECT_EQ(FirstRuleByTrying(rule.contains), &rule) << rule.contains;
}

// The source class is written into each row beside the text that finds it:
// it must be the class that text names, the bare name itself or the word
// after "Actor Class=" (without the blank that ends "Actor Class=Skull ").
// A rename must rename something.
TEST(Rules, SourceClassIsTheClassTheTextNames) {
  constexpr std::string_view kActorClass = "Actor Class=";
  for (const Rule& rule : Rules()) {
    if (rule.action == Rule::Action::kItemRename || rule.action == Rule::Action::kPolygonFlags) {
      EXPECT_EQ(rule.source_class, "") << rule.contains;
      continue;
    }
    std::string_view named = rule.contains;
    if (named.starts_with(kActorClass)) {
      named.remove_prefix(kActorClass.size());
      if (named.ends_with(' ')) named.remove_suffix(1);
    }
    EXPECT_EQ(rule.source_class, named) << rule.contains;
    EXPECT_TRUE(IsClassWord(rule.source_class)) << rule.contains;
    if (rule.action == Rule::Action::kRename) {
      EXPECT_TRUE(rule.rename_references || rule.rename_class) << rule.contains;
      EXPECT_TRUE(IsClassWord(rule.target_class)) << rule.contains;
    }
  }
}

}  // namespace
}  // namespace t3d
