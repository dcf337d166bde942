// The summary of a conversion, through the library: exact text for small maps
// of each kind of conversion and for the example map, and the JSON form read
// back by a small parser and checked field by field.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <utility>
#include <variant>

#include "source_file.h"
#include "t3dconv/t3dconv.h"

namespace {

// The summary lines that follow the first, which names the map.
std::vector<std::string> SummaryOf(const std::string& map) {
  t3dconv::Result converted = t3dconv::ConvertMap(map, t3dconv::MapOptions{.summarize = true});
  EXPECT_TRUE(converted.ok()) << converted.error;
  t3dconv::Result result;
  result.outputPath = "m-Unreal.t3d";
  result.summary = converted.summary;
  std::vector<std::string> lines = t3dconv::SummaryText("m.t3d", result);
  EXPECT_EQ(lines.at(0), "Summary: m.t3d -> m-Unreal.t3d");
  lines.erase(lines.begin());
  return lines;
}

// One map with the summary it must give. The name becomes part of the test's name, so it must be
// unique and made of letters, digits and underscores.
struct SummaryCase {
  const char* name;
  std::string map;
  std::vector<std::string> summary;
};

std::vector<SummaryCase> SummaryCases() {
  return {
      {"NothingToConvert",
       "Begin Map\nBegin Actor Class=Brush Name=Brush0\nEnd Actor\nBegin Actor Class=Brush Name=Brush1\n"
       "End Actor\nBegin Actor Class=PlayerStart Name=PlayerStart0\nEnd Actor\nEnd Map\n",
       {"  converted: none", "  unchanged classes: 2 Brush, 1 PlayerStart",
        "  lines: 8 read, 0 rewritten, 0 added",
        "  note: no actor of the source game's classes was found; is this a map of another game?"}},
      // Renames, in the order of the class table whatever the map's order;
      // a reference renamed on a line of its own is rewritten but no actor.
      {"Renames",
       "Begin Actor Class=RainCyd Name=RainCyd0\nEnd Actor\n"
       "Begin Actor Class=WOTZoneInfo Name=WOTZoneInfo0\nEnd Actor\n"
       "Begin Actor Class=RainCyd Name=RainCyd1\n    Region=(Zone=WOTZoneInfo'MyLevel.WOTZoneInfo0')\nEnd "
       "Actor\n",
       {"  converted: 1 WOTZoneInfo -> ZoneInfo, 2 RainCyd -> RainEmitter", "  unchanged classes: none",
        "  lines: 7 read, 4 rewritten, 0 added"}},
      // A lightning without radius or sound gets both inserted; the sound
      // is a package's to port.
      {"HandlerInsertingLines",
       "Begin Actor Class=Lightning Name=Lightning0\nEnd Actor\n",
       {"  converted: 1 Lightning -> UIThunder", "  unchanged classes: none",
        "  lines: 2 read, 1 rewritten, 2 added", "  needs: 1 package to port: Environment (Sound: 1)"}},
      // The light tagged like the lightning becomes DistanceLightning, which
      // no row of the table does, so it comes last; the sound gets times.
      // (An actor on the map's first line is never found by the links.)
      {"LightningLinks",
       "Begin Map\nBegin Actor Class=Lightning Name=Lightning0\n    LightTag=Storm\n    Tag=Bolt\nEnd Actor\n"
       "Begin Actor Class=Light Name=Light0\n    Tag=Storm\nEnd Actor\n"
       "Begin Actor Class=Light Name=Light1\n    Tag=Calm\nEnd Actor\n"
       "Begin Actor Class=RandomLightning Name=RandomLightning0\n    Event=Bolt\nEnd Actor\nEnd Map\n",
       {"  converted: 1 Lightning -> DynamicAmbientSound, 1 Light -> DistanceLightning",
        "  linked: 1 light -> DistanceLightning, 1 sound given re-check times",
        "  unchanged classes: 1 Light, 1 RandomLightning", "  lines: 15 read, 2 rewritten, 4 added",
        "  needs: 1 package to port: Environment (Sound: 1)"}},
      // Two random lightnings with one event link the one sound twice (it
      // gets two pairs of times): it is one sound linked.
      {"SoundLinkedByTwoEvents",
       "Begin Map\nBegin Actor Class=Lightning Name=Lightning0\n    LightTag=Storm\n    Tag=Bolt\nEnd Actor\n"
       "Begin Actor Class=RandomLightning Name=RandomLightning0\n    Event=Bolt\nEnd Actor\n"
       "Begin Actor Class=RandomLightning Name=RandomLightning1\n    Event=Bolt\nEnd Actor\nEnd Map\n",
       {"  converted: 1 Lightning -> DynamicAmbientSound",
        "  linked: 0 lights -> DistanceLightning, 1 sound given re-check times",
        "  unchanged classes: 2 RandomLightning", "  lines: 12 read, 1 rewritten, 6 added",
        "  needs: 1 package to port: Environment (Sound: 1)"}},
      // A placed item is renamed through the item table; the champion has
      // no row and keeps its class.
      {"ItemRenames",
       "Begin Actor Class=AngrealInvSeeker Name=AngrealInvSeeker0\nEnd Actor\n"
       "Begin Actor Class=AngrealInvChampion Name=AngrealInvChampion0\nEnd Actor\n",
       {"  converted: 1 AngrealInvSeeker -> RazorJack", "  unchanged classes: 1 AngrealInvChampion",
        "  lines: 4 read, 1 rewritten, 0 added"}},
      // Only the opening line counts, its first Class= names the class up to
      // a blank or tab, and a line without Class= is no actor.
      {"WhatCountsAsAnActor",
       "Begin Actor Name=NoClass\nEnd Actor\nBegin Actor Class=Brush\tName=Brush0 Class=Other\nEnd Actor\n"
       "    Begin Actor Class=Brush\n    Class=RainCyd\n",
       {"  converted: none", "  unchanged classes: 2 Brush", "  lines: 6 read, 0 rewritten, 0 added",
        "  note: no actor of the source game's classes was found; is this a map of another game?"}},
      {"EmptyMap",
       "",
       {"  converted: none", "  unchanged classes: none", "  lines: 0 read, 0 rewritten, 0 added",
        "  note: no actor of the source game's classes was found; is this a map of another game?"}},
  };
}

// Carries just the parameter. GoogleTest registers its runs under Maps/Summary, so they stay apart
// from the plain tests below that use the suite name Summary.
class Summary : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(Summary, Text) { EXPECT_EQ(SummaryOf(GetParam().map), GetParam().summary); }

// The generator replaces the running number in a test's name, so a failure reads
// Maps/Summary.Text/Renames and can be picked by a filter.
INSTANTIATE_TEST_SUITE_P(Maps, Summary, ::testing::ValuesIn(SummaryCases()),
                         [](const auto& info) { return std::string(info.param.name); });

using t3d::testing::ReadSource;

// The README shows the summary of the example map; it must be the one the
// converter gives.
TEST(Summary, OfTheExampleMapIsTheOneInTheReadme) {
  const std::string map = ReadSource("examples/sample.t3d");
  ASSERT_FALSE(map.empty());
  t3dconv::Result converted = t3dconv::ConvertMap(map, t3dconv::MapOptions{.summarize = true});
  ASSERT_TRUE(converted.ok());
  t3dconv::Result result;
  result.outputPath = "examples/sample-Unreal.t3d";
  result.summary = converted.summary;
  std::string shown;
  for (const std::string& line : t3dconv::SummaryText("examples/sample.t3d", result))
    shown += "    " + line + "\n";
  EXPECT_NE(ReadSource("README.md").find(shown), std::string::npos) << "README.md should show:\n" << shown;
  EXPECT_EQ(converted.summary.ActorsConverted(), 38u);
  EXPECT_EQ(converted.summary.linesAdded + converted.summary.linesRead,
            static_cast<size_t>(std::count(converted.output.begin(), converted.output.end(), '\n')));
}

// A count of one is singular, and the linked line shows only when something
// was linked.
TEST(Summary, CountsInWords) {
  const struct {
    size_t lights, sounds;
    std::vector<std::string> linked;
  } links[] = {
      {0, 0, {}},
      {1, 0, {"  linked: 1 light -> DistanceLightning, 0 sounds given re-check times"}},
      {2, 1, {"  linked: 2 lights -> DistanceLightning, 1 sound given re-check times"}},
  };
  for (const auto& c : links) {
    t3dconv::Result result;
    result.summary.linkedLights = c.lights;
    result.summary.linkedSounds = c.sounds;
    std::vector<std::string> linked;
    for (const std::string& line : t3dconv::SummaryText("m.t3d", result))
      if (line.starts_with("  linked:")) linked.push_back(line);
    EXPECT_EQ(linked, c.linked) << c.lights << " lights, " << c.sounds << " sounds";
  }
  const struct {
    size_t maps, actors;
    std::string text;
  } totals[] = {
      {1, 1, "Total: 1 map converted, 0 skipped, 0 failed; 1 actor converted"},
      {0, 0, "Total: 0 maps converted, 0 skipped, 0 failed; 0 actors converted"},
      {2, 7, "Total: 2 maps converted, 0 skipped, 0 failed; 7 actors converted"},
  };
  for (const auto& c : totals) {
    EXPECT_EQ(t3dconv::TotalText(t3dconv::RunTotal{.converted = c.maps, .actorsConverted = c.actors}),
              c.text);
  }
  // The maps a fatal error left alone, only when there are some.
  EXPECT_EQ(t3dconv::TotalText(t3dconv::RunTotal{.failed = 1, .notTried = 3}),
            "Total: 0 maps converted, 0 skipped, 1 failed, 3 not tried; 0 actors converted");
}

// The needs in words: a line each only when it has something to say,
// packages in the order given, kinds as the map writes them.
TEST(Summary, NeedsInWords) {
  using Needs = t3dconv::MapNeeds;
  const t3dconv::PackageNeed ambient{"Ambient", false, 1, {{"Sound", 1}}};
  const t3dconv::PackageNeed foo{"Foo", false, 3, {{"Texture", 2}, {"Sound", 1}}};
  const t3dconv::PackageNeed unreal_i{"UnrealI", true, 12, {{"Class", 12}}};
  const struct {
    const char* name;
    Needs needs;
    std::vector<std::string> lines;
  } cases[] = {
      {"nothing", {}, {}},
      {"one package to port, one of Unreal's",
       {{ambient, unreal_i}, {}, 0},
       {"  needs: 1 package to port: Ambient (Sound: 1)", "  uses from Unreal: UnrealI (Class: 12)"}},
      {"several kinds",
       {{ambient, foo}, {}, 0},
       {"  needs: 2 packages to port: Ambient (Sound: 1), Foo (Texture: 2, Sound: 1)"}},
      {"Unreal's only", {{unreal_i}, {}, 0}, {"  uses from Unreal: UnrealI (Class: 12)"}},
      {"kinds as the map writes them",
       {{{"P",
          false,
          12,
          {{"Mesh", 2}, {"Sky", 2}, {"Music", 2}, {"Box", 2}, {"Day", 2}, {"Class", 1}, {"LevelInfo", 1}}}},
        {},
        0},
       {"  needs: 1 package to port: P (Mesh: 2, Sky: 2, Music: 2, Box: 2, Day: 2, Class: 1, LevelInfo: 1)"}},
      {"surfaces", {{}, {{"Wall", 2}, {"Floor", 1}}, 0}, {"  surfaces: 3 polygons use 2 textures"}},
      {"one surface", {{}, {{"Wall", 1}}, 0}, {"  surfaces: 1 polygon uses 1 texture"}},
      {"surfaces without a texture too",
       {{}, {{"Wall", 2}}, 1},
       {"  surfaces: 2 polygons use 1 texture, 1 polygon has no texture"}},
      {"surfaces without a texture only", {{}, {}, 2}, {"  surfaces: 2 polygons have no texture"}},
  };
  for (const auto& c : cases) EXPECT_EQ(t3dconv::NeedsText(c.needs), c.lines) << c.name;
}

// A list too long for one readable line takes a line for each item,
// indented under its head; a short one stays on its line.
TEST(Summary, LongListsTakeALineEach) {
  t3dconv::Result result;
  result.outputPath = "m-Unreal.t3d";
  result.summary.sourceGameActors = 1;
  result.summary.converted = {{"RainCyd", "RainEmitter", 2}};
  for (int i = 0; i < 12; ++i) {
    result.summary.unchanged.push_back({"MyCrate" + std::to_string(i), 1});
    result.summary.needs.packages.push_back({"Pack" + std::to_string(i), false, 1, {{"StaticMesh", 1}}});
  }
  std::vector<std::string> want = {"Summary: m.t3d -> m-Unreal.t3d", "  converted: 2 RainCyd -> RainEmitter",
                                   "  unchanged classes:"};
  for (int i = 0; i < 12; ++i) want.push_back("    1 MyCrate" + std::to_string(i));
  want.push_back("  lines: 0 read, 0 rewritten, 0 added");
  want.push_back("  needs: 12 packages to port:");
  for (int i = 0; i < 12; ++i) want.push_back("    Pack" + std::to_string(i) + " (StaticMesh: 1)");
  EXPECT_EQ(t3dconv::SummaryText("m.t3d", result), want);
}

// Without being asked for, no summary is made.
TEST(Summary, OnlyWhenAskedFor) {
  t3dconv::Result result = t3dconv::ConvertMap("Begin Actor Class=RainCyd Name=R\n");
  EXPECT_EQ(result.summary.linesRead, 0u);
  EXPECT_TRUE(result.summary.converted.empty());
}

// A line given whole to ConvertMapLines may hold control characters, quotes
// and backslashes in its class name; the lines are the summary's.
TEST(Summary, CountsLinesAsGiven) {
  t3dconv::Result result = t3dconv::ConvertMapLines(
      {"Begin Actor Class=A\rB Name=X", "Begin Actor Class=RainCyd"}, t3dconv::MapOptions{.summarize = true});
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.summary.linesRead, 2u);
  ASSERT_EQ(result.summary.unchanged.size(), 1u);
  EXPECT_EQ(result.summary.unchanged[0].name, "A\rB");
}

// A small JSON reader: enough to take the summary apart.
struct Json;
using JsonObject = std::map<std::string, Json>;
using JsonArray = std::vector<Json>;
// One JSON value of any kind. Arrays and objects sit behind shared pointers because Json is still
// incomplete here and cannot hold itself. Copies therefore share their children, which does no
// harm as nothing changes a value once it is read.
struct Json {
  std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<JsonArray>,
               std::shared_ptr<JsonObject>>
      value;
  // Throws if this is no object or lacks the key, which GoogleTest reports as a failure of the
  // test. A misspelt or missing field thus cannot pass unnoticed.
  const Json& operator[](const std::string& key) const {
    return std::get<std::shared_ptr<JsonObject>>(value)->at(key);
  }
  const Json& operator[](size_t i) const { return std::get<std::shared_ptr<JsonArray>>(value)->at(i); }
  // For keys that must be absent, where operator[] would throw.
  bool Has(const std::string& key) const {
    return std::get<std::shared_ptr<JsonObject>>(value)->count(key) > 0;
  }
  // The length of an array; for any other kind of value, objects included, std::get throws.
  size_t size() const { return std::get<std::shared_ptr<JsonArray>>(value)->size(); }
  const std::string& str() const { return std::get<std::string>(value); }
  double num() const { return std::get<double>(value); }
};

// Reads by recursive descent: Value looks at the next character and hands over to Object, Array or
// String, and the first two call Value again for what they contain. Each method starts at `at_`
// and leaves it just behind what it read. It is stricter than JSON itself, as it also refuses
// duplicate keys and escapes of characters beyond ASCII.
class JsonReader {
 public:
  // Keeps a view and no copy, so the text must outlive the reader.
  explicit JsonReader(std::string_view text) : text_(text) {}

  // The one value that `text` holds; fails the test on anything else.
  Json ReadAll() {
    Json json = Value();
    Blanks();
    // A second record or stray text behind the first value is an error, not something to ignore.
    if (at_ != text_.size()) Fail("text after the value");
    return json;
  }

 private:
  // Records the failure with its position and then throws, so it never returns. The callers rely
  // on this and go on without checking anything.
  void Fail(const std::string& what) {
    ADD_FAILURE() << what << " at byte " << at_ << " of " << text_;
    throw std::runtime_error(what);
  }
  // Skips the four characters that JSON allows between tokens.
  void Blanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }
  char Next() {
    // Text that is cut short ends here, with a failure and not with a read past the end.
    if (at_ >= text_.size()) Fail("unexpected end");
    return text_[at_++];
  }
  // Skips blanks before the character. String does not, so its callers must have skipped them
  // already.
  void Expect(char c) {
    Blanks();
    if (Next() != c) Fail(std::string("expected ") + c);
  }
  Json Value() {
    Blanks();
    if (at_ >= text_.size()) Fail("no value");
    // Looks without taking: Object, Array and String each consume their own opening character.
    char c = text_[at_];
    if (c == '{') return Object();
    if (c == '[') return Array();
    if (c == '"') return {String()};
    for (auto [word, value] :
         {std::pair<std::string_view, Json>{"true", {true}}, {"false", {false}}, {"null", {nullptr}}}) {
      // Matches the start of the rest only. In "truex" the x stays behind and is refused by
      // whoever called Value, since it is neither the end, a comma nor a closing bracket.
      if (text_.substr(at_).starts_with(word)) {
        at_ += word.size();
        return value;
      }
    }
    // Finds where the number ends: for "10, " it stops at the comma, two bytes on. If not one
    // character fits, this is no value at all.
    size_t end = at_;
    while (end < text_.size() &&
           std::string_view("-+.eE0123456789").find(text_[end]) != std::string_view::npos)
      ++end;
    if (end == at_) Fail("bad value");
    Json number{std::stod(std::string(text_.substr(at_, end - at_)))};
    at_ = end;
    return number;
  }
  Json Object() {
    auto object = std::make_shared<JsonObject>();
    Expect('{');
    Blanks();
    // The empty object is taken here, because the loop wants a key first. For the same reason a
    // comma before the closing brace is refused: String finds the brace where a quote must be.
    if (text_[at_] == '}') return ++at_, Json{object};
    for (;;) {
      Blanks();
      std::string key = String();
      Expect(':');
      // A std::map would quietly keep the first of two equal keys, so the result of emplace is
      // checked. The map also sorts its keys, so their order in the text is lost.
      if (!object->emplace(key, Value()).second) Fail("duplicate key " + key);
      Blanks();
      char c = Next();
      if (c == '}') return {object};
      if (c != ',') Fail("expected , or }");
    }
  }
  Json Array() {
    auto array = std::make_shared<JsonArray>();
    Expect('[');
    Blanks();
    // As for objects, an empty array is taken before the loop; after a comma Value refuses the
    // closing bracket.
    if (text_[at_] == ']') return ++at_, Json{array};
    for (;;) {
      array->push_back(Value());
      Blanks();
      char c = Next();
      if (c == ']') return {array};
      if (c != ',') Fail("expected , or ]");
    }
  }
  std::string String() {
    if (Next() != '"') Fail("expected a string");
    std::string out;
    for (;;) {
      // As unsigned char, because the bytes of a UTF-8 character are negative in a signed char and
      // would be taken for control characters below.
      auto c = static_cast<unsigned char>(Next());
      if (c == '"') return out;
      if (c < 0x20) Fail("raw control character in a string");
      // Characters beyond ASCII pass through here byte by byte and come out as the same UTF-8.
      if (c != '\\') {
        out.push_back(static_cast<char>(c));
        continue;
      }
      switch (char e = Next()) {
        case '"':
        case '\\':
        case '/':
          out.push_back(e);
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'u': {
          // Four hex digits follow the u, which Next has already taken: 001b gives 27, and `at_`
          // then moves past them.
          unsigned code = static_cast<unsigned>(std::stoul(std::string(text_.substr(at_, 4)), nullptr, 16));
          at_ += 4;
          // Below 0x80 the code is one byte of UTF-8, so the single push_back is enough. Anything
          // higher must stand in the text as itself.
          if (code >= 0x80) Fail("only control characters are escaped");
          out.push_back(static_cast<char>(code));
          break;
        }
        default:
          // Needs no break, as Fail throws.
          Fail("bad escape");
      }
    }
  }

  std::string_view text_;
  // Index of the next byte to read. It only grows, so nothing is read twice.
  size_t at_ = 0;
};

// The reader is gone on return, but the values hold their own strings and do not point into
// `text`.
Json ParseJson(const std::string& text) { return JsonReader(text).ReadAll(); }

// The note of a map in which no actor is of a class the built-in
// conversion handles, most likely a map of another game; the count in JSON.
TEST(Summary, ActorsOfTheSourceGame) {
  const struct {
    const char* name;
    std::string map;
    double actors;
  } cases[] = {
      {"another game's classes",
       "Begin Actor Class=Brush Name=B\nEnd Actor\nBegin Actor Class=Light Name=L\n", 0},
      {"no actor", "Begin Map\nEnd Map\n", 0},
      {"one converted", "Begin Actor Class=Brush Name=B\nEnd Actor\nBegin Actor Class=RainCyd Name=R\n", 1},
      {"an item of the table", "Begin Actor Class=AngrealInvSeeker Name=A\nEnd Actor\n", 1},
  };
  const std::string note =
      "  note: no actor of the source game's classes was found; is this a map of another game?";
  for (const auto& c : cases) {
    t3dconv::Result converted = t3dconv::ConvertMap(c.map, t3dconv::MapOptions{.summarize = true});
    t3dconv::Result result;
    result.summary = converted.summary;
    const std::vector<std::string> text = t3dconv::SummaryText("m.t3d", result);
    EXPECT_EQ(text.back() == note, c.actors == 0) << c.name;
    EXPECT_EQ(ParseJson(t3dconv::SummaryJson("m.t3d", result))["source_game_actors"].num(), c.actors)
        << c.name;
  }
}

TEST(SummaryJson, ConvertedMapFieldByField) {
  // Class names with a quote, a backslash, a control character and a
  // character beyond ASCII, as a map may hold them.
  t3dconv::Result converted =
      t3dconv::ConvertMapLines({"Begin Actor Class=Lightning Name=L0", "    LightTag=Storm", "End Actor",
                                "Begin Actor Class=Light Name=L1", "    Tag=Storm", "End Actor",
                                "Begin Actor Class=Odd\"Q\\B\x01\x1f\xc3\xa9 Name=O", "End Actor",
                                "Begin Actor Class=RainCyd", "Begin Actor Class=RainCyd"},
                               t3dconv::MapOptions{.summarize = true});
  ASSERT_TRUE(converted.ok());
  t3dconv::Result result;
  result.outputPath = "maps/e1-Unreal.t3d";
  result.summary = converted.summary;
  const std::string line = t3dconv::SummaryJson("maps/\"e1\".t3d", result);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  Json json = ParseJson(line);
  EXPECT_EQ(json["map"].str(), "maps/\"e1\".t3d");
  EXPECT_EQ(json["output"].str(), "maps/e1-Unreal.t3d");
  EXPECT_EQ(json["outcome"].str(), "converted");
  EXPECT_TRUE(std::get<bool>(json["written"].value));
  EXPECT_EQ(json["lines"]["read"].num(), 10);
  EXPECT_EQ(json["lines"]["rewritten"].num(), 4);
  EXPECT_EQ(json["lines"]["added"].num(), 2);
  ASSERT_EQ(json["converted"].size(), 3u);
  const std::vector<std::tuple<std::string, std::string, double>> changes = {
      {"RainCyd", "RainEmitter", 2},
      {"Lightning", "DynamicAmbientSound", 1},
      {"Light", "DistanceLightning", 1}};
  for (size_t i = 0; i < changes.size(); ++i) {
    EXPECT_EQ(json["converted"][i]["from"].str(), std::get<0>(changes[i])) << i;
    EXPECT_EQ(json["converted"][i]["to"].str(), std::get<1>(changes[i])) << i;
    EXPECT_EQ(json["converted"][i]["actors"].num(), std::get<2>(changes[i])) << i;
  }
  ASSERT_EQ(json["unchanged"].size(), 1u);
  EXPECT_EQ(json["unchanged"][0]["class"].str(), "Odd\"Q\\B\x01\x1f\xc3\xa9");
  EXPECT_EQ(json["unchanged"][0]["actors"].num(), 1);
  EXPECT_EQ(json["links"]["lights"].num(), 1);
  EXPECT_EQ(json["links"]["sounds"].num(), 0);
  // The lightning and the two rains; a light is any Unreal map's.
  EXPECT_EQ(json["source_game_actors"].num(), 3);
  // The lightning's sound, inserted by the conversion.
  ASSERT_EQ(json["needs"]["packages"].size(), 1u);
  EXPECT_EQ(json["needs"]["packages"][0]["package"].str(), "Environment");
  EXPECT_EQ(json["needs"]["surface_textures"].size(), 0u);
  EXPECT_EQ(json["needs"]["untextured_polygons"].num(), 0);
  EXPECT_FALSE(json.Has("error"));
  // The dry run says nothing was written.
  EXPECT_FALSE(std::get<bool>(ParseJson(t3dconv::SummaryJson("m", result, true))["written"].value));
}

// Each package with its kinds, textures with the polygons drawn with them;
// a texture's name is the map's text, escaped.
TEST(SummaryJson, Needs) {
  t3dconv::Result converted = t3dconv::ConvertMapLines(
      {"Begin Actor Class=Brush Name=B", "    A=Sound'Ambient.Wind',B=Texture'UnrealShare.Skins.Sky'",
       "    C=Music'Ambient.Song',D=Sound'Ambient.Rain'", "    Begin Polygon Texture=Wall\x1b\"Q",
       "    Begin Polygon Texture=Wall\x1b\"Q", "    Begin Polygon", "End Actor"},
      t3dconv::MapOptions{.summarize = true});
  ASSERT_TRUE(converted.ok());
  t3dconv::Result result;
  result.summary = converted.summary;
  Json needs = ParseJson(t3dconv::SummaryJson("m.t3d", result))["needs"];
  ASSERT_EQ(needs["packages"].size(), 2u);
  const Json& ambient = needs["packages"][0];
  EXPECT_EQ(ambient["package"].str(), "Ambient");
  EXPECT_FALSE(std::get<bool>(ambient["unreal"].value));
  EXPECT_EQ(ambient["references"].num(), 3);
  EXPECT_EQ(ambient["kinds"]["Sound"].num(), 2);
  EXPECT_EQ(ambient["kinds"]["Music"].num(), 1);
  EXPECT_EQ(needs["packages"][1]["package"].str(), "UnrealShare");
  EXPECT_TRUE(std::get<bool>(needs["packages"][1]["unreal"].value));
  EXPECT_EQ(needs["packages"][1]["kinds"]["Texture"].num(), 1);
  ASSERT_EQ(needs["surface_textures"].size(), 1u);
  EXPECT_EQ(needs["surface_textures"][0]["name"].str(), "Wall\x1b\"Q");
  EXPECT_EQ(needs["surface_textures"][0]["polygons"].num(), 2);
  EXPECT_EQ(needs["untextured_polygons"].num(), 1);
  // The kinds in the order of the list: most references first.
  const std::string line = t3dconv::SummaryJson("m.t3d", result);
  EXPECT_NE(line.find("\"kinds\": {\"Sound\": 2, \"Music\": 1}"), std::string::npos) << line;
}

TEST(SummaryJson, SkippedAndFailedMaps) {
  t3dconv::Result failed;
  failed.errorKind = t3dconv::ErrorKind::kInvalidNumber;
  failed.outputPath = "bad-Unreal.t3d";
  failed.error = "\"1-2\" is not a whole number";
  failed.errorLine = 2;
  Json json = ParseJson(t3dconv::SummaryJson("bad.t3d", failed));
  EXPECT_EQ(json["outcome"].str(), "failed");
  EXPECT_EQ(json["reason"].str(), "\"1-2\" is not a whole number");
  EXPECT_EQ(json["error"].str(), "\"1-2\" is not a whole number");
  EXPECT_EQ(json["line"].num(), 2);
  EXPECT_FALSE(json.Has("lines"));
  EXPECT_EQ(t3dconv::SummaryText("bad.t3d", failed),
            std::vector<std::string>{"Summary: bad.t3d failed at line 2: \"1-2\" is not a whole number"});
  failed.errorLine = 0;
  EXPECT_EQ(ParseJson(t3dconv::SummaryJson("bad.t3d", failed))["line"].num(), 0);
  EXPECT_EQ(t3dconv::SummaryText("bad.t3d", failed),
            std::vector<std::string>{"Summary: bad.t3d failed: \"1-2\" is not a whole number"});

  t3dconv::Result skipped;
  skipped.errorKind = t3dconv::ErrorKind::kSkippedNotAFile;
  skipped.outputPath = "dir-Unreal.t3d";
  skipped.error = "Is a directory";
  json = ParseJson(t3dconv::SummaryJson("dir", skipped));
  EXPECT_EQ(json["outcome"].str(), "skipped");
  EXPECT_EQ(json["reason"].str(), "Is a directory");
  EXPECT_FALSE(json.Has("line"));
  EXPECT_FALSE(std::get<bool>(json["written"].value));
  EXPECT_FALSE(json.Has("error"));
  EXPECT_EQ(t3dconv::SummaryText("dir", skipped),
            std::vector<std::string>{"Summary: dir skipped: Is a directory"});
}

// A file name is bytes: one that is not UTF-8 still gives valid JSON.
TEST(SummaryJson, FileNameNotUtf8) {
  t3dconv::Result skipped;
  skipped.errorKind = t3dconv::ErrorKind::kSkippedNotAFile;
  Json json = ParseJson(t3dconv::SummaryJson("caf\xe9\xc3\xa9.t3d", skipped));
  EXPECT_EQ(json["map"].str(), "caf\xef\xbf\xbd\xc3\xa9.t3d");
}

TEST(SummaryJson, Total) {
  t3dconv::RunTotal total;
  t3dconv::Result converted;
  converted.summary.converted = {{"A", "B", 3}, {"C", "D", 2}};
  total.Add(converted);
  total.Add(converted);
  t3dconv::Result failed;
  failed.errorKind = t3dconv::ErrorKind::kCannotRead;
  total.Add(failed);
  t3dconv::Result skipped;
  skipped.errorKind = t3dconv::ErrorKind::kSkippedNotAFile;
  total.Add(skipped);
  EXPECT_EQ(t3dconv::TotalText(total), "Total: 2 maps converted, 1 skipped, 1 failed; 10 actors converted");
  Json json = ParseJson(t3dconv::TotalJson(total));
  EXPECT_EQ(json["total"]["converted"].num(), 2);
  EXPECT_EQ(json["total"]["skipped"].num(), 1);
  EXPECT_EQ(json["total"]["failed"].num(), 1);
  EXPECT_EQ(json["total"]["not_tried"].num(), 0);
  EXPECT_EQ(json["total"]["actors"].num(), 10);
  total.notTried = 4;
  EXPECT_EQ(ParseJson(t3dconv::TotalJson(total))["total"]["not_tried"].num(), 4);
}

// The classes the maps left unchanged, each once with its actors added up
// over the maps, most first, then by name; a failed map adds none.
TEST(SummaryJson, TotalUnchanged) {
  t3dconv::RunTotal total;
  t3dconv::Result first;
  first.summary.unchanged = {{"MyCrate", 5}, {"Brush", 2}, {"Zed", 1}};
  t3dconv::Result second = first;
  second.summary.unchanged = {{"Brush", 4}, {"MyCrate", 1}, {"Alpha", 1}};
  t3dconv::Result failed = first;
  failed.errorKind = t3dconv::ErrorKind::kInvalidNumber;
  total.Add(first);
  total.Add(std::move(second));
  total.Add(failed);
  Json json = ParseJson(t3dconv::TotalJson(total));
  const std::vector<std::pair<std::string, double>> want = {
      {"Brush", 6}, {"MyCrate", 6}, {"Alpha", 1}, {"Zed", 1}};
  ASSERT_EQ(json["total"]["unchanged"].size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(json["total"]["unchanged"][i]["class"].str(), want[i].first) << i;
    EXPECT_EQ(json["total"]["unchanged"][i]["actors"].num(), want[i].second) << i;
  }
}

// The total names what the converted maps need together, in words (after
// TotalText) and in its JSON record; failed maps add nothing. The same
// whether the results are copied into it or moved.
TEST(SummaryJson, TotalNeeds) {
  const auto converted = [](const std::string& map) {
    t3dconv::Result result;
    result.summary = t3dconv::ConvertMap(map, t3dconv::MapOptions{.summarize = true}).summary;
    return result;
  };
  for (const bool moved : {true, false}) {
    t3dconv::RunTotal total;
    t3dconv::Result first =
        converted("    A=Sound'Ambient.Wind'\n    B=Class'UnrealI.Skaarj'\nBegin Polygon Texture=Wall\n");
    t3dconv::Result second =
        converted("    A=Sound'Ambient.Rain'\n    B=Texture'JamesT.Floor'\nBegin Polygon Texture=Wall\n");
    if (moved) {
      total.Add(std::move(first));
      total.Add(std::move(second));
    } else {
      total.Add(first);
      total.Add(second);
    }
    t3dconv::Result failed = converted("    A=Sound'Lost.Wind'\n");
    failed.errorKind = t3dconv::ErrorKind::kInvalidNumber;
    total.Add(failed);
    EXPECT_EQ(total.converted, 2u);
    EXPECT_EQ(total.failed, 1u);
    EXPECT_EQ(t3dconv::NeedsText(total.needs),
              (std::vector<std::string>{
                  "  needs: 2 packages to port: Ambient (Sound: 2), JamesT (Texture: 1)",
                  "  uses from Unreal: UnrealI (Class: 1)", "  surfaces: 2 polygons use 1 texture"}))
        << moved;
    Json needs = ParseJson(t3dconv::TotalJson(total))["total"]["needs"];
    ASSERT_EQ(needs["packages"].size(), 3u);
    EXPECT_EQ(needs["packages"][0]["package"].str(), "Ambient");
    EXPECT_EQ(needs["packages"][0]["kinds"]["Sound"].num(), 2);
    EXPECT_EQ(needs["packages"][1]["package"].str(), "JamesT");
    EXPECT_EQ(needs["packages"][2]["package"].str(), "UnrealI");
    EXPECT_EQ(needs["surface_textures"][0]["polygons"].num(), 2);
  }
}

}  // namespace
