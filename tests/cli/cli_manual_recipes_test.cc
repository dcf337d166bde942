// The manual's jq recipes, taken from its own text and run with jq on the
// JSON of real runs, so that what a reader copies from the manual does what
// the manual says it does.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "cli/run_binary.h"

namespace t3d {
namespace {

using testing::ScratchDir;

#ifndef T3DCONV_SOURCE_DIR
#error "T3DCONV_SOURCE_DIR names the sources, where the manual is"
#endif

// A recipe of the manual: "t3dconv ARGS... maps/*.t3d | jq OPTION 'FILTER'".
struct Recipe {
  std::string text;               // as the manual shows it, for messages
  std::vector<std::string> args;  // t3dconv's, the maps' wildcard last
  std::string jq_option;          // "-c" or "-r"
  std::string filter;
};

// `line` of the manual as it reads: groff's "\-" is a hyphen, "\e" a
// backslash.
std::string Unescaped(const std::string& line) {
  std::string text;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '-' || line[i + 1] == 'e')) {
      text.push_back(line[++i] == '-' ? '-' : '\\');
    } else {
      text.push_back(line[i]);
    }
  }
  return text;
}

// The recipe of the manual line `text`, when it is one.
std::optional<Recipe> RecipeOf(const std::string& text) {
  const size_t pipe = text.find(" | jq ");
  if (!text.starts_with("t3dconv ") || pipe == std::string::npos) return std::nullopt;
  Recipe recipe{text, {}, {}, {}};
  std::istringstream command(text.substr(0, pipe));
  std::string word;
  command >> word;  // t3dconv
  while (command >> word) recipe.args.push_back(word);
  const std::string jq = text.substr(pipe + 6);
  const size_t quote = jq.find('\'');
  if (quote == std::string::npos || !jq.ends_with('\'')) return std::nullopt;
  recipe.jq_option = jq.substr(0, jq.find(' '));
  recipe.filter = jq.substr(quote + 1, jq.size() - quote - 2);
  return recipe;
}

// The jq recipes of the manual, in its order.
std::vector<Recipe> RecipesOfTheManual() {
  std::ifstream manual(T3DCONV_SOURCE_DIR "/doc/t3dconv.1.in");
  std::vector<Recipe> recipes;
  std::string line;
  while (std::getline(manual, line)) {
    if (std::optional<Recipe> recipe = RecipeOf(Unescaped(line))) recipes.push_back(*recipe);
  }
  return recipes;
}

bool HaveJq() { return std::system("jq --version >/dev/null 2>&1") == 0; }

// What jq prints for `recipe` on `json`.
std::string RunJq(const ScratchDir& dir, const Recipe& recipe, const std::string& json) {
  dir.Write(".filter", recipe.filter);
  dir.Write(".json", json);
  const std::string command =
      "jq " + recipe.jq_option + " -f '" + (dir / ".filter") + "' '" + (dir / ".json") + "' 2>&1";
  std::string printed;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) printed.append(buffer, got);
    ::pclose(pipe);
  }
  return printed;
}

// The recipe's run of t3dconv on the maps of `dir`/maps, the wildcard
// expanded as the shell would (in name order).
std::string RunRecipe(const ScratchDir& dir, const Recipe& recipe, const std::vector<std::string>& maps) {
  std::vector<std::string> args(recipe.args.begin(), recipe.args.end() - 1);
  for (const std::string& map : maps) args.push_back("maps/" + map);
  return testing::Run(testing::Binary(), args, dir.path()).out;
}

const std::string kNeedsCrates =
    "Begin Map\nBegin Actor Class=Crate Name=Crate0\n    Mesh=LodMesh'CrateMeshes.Crate'\n"
    "    Skin=Texture'UnrealShare.Wood'\nEnd Actor\nEnd Map\n";
const std::string kBadNumber = "Begin Polygon Flags=8192\nBegin Polygon Flags=1-2\nx\n";

struct RecipeCase {
  const char* name;
  std::vector<std::string> maps;     // in maps/, kNeedsCrates but e3.t3d, which fails
  std::vector<std::string> printed;  // by each recipe of the manual, in order
};

class ManualRecipes : public ::testing::TestWithParam<RecipeCase> {};

TEST_P(ManualRecipes, DoWhatTheManualSays) {
  if (!HaveJq()) GTEST_SKIP() << "jq is not installed (scripts/install-deps installs it)";
  const RecipeCase& c = GetParam();
  const std::vector<Recipe> recipes = RecipesOfTheManual();
  ASSERT_EQ(recipes.size(), c.printed.size())
      << "the manual's jq recipes changed: this test expects " << c.printed.size();
  ScratchDir dir;
  std::filesystem::create_directory(dir / "maps");
  for (const std::string& map : c.maps) dir.Write("maps/" + map, map == "e3.t3d" ? kBadNumber : kNeedsCrates);
  for (size_t i = 0; i < recipes.size(); ++i) {
    ASSERT_EQ(recipes[i].args.back(), "maps/*.t3d") << recipes[i].text;
    EXPECT_EQ(RunJq(dir, recipes[i], RunRecipe(dir, recipes[i], c.maps)), c.printed[i]) << recipes[i].text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    OfTheManual, ManualRecipes,
    ::testing::Values(
        // The maps that were not converted, the total left out; then the
        // packages to port.
        RecipeCase{
            "Campaign",
            {"e1.t3d", "e2.t3d", "e3.t3d"},
            {"{\"map\":\"maps/e3.t3d\",\"output\":\"maps/e3-Unreal.t3d\",\"outcome\":\"failed\","
             "\"written\":false,\"reason\":\"\\\"1-2\\\" is not a whole number\",\"error\":\"\\\"1-2\\\" "
             "is not a whole number\",\"line\":2}\n",
             "CrateMeshes\n"}},
        // A run of one map has its total as well.
        RecipeCase{"OneMap", {"e1.t3d"}, {"", "CrateMeshes\n"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace t3d
