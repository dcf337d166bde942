// The ways a large map is converted faster: the work some steps hand to
// threads of their own, the search of the text before the lightning links
// walk the lines, the finished lines handed on during the pass. Each must
// give the outcome that the plain way gives, in a conversion that ends or
// one that fails halfway.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "converter/conversion_outcome.h"
#include "converter/converter.h"

namespace t3d {
namespace {

using testing::ConvertWith;
using testing::ExpectSameOutcome;
using testing::HandOnCounts;
using testing::Map;
using testing::MapShape;
using testing::RandomMap;

// Work handed to other threads (the map's lines found in two halves, the
// marks of " Tag=" found during the pass) changes nothing, in a conversion
// that ends or one that fails halfway.
TEST(ConverterThreads, ConvertAsOneThreadDoes) {
  const MapShape shapes[] = {{60, 3, 50, 20, 0}, {60, 3, 10, 50, 10}};
  for (const MapShape& shape : shapes) {
    for (uint32_t seed = 1; seed <= 150; ++seed) {
      const std::string map = RandomMap(seed, shape);
      ExpectSameOutcome(ConvertWith(map, Converter::kRunMinLines, 0),
                        ConvertWith(map, Converter::kRunMinLines, SIZE_MAX), "seed " + std::to_string(seed));
      if (::testing::Test::HasFailure()) return;
    }
  }
  // Maps where most lines link, to events of their own, so that wherever
  // the lines are cut in two a linking line stands next to the cut.
  for (size_t count = 1; count <= 24; ++count) {
    std::vector<std::string> lines = {"Begin Map",         "Begin Actor Class=RandomLightning Name=R0",
                                      "    Event=Rumble",  "    MaxLightningTime=9.5",
                                      "End Actor",         "Begin Actor Class=RandomLightning Name=R1",
                                      "    Event=Thunder", "    MinLightningTime=1.5",
                                      "End Actor"};
    for (size_t n = 0; n < count; ++n) {
      const std::string name = std::to_string(n);
      for (std::string_view line : {"Begin Actor Class=Lightning Name=Lightning", "    LightTag=Storm",
                                    n % 2 ? "    Tag=Rumble" : "    Tag=Thunder", "End Actor",
                                    "Begin Actor Class=Light Name=Light", "    Tag=Storm", "End Actor"}) {
        lines.emplace_back(line.starts_with("Begin") ? std::string(line) + name : std::string(line));
      }
    }
    lines.emplace_back("End Map");
    const std::string map = Map(lines);
    ExpectSameOutcome(ConvertWith(map, Converter::kRunMinLines, 0),
                      ConvertWith(map, Converter::kRunMinLines, SIZE_MAX), std::to_string(count) + " pairs");
  }
}

// The lightning links search the text for what could link before they walk
// the lines, and skip the walk when nothing can: that changes nothing.
TEST(ConverterLinks, SearchingTheTextFirstChangesNothing) {
  const MapShape shapes[] = {{60, 3, 50, 20, 0}, {60, 3, 10, 50, 10}};
  for (const MapShape& shape : shapes) {
    for (uint32_t seed = 1; seed <= 150; ++seed) {
      const std::string map = RandomMap(seed, shape);
      ExpectSameOutcome(ConvertWith(map, Converter::kRunMinLines, 0),
                        ConvertWith(map, Converter::kRunMinLines, 0, nullptr, false),
                        "seed " + std::to_string(seed));
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// Handing the finished lines on during the pass changes nothing, and the
// lines handed on are final: Stop comes before any of them changes (the
// lightning links and the user's renames may change them after the pass).
TEST(ConverterHandsOnLines, FinishedLinesAreFinal) {
  HandOnCounts counts;
  const MapShape shapes[] = {{60, 3, 50, 20, 0}, {60, 3, 10, 50, 10}, {60, 2, 90, 0, 0}};
  for (const MapShape& shape : shapes) {
    for (uint32_t seed = 1; seed <= 150; ++seed) {
      const std::string map = RandomMap(seed, shape);
      ExpectSameOutcome(ConvertWith(map, Converter::kRunMinLines, 0, &counts),
                        ConvertWith(map, Converter::kRunMinLines, SIZE_MAX), "seed " + std::to_string(seed));
      if (::testing::Test::HasFailure()) return;
    }
  }
  // Lamps each get lines of their own, more than the buffer has room for
  // at first: the slots grow while lines are handed out.
  std::vector<std::string> lamps = {"Begin Map"};
  for (size_t n = 0; n < 3000; ++n) {
    lamps.push_back("Begin Actor Class=BoxyLamp Name=BoxyLamp" + std::to_string(n));
    lamps.emplace_back("End Actor");
  }
  lamps.emplace_back("End Map");
  ExpectSameOutcome(ConvertWith(Map(lamps), Converter::kRunMinLines, 0, &counts),
                    ConvertWith(Map(lamps), Converter::kRunMinLines, SIZE_MAX), "lamps");
  // Both ways were taken.
  EXPECT_GT(counts.handed, 100u);
  EXPECT_GT(counts.stopped, 10u);
}

}  // namespace
}  // namespace t3d
