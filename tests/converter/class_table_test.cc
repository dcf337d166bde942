#include "class_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace t3d {
namespace {

using testing::ClassTableMarkdown;

constexpr std::string_view kBegin = "<!-- class table: made by ClassTableMarkdown() -->\n";
constexpr std::string_view kEnd = "<!-- end of class table -->";

// The README's class table is the one the code makes, so that it cannot
// drift from the rules. When this fails, put the output of
// build/tests/print_class_table between the two markers of README.md.
TEST(ClassTable, ReadmeShowsTheTableTheRulesMake) {
  std::ifstream in(std::string(T3DCONV_SOURCE_DIR) + "/README.md");
  std::stringstream readme;
  readme << in.rdbuf();
  const std::string text = readme.str();
  size_t begin = text.find(kBegin);
  size_t end = text.find(kEnd);
  ASSERT_NE(begin, std::string::npos) << "README.md lacks the marker " << kBegin;
  ASSERT_NE(end, std::string::npos) << "README.md lacks the marker " << kEnd;
  begin += kBegin.size();
  EXPECT_EQ(text.substr(begin, end - begin), ClassTableMarkdown());
}

TEST(ClassTable, EveryRuleAndItemHasARow) {
  std::string table = ClassTableMarkdown();
  for (std::string_view expected :
       {"| `WOTZoneInfo` | `ZoneInfo` | actor class and references |", "| `BoxyLamp` | `Lantern` |",
        "| `AngrealInvSeeker` | `RazorJack` | placed item |",
        "| `WotPathNode` | `NavigationPoint` | references |"}) {
    EXPECT_NE(table.find(expected), std::string::npos) << expected;
  }
}

}  // namespace
}  // namespace t3d
