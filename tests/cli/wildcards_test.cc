#include "cli/wildcards.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace t3d {
namespace {

TEST(FitsWildcardPattern, StarsQuestionMarksAndCase) {
  const struct {
    const char* pattern;
    const char* name;
    bool fits;
  } cases[] = {
      {"*.t3d", "e1.t3d", true},
      {"*.t3d", "E1.T3D", true},
      {"*.t3d", "e1.t3dx", false},  // what a short name E1~1.T3D would let through
      {"*.t3d", "e1.t3d.bak", false},
      {"e?.t3d", "e1.t3d", true},
      {"e?.t3d", "e12.t3d", false},
      {"e?.t3d", "e.t3d", false},
      {"e?.t3d", "e\xC3\x84.t3d", true},  // one character of two bytes
      {"*ab", "aab", true},               // the star takes back what it took
      {"a*b*c", "aXbYbZc", true},
      {"a*b", "aXbYc", false},
      {"*", "", true},
      {"*.*", "e1", true},  // a final ".*" may match nothing
      {"e*.*", "e1.t3d", true},
      {"e*.*", "x1", false},
      {"\xC3\x84*", "\xC3\xA4pfel", false},  // beyond ASCII, case counts here
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitsWildcardPattern(c.pattern, c.name), c.fits) << c.pattern << " " << c.name;
  }
}

// A stand-in for the system's matching: the names it gives for each
// pattern, and the patterns it was asked about.
struct FakeFinder {
  std::map<std::string, std::vector<WildcardMatch>> found;
  std::vector<std::string> asked;

  WildcardFinder Finder() {
    return [this](const std::string& pattern) {
      asked.push_back(pattern);
      auto it = found.find(pattern);
      return it == found.end() ? std::vector<WildcardMatch>{} : it->second;
    };
  }
};

TEST(ExpandWildcards, MatchesInNameOrderWithTheFolderAsTyped) {
  FakeFinder system;
  const std::vector<WildcardMatch> listing = {
      {"b.t3d"},   {"A.t3d"},        {"c map \xC3\x84.T3D"}, {"."}, {".."}, {"hidden.t3d", true},
      {"e1.t3dx"}, {"a-Unreal.t3d"},
  };
  system.found = {{"maps\\*.t3d", listing},      {"maps/*.t3d", listing},
                  {"C:*.t3d", {{"e1.t3d"}}},     {"\\\\?\\C:\\maps\\?1.t3d", {{"e1.t3d"}}},
                  {"*.*", {{"e1"}, {"e2.t3d"}}}, {"\xC3\x84*", {{"\xC3\xA4pfel.t3d"}}},
                  {"old*", {{"old.t3d", true}}}};
  const struct {
    std::string argument;
    std::vector<std::string> want;
  } cases[] = {
      // "-" comes before "." as in a folder listing.
      {"maps\\*.t3d", {"maps\\a-Unreal.t3d", "maps\\A.t3d", "maps\\b.t3d", "maps\\c map \xC3\x84.T3D"}},
      {"maps/*.t3d", {"maps/a-Unreal.t3d", "maps/A.t3d", "maps/b.t3d", "maps/c map \xC3\x84.T3D"}},
      {"C:*.t3d", {"C:e1.t3d"}},
      {"\\\\?\\C:\\maps\\?1.t3d", {"\\\\?\\C:\\maps\\e1.t3d"}},
      {"*.*", {"e1", "e2.t3d"}},
      // The system matched without regard to case beyond ASCII: trusted.
      {"\xC3\x84*", {"\xC3\xA4pfel.t3d"}},
      // Nothing, or nothing but hidden files: the pattern stays as typed.
      {"nothing*.t3d", {"nothing*.t3d"}},
      {"old*", {"old*"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandWildcards(c.argument, system.Finder()), c.want) << c.argument;
}

// Wildcards count in the last component of a path only, as the system
// matches them there alone; a path without any is not looked up.
TEST(ExpandWildcards, OnlyTheLastComponentIsAPattern) {
  FakeFinder system;
  for (const std::string argument : {"e1.t3d", "m*\\e1.t3d", "m?/x/e1.t3d", "", "-"}) {
    EXPECT_EQ(ExpandWildcards(argument, system.Finder()), std::vector<std::string>{argument}) << argument;
  }
  EXPECT_EQ(system.asked, std::vector<std::string>{});
}

}  // namespace
}  // namespace t3d
