/*
 * Checks the handlers for smoke and sunlight actors, which both change the class in the opening
 * line and insert lines around it. Smoke gets a whole block above its opening line, sunlight gets
 * property lines directly below. Most tests call a handler on the opening line's index, then
 * compare the full text and how far lineOffset grew. The last one runs a map through Convert,
 * where later actors have already been moved by earlier insertions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace t3d {
namespace {

using testing::Convert;
using testing::Loaded;
using testing::Map;

constexpr const char* kSmoke = "Begin Actor Class=Smoke01 Name=Smoke01_3";
constexpr const char* kHoseDest = "Begin Actor Class=SmokeHoseDest Name=Smoke01_3";

TEST(HandleSmoke, AddsAHoseBlockAboveWithTheFirstLocationLine) {
  // A line counts when "Location=" follows a space, wherever that is in the line; a tab or the
  // start of the line does not do. The first such line is copied whole, trailing blank included,
  // and also stays in the actor.
  struct Case {
    const char* what;
    std::vector<std::string> properties;
    const char* copied;  // the hose block's middle line
  } cases[] = {
      {"location",
       {"    Tag=a", "  Location=(X=1.000000) ", "    Location=(X=2.000000)"},
       "  Location=(X=1.000000) "},
      {"none", {"    Tag=a"}, ""},
      {"name ending in Location", {"    OldLocation=(X=1.000000)"}, ""},
      {"no blank in front", {"Location=(X=1.000000)", "\tLocation=(X=2.000000)"}, ""},
      {"later in the line", {"    Foo=1 Location=(X=1.000000)"}, "    Foo=1 Location=(X=1.000000)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> input = {"Begin Map", kSmoke};
    input.insert(input.end(), c.properties.begin(), c.properties.end());
    input.push_back("End Actor");
    Loaded map(input);
    map.converter.HandleSmoke(1);

    std::vector<std::string> want = {"Begin Map", "Begin Actor Class=SmokeHose", c.copied, "End Actor",
                                     kHoseDest};
    want.insert(want.end(), c.properties.begin(), c.properties.end());
    want.push_back("End Actor");
    EXPECT_EQ(map.Lines(), want) << c.what;
    // Three lines go in even when no location is found, because the middle one is then inserted
    // empty.
    EXPECT_EQ(map.converter.lineOffset, 3) << c.what;
  }
}

// The location is not taken from a block that never closes, even though the line is there.
TEST(HandleSmoke, BlockWithoutClosingLineGetsAnEmptyLocation) {
  Loaded map({kSmoke, "    Location=(X=1.000000)"});
  map.converter.HandleSmoke(0);
  EXPECT_EQ(map.Lines(), (std::vector<std::string>{"Begin Actor Class=SmokeHose", "", "End Actor", kHoseDest,
                                                   "    Location=(X=1.000000)"}));
}

TEST(HandleSunLight, RadiusAlwaysBrightnessWhenMissing) {
  constexpr const char* kSun = "Begin Actor Class=SunLight Name=SunLight2";
  constexpr const char* kDistant = "Begin Actor Class=DistantLightActor Name=SunLight2";
  // The radius goes directly below the opening line, even if the block already has one, which then
  // stays further down. A brightness of 255 goes above it unless the block has its own, found only
  // with a blank in front and before a closing "End Actor".
  struct Case {
    const char* what;
    std::vector<std::string> input;
    std::vector<std::string> want;
  } cases[] = {
      {"with brightness",
       {kSun, "    LightBrightness=64", "    LightHue=10", "End Actor"},
       {kDistant, "    NewLightRadius=2816", "    LightBrightness=64", "    LightHue=10", "End Actor"}},
      {"without brightness",
       {kSun, "    LightHue=10", "End Actor"},
       {kDistant, "    LightBrightness=255", "    NewLightRadius=2816", "    LightHue=10", "End Actor"}},
      {"brightness key without the blank",
       {kSun, "LightBrightness=64", "End Actor"},
       {kDistant, "    LightBrightness=255", "    NewLightRadius=2816", "LightBrightness=64", "End Actor"}},
      {"radius already there",
       {kSun, "    LightBrightness=64", "    NewLightRadius=100", "End Actor"},
       {kDistant, "    NewLightRadius=2816", "    LightBrightness=64", "    NewLightRadius=100",
        "End Actor"}},
      {"brightness after the block",
       {kSun, "End Actor", "    LightBrightness=64"},
       {kDistant, "    LightBrightness=255", "    NewLightRadius=2816", "End Actor",
        "    LightBrightness=64"}},
      {"no closing line",
       {kSun, "    LightBrightness=64"},
       {kDistant, "    LightBrightness=255", "    NewLightRadius=2816", "    LightBrightness=64"}},
  };
  for (const Case& c : cases) {
    Loaded map(c.input);
    map.converter.HandleSunLight(0);
    EXPECT_EQ(map.Lines(), c.want) << c.what;
    // The offset grows by 1 when only the radius is added and by 2 when brightness is added too.
    EXPECT_EQ(map.converter.lineOffset, static_cast<int64_t>(c.want.size() - c.input.size())) << c.what;
  }
}

// Through the pass: the inserted hose blocks are not visited, and each smoke
// actor gets its own hose right above it.
TEST(HandleSmoke, EverySmokeActorOfAMap) {
  std::string input =
      Map({"Begin Map", "Begin Actor Class=Smoke01 Name=Smoke0", "    Location=(X=1.000000)", "End Actor",
           "Begin Actor Class=Smoke01 Name=Smoke1", "    Location=(X=2.000000)", "End Actor", "End Map"});
  // The first hose moves the second smoke actor from index 4 to 7, and its own hose moves it on to
  // 10.
  EXPECT_EQ(Convert(input).text,
            Map({"Begin Map", "Begin Actor Class=SmokeHose", "    Location=(X=1.000000)", "End Actor",
                 "Begin Actor Class=SmokeHoseDest Name=Smoke0", "    Location=(X=1.000000)", "End Actor",
                 "Begin Actor Class=SmokeHose", "    Location=(X=2.000000)", "End Actor",
                 "Begin Actor Class=SmokeHoseDest Name=Smoke1", "    Location=(X=2.000000)", "End Actor",
                 "End Map"}));
}

}  // namespace
}  // namespace t3d
