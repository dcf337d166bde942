// Runs of unclosed blocks: converted through the run's indexes, a map must
// come out exactly as when every handler goes over its block line by line,
// and the lines looked at must grow with the map, not with its square.

#include "converter/unclosed_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "converter/conversion_outcome.h"
#include "converter/converter.h"

namespace t3d {
namespace {

using testing::ConvertWith;
using testing::ExpectSameOutcome;
using testing::MapShape;
using testing::RandomMap;

// Every block through a run, or every block line by line.
void ExpectSameBothWays(const std::string& map, const std::string& what) {
  ExpectSameOutcome(ConvertWith(map, 0), ConvertWith(map, SIZE_MAX), what);
}

TEST(UnclosedRun, ConvertsAsLineByLine) {
  const struct {
    const char* name;
    MapShape shape;
    uint32_t maps;
  } kinds[] = {
      {"mostly unclosed", {60, 3, 10, 0, 0}, 300},
      {"half closed", {60, 3, 50, 0, 0}, 100},
      {"long blocks", {30, 8, 5, 0, 0}, 100},
      {"with rare lines", {60, 3, 10, 50, 0}, 300},
      {"with values that end the conversion", {60, 3, 10, 0, 10}, 200},
  };
  for (const auto& kind : kinds) {
    for (uint32_t seed = 1; seed <= kind.maps; ++seed) {
      ExpectSameBothWays(RandomMap(seed, kind.shape),
                         std::string(kind.name) + ", seed " + std::to_string(seed));
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// A map of `count` blocks of `properties` lines each under opening lines
// of `classes` in turn, and one End Actor line below them all.
std::string OneRun(std::initializer_list<std::string_view> classes, size_t count,
                   std::initializer_list<std::string_view> properties) {
  std::string map;
  for (size_t n = 0; n < count; ++n) {
    map.append("Begin Actor Class=").append(classes.begin()[n % classes.size()]);
    map.append(" Name=A").append(std::to_string(n)).append("\n");
    for (std::string_view line : properties) map.append(line).append("\n");
  }
  return map + "End Actor\n";
}

// A lamp whose scan goes on past its block counts the scales it owes the
// lines below and makes them when the pass comes (or something else reads
// the line first): runs long enough for the values to reach the end of
// their steps, each against the plain way.
TEST(UnclosedRun, CountedScalesConvertAsLineByLine) {
  const struct {
    const char* name;
    std::vector<std::string_view> classes;
    std::vector<std::string_view> properties;
  } cases[] = {
      {"candle stands", {"CandleStandA"}, {"    DrawScale=0.500000", "    Rotation=(Yaw=16384)"}},
      {"five classes",
       {"BoxyLamp", "MordethStatue", "GothicLamp", "CandleStandA", "SkullTorchWith"},
       {"    DrawScale=0.500000", "    Rotation=(Pitch=100,Yaw=16384,Roll=5)", "    LightType=LT_Steady"}},
      {"two lamps that scan to the end take turns",
       {"BoxyLamp", "CandleStandA", "MordethStatue"},
       {"    DrawScale=3e+38", "    Rotation=(Yaw=16384)"}},
      {"scale and rotation on one line",
       {"CandleStandA", "BarrelTap", "BoxyLamp"},
       {"    DrawScale=0.500000 Rotation=(Yaw=16384,Roll=5)"}},
      {"a scale read whole",
       {"CandleStandA", "Lightning"},
       {"    DrawScale=0.5 Event=Storm", "    LightTag=Storm"}},
      {"values that join what follows",
       {"CandleStandA", "BoxyLamp"},
       {"    DrawScale=200000e38", "    DrawScale=0.5.5", "    DrawScale=1e-40e"}},
      {"two scales on a line",
       {"CandleStandA", "MordethStatue"},
       {"    DrawScale=0.5 DrawScale=0.25 x DrawScale=2"}},
  };
  for (const auto& c : cases) {
    for (size_t count : {size_t{7}, size_t{700}}) {
      std::string map;
      for (size_t n = 0; n < count; ++n) {
        map.append("Begin Actor Class=").append(c.classes[n % c.classes.size()]);
        map.append(" Name=A").append(std::to_string(n)).append("\n");
        // Values of their own now and then, on paths not taken before.
        if (n % 5 == 3) map.append("    DrawScale=").append(std::to_string(n * 7919 % 1000)).append(".125\n");
        for (std::string_view line : c.properties) map.append(line).append("\n");
      }
      ExpectSameBothWays(map + "End Actor\n", std::string(c.name) + ", " + std::to_string(count) + " blocks");
    }
  }
}

// Doubling a run of unclosed blocks doubles the lines handlers look at: no
// block is scanned line by line to the End Actor at the bottom. (Going over
// each block line by line, the count grows fourfold.) A scale is rewritten
// by every lamp above it until its value stops shrinking, after a few
// hundred lamps from 1 (the candle stand's 0.81 takes longest): the maps
// start lower where that would hide the doubling at these sizes.
TEST(UnclosedRun, LinesLookedAtGrowWithTheMap) {
  struct Case {
    const char* name;
    std::function<std::string(size_t)> map;
  } cases[] = {
      {"bare lamps", [](size_t n) { return OneRun({"BoxyLamp"}, n, {}); }},
      {"lamps with a rotation and a scale",
       [](size_t n) {
         return OneRun({"BoxyLamp"}, n, {"    Rotation=(Yaw=16384)", "    DrawScale=1.000000"});
       }},
      {"candle stands, statues and torches with values",
       [](size_t n) {
         return OneRun({"CandleStandA", "MordethStatue", "GothicLamp", "BarrelTap"}, n,
                       {"    Rotation=(Yaw=16384)", "    DrawScale=1e-40", "    bBlockActors=False"});
       }},
      {"lightning with tags, sounds and events",
       [](size_t n) {
         return OneRun({"Lightning", "RandomLightning"}, n,
                       {"    LightTag=Storm", "    ThunderSound=\"Amb.Thunder\"", "    ThunderRadius=300",
                        "    Event=Storm", "    MaxLightningTime=9.000000"});
       }},
      {"pools with weights and entries",
       [](size_t n) {
         return OneRun({"CommonAngrealSpawnPool", "UncommonAngrealSpawnPool", "RareAngrealSpawnPool"}, n,
                       {"    Weight(12)=0", "    Pool(12)=Class'Angreal.AngrealInvIce'", "    Weight(1)=0",
                        "    Pool(3)=Class'Angreal.Unknown'", "    Pool(20)=Class'Angreal.AngrealInvFork'"});
       }},
      {"path nodes, smoke and sun lights",
       [](size_t n) {
         return OneRun({"WotPathNode", "Smoke01", "SunLight"}, n,
                       {"    bSnipe=True", "    Location=(X=1.000000)", "    LightBrightness=64"});
       }},
      {"every kind, some blocks closed",
       [](size_t n) {
         return RandomMap(7, {n, 3, 10, 0, 0});
       }},
  };
  for (const Case& c : cases) {
    const size_t small = ConvertWith(c.map(1000), Tuning().run_min_lines).lines_scanned;
    const size_t large = ConvertWith(c.map(2000), Tuning().run_min_lines).lines_scanned;
    EXPECT_LT(large, small * 5 / 2) << c.name << ": " << small << " lines looked at, then " << large;
  }
  // The count does see the square when blocks go line by line.
  const size_t small = ConvertWith(OneRun({"BoxyLamp"}, 1000, {}), SIZE_MAX).lines_scanned;
  const size_t large = ConvertWith(OneRun({"BoxyLamp"}, 2000, {}), SIZE_MAX).lines_scanned;
  EXPECT_GT(large, small * 7 / 2);
}

}  // namespace
}  // namespace t3d
