#include "cli/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace t3d {
namespace {

// An argument as a case writes it: its text, and '*' after it when its
// wildcards are to be expanded (it was typed without quotes).
std::vector<std::string> Shown(const std::vector<Argument>& arguments) {
  std::vector<std::string> shown;
  for (const Argument& argument : arguments)
    shown.push_back(argument.text + (argument.expand_wildcards ? "*" : ""));
  return shown;
}

TEST(SplitWindowsCommandLine, FollowsTheRulesOfTheCRuntime) {
  const struct {
    const char* line;
    std::vector<std::string> want;
  } cases[] = {
      {"t3dconv", {}},
      {"t3dconv   \t ", {}},
      {"", {}},
      {"t3dconv.exe -k maps\\*.t3d", {"-k*", "maps\\*.t3d*"}},
      {"t3dconv \t-q\t\te1.t3d  ", {"-q*", "e1.t3d*"}},
      // The program's name ends at a blank outside quotes; a backslash
      // escapes nothing in it.
      {"\"C:\\Program Files\\t3dconv.exe\" e1.t3d", {"e1.t3d*"}},
      {"\"C:\\t3d\\\"x e1", {"e1*"}},
      {"C:\\\"Program Files\"\\t3dconv.exe \"e1\"", {"e1"}},
      // Quotes group blanks, anywhere in a word; a quoted word keeps its
      // wildcards.
      {"t3dconv \"my maps\\*.t3d\" x", {"my maps\\*.t3d", "x*"}},
      {"t3dconv a\"b c\"d", {"ab cd"}},
      {"t3dconv \"maps\"\\*.t3d", {"maps\\*.t3d"}},
      {"t3dconv \"\" a", {"", "a*"}},
      {"t3dconv \"a b", {"a b"}},  // a quote left open runs to the end
      // Backslashes count only before a quote.
      {"t3dconv C:\\maps\\ \\\\server\\share", {"C:\\maps\\*", "\\\\server\\share*"}},
      {"t3dconv \"C:\\maps\\\\\" e1", {"C:\\maps\\", "e1*"}},
      {"t3dconv a\\\"b", {"a\"b"}},
      {"t3dconv a\\\\\\\"b c", {"a\\\"b", "c*"}},
      {"t3dconv a\\\\\"b c\"", {"a\\b c"}},
      // "" inside quotes is one quote, and the quotes go on.
      {"t3dconv \"a\"\"b c\"", {"a\"b c"}},
      // Other characters pass as they are.
      {"t3dconv Zitadelle\xC3\x84*.t3d /?", {"Zitadelle\xC3\x84*.t3d*", "/?*"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Shown(SplitWindowsCommandLine(c.line)), c.want) << c.line;
}

}  // namespace
}  // namespace t3d
