// The ways a large map is converted faster: the work some steps hand to
// threads of their own, the search of the text before the lightning links
// walk the lines, the finished lines handed on during the pass. Each must
// give the outcome that the plain way gives, in a conversion that ends or
// one that fails halfway.

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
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
using testing::Outcome;
using testing::RandomMap;

// Work handed to other threads (the map's lines found in two halves, the
// marks of " Tag=" found during the pass) changes nothing, in a conversion
// that ends or one that fails halfway.
TEST(ConverterThreads, ConvertAsOneThreadDoes) {
  const MapShape shapes[] = {{60, 3, 50, 20, 0}, {60, 3, 10, 50, 10}};
  for (const MapShape& shape : shapes) {
    for (uint32_t seed = 1; seed <= 150; ++seed) {
      const std::string map = RandomMap(seed, shape);
      ExpectSameOutcome(ConvertWith(map, Tuning().run_min_lines, 0),
                        ConvertWith(map, Tuning().run_min_lines, SIZE_MAX), "seed " + std::to_string(seed));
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
    ExpectSameOutcome(ConvertWith(map, Tuning().run_min_lines, 0),
                      ConvertWith(map, Tuning().run_min_lines, SIZE_MAX), std::to_string(count) + " pairs");
  }
}

// The lightning links search the text for what could link before they walk
// the lines, and skip the walk when nothing can: that changes nothing.
TEST(ConverterLinks, SearchingTheTextFirstChangesNothing) {
  const MapShape shapes[] = {{60, 3, 50, 20, 0}, {60, 3, 10, 50, 10}};
  for (const MapShape& shape : shapes) {
    for (uint32_t seed = 1; seed <= 150; ++seed) {
      const std::string map = RandomMap(seed, shape);
      ExpectSameOutcome(ConvertWith(map, Tuning().run_min_lines, 0),
                        ConvertWith(map, Tuning().run_min_lines, 0, nullptr, false),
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
  const MapShape shapes[] = {{60, 3, 50, 20, 0}, {60, 3, 10, 50, 10}, {60, 2, 90, 0, 0}, {60, 3, 100, 50, 0}};
  for (const MapShape& shape : shapes) {
    for (uint32_t seed = 1; seed <= 150; ++seed) {
      const std::string map = RandomMap(seed, shape);
      ExpectSameOutcome(ConvertWith(map, Tuning().run_min_lines, 0, &counts),
                        ConvertWith(map, Tuning().run_min_lines, SIZE_MAX), "seed " + std::to_string(seed));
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
  ExpectSameOutcome(ConvertWith(Map(lamps), Tuning().run_min_lines, 0, &counts),
                    ConvertWith(Map(lamps), Tuning().run_min_lines, SIZE_MAX), "lamps");
  // Lines were handed on, linked lines among them, and none had to be
  // taken back for a link (the user's renames still take them back).
  EXPECT_GT(counts.handed, 100u);
  EXPECT_GT(counts.linked, 0u);
  EXPECT_EQ(counts.stopped_by_links, 0u);
  EXPECT_GT(counts.stopped, 10u);
}

std::string Actor(const std::string& opening, const std::vector<std::string>& properties) {
  std::string block = "Begin Actor " + opening + "\n";
  for (const std::string& property : properties) block += "    " + property + "\n";
  return block + "End Actor\n";
}

// Lines that link to lightning met further down are handed on with their
// links made, once, and the map is the one converted without handing on.
TEST(ConverterHandsOnLines, LinksMadeBeforeHandingOn) {
  const std::string storm = Actor("Class=Lightning Name=Lightning0", {"LightTag=Storm", "Tag=Rumble"});
  const std::string rumble = Actor("Class=RandomLightning Name=R0",
                                   {"Event=Rumble", "MaxLightningTime=9.5", "MinLightningTime=1.25"});
  const std::string lamp = Actor("Class=BoxyLamp Name=BoxyLamp0", {"DrawScale=0.5"});
  std::string many_lights;
  for (int n = 0; n < 200; ++n)
    many_lights += Actor("Class=Light Name=Light" + std::to_string(n), {"Tag=Storm"});
  std::vector<std::string> long_block(50, "LightBrightness=64");
  long_block.emplace_back("Tag=Storm");
  struct Case {
    const char* name;
    std::string map;
    bool linked;           // linked lines were handed on
    bool stopped = false;  // and then taken back, as the links reach among them
  } cases[] = {
      {"a light above its lightning", Actor("Class=Light Name=Light0", {"Tag=Storm"}) + lamp + storm, true},
      {"a sound above its random lightning", storm + lamp + rumble, true},
      {"two records for one sound", storm + lamp + rumble + rumble, true},
      {"a time that opens a block",
       storm + lamp +
           Actor("Class=RandomLightning Name=R1", {"Event=Rumble", "MinLightningTime=Begin Actor"}) + rumble,
       true},
      {"a tag far below its opening line", Actor("Class=Light Name=Light0", long_block) + lamp + storm, true},
      {"lights in many batches", many_lights + lamp + storm, true},
      {"nothing links", many_lights + lamp + rumble, false},
      // The statue's rename takes "Begin" with it: the tag below joins the
      // sound above, whose lines were handed on.
      {"an opening line that stops opening a block",
       "\nBegin ActorDynamicAmbientSound Tag=Storm\n\nActor Class=MordethStatueBegin Actor Tag=Storm\nEnd "
       "Actor\n"
       "Actor Class=RandomLightning\nEvent=Storm\nEnd Actor\n",
       false, true},
      {"a block left open above the lightning",
       Actor("Class=Light Name=Light0", {"Tag=Storm"}) + "Begin Actor Class=BoxyLamp Name=Open\n" + storm,
       false},
  };
  for (const Case& test : cases) {
    const std::string map = "Begin Map\n" + test.map + "End Map\n";
    HandOnCounts counts;
    ExpectSameOutcome(ConvertWith(map, Tuning().run_min_lines, 0, &counts),
                      ConvertWith(map, Tuning().run_min_lines, SIZE_MAX), test.name);
    EXPECT_EQ(counts.linked, test.linked ? 1u : 0u) << test.name;
    EXPECT_EQ(counts.stopped_by_links, test.stopped ? 1u : 0u) << test.name;
  }
}

// `map` converted by a ConverterType as it is, and handing on every batch
// it can, with at most one line in `copy_share` a linked copy.
template <typename ConverterType>
struct HandedOn {
  HandedOn(const std::string& map, size_t copy_share, size_t lightning_share = 1)
      : handing_on({}, HandOnTuning(copy_share, lightning_share)) {
    plain.LoadText(map);
    plain.parseT3D();
    handing_on.LoadText(map);
    handing_on.HandFinishedLinesTo(kept);
    handing_on.parseT3D();
  }
  static Tuning HandOnTuning(size_t copy_share, size_t lightning_share) {
    Tuning tuning;
    tuning.thread_min_bytes = 0;
    tuning.hand_on_lines = 1;
    tuning.linked_copy_share = copy_share;
    tuning.lightning_line_share = lightning_share;
    return tuning;
  }

  ConverterType plain;
  ConverterType handing_on;
  testing::LinesKept kept{handing_on.lines};
};

// Where links are dense, the handing on ends: the lines handed on by then
// keep their links, and the rest are taken from the converter.
TEST(ConverterHandsOnLines, DenseLinksEndTheHandingOn) {
  std::string map = "Begin Map\n";
  for (int n = 0; n < 40; ++n)
    map += Actor("Class=BoxyLamp Name=BoxyLamp" + std::to_string(n), {"DrawScale=0.5"});
  // Each lamp below ends a batch that holds a light.
  for (int n = 0; n < 40; ++n) {
    map += Actor("Class=Light Name=Light" + std::to_string(n), {"Tag=Storm"});
    map += Actor("Class=BoxyLamp Name=Lamp" + std::to_string(n), {"DrawScale=0.5"});
  }
  map += Actor("Class=Lightning Name=L0", {"LightTag=Storm"}) + "End Map\n";
  const HandedOn<Converter> converted(map, 8);
  const testing::LinesKept& kept = converted.kept;
  EXPECT_TRUE(kept.linked_any());
  EXPECT_FALSE(kept.stopped);
  EXPECT_TRUE(kept.drained);
  // The lamps (five lines each, once converted) and some of the lights
  // after them: with one line in eight copied at most, the handing on
  // stops when 201 + 8n lines handed on hold 2n copied, at n = 25.
  EXPECT_GT(kept.kept.size(), 201u + 10 * 8);
  EXPECT_LT(kept.kept.size(), 201u + 30 * 8);
  kept.ExpectFirstLines();
  EXPECT_EQ(converted.handing_on.OutputText(), converted.plain.OutputText());
}

// A map crowded with lightning hands on nothing, and converts the same.
TEST(ConverterHandsOnLines, DenseLightningHandsOnNothing) {
  std::string map = "Begin Map\n";
  for (int n = 0; n < 40; ++n) {
    map += Actor("Class=Light Name=Light" + std::to_string(n), {"Tag=Storm"});
    map += Actor("Class=BoxyLamp Name=Lamp" + std::to_string(n), {"DrawScale=0.5"});
    map += Actor("Class=Lightning Name=L" + std::to_string(n), {"LightTag=Storm"});
  }
  map += "End Map\n";
  // One lightning actor in nine lines (40 in 362): more than one in ten
  // hands on nothing, one in eight is let through.
  const HandedOn<Converter> crowded(map, 1, 10);
  EXPECT_EQ(crowded.kept.batches, 0u);
  EXPECT_EQ(crowded.handing_on.OutputText(), crowded.plain.OutputText());
  const HandedOn<Converter> allowed(map, 1, 8);
  EXPECT_GT(allowed.kept.batches, 0u);
  EXPECT_TRUE(allowed.kept.linked_any());
  EXPECT_EQ(allowed.handing_on.OutputText(), allowed.plain.OutputText());
}

// A converter whose lightning records what it was not told to before the
// pass stops handing on, and its map is still the one it converts.
struct RecordsMore : Converter {
  using Converter::Converter;
  void HandleLightning(size_t index) override {
    Converter::HandleLightning(index);
    lightTags.emplace_back("Calm");
  }
};

TEST(ConverterHandsOnLines, RecordsOtherThanToldStopTheHandingOn) {
  const std::string map = "Begin Map\n" + Actor("Class=Light Name=Light0", {"Tag=Calm"}) +
                          Actor("Class=Light Name=Light1", {"Tag=Storm"}) +
                          Actor("Class=Lightning Name=L0", {"LightTag=Storm"}) + "End Map\n";
  const HandedOn<RecordsMore> converted(map, 1);
  EXPECT_TRUE(converted.kept.linked_any());
  EXPECT_TRUE(converted.kept.stopped);
  EXPECT_EQ(converted.handing_on.OutputText(), converted.plain.OutputText());
  EXPECT_NE(converted.plain.OutputText().find("Class=DistanceLightning Name=Light0"), std::string::npos);
}

// A map that gives every thread site work: lines to find in halves,
// UTF-8 to check, lightning that records tags and events, and lines that
// link to them in both halves of the map.
std::string MapForEveryThread() {
  std::string map = "Begin Map\n";
  for (int n = 0; n < 200; ++n) {
    // Strings built from named parts: GCC 12 at -O3 warns of an overlap in
    // "literal" + std::to_string(...) that cannot happen.
    const std::string number = std::to_string(n);
    const std::string tag = std::string("T") + std::to_string(n % 7);
    map += Actor("Class=Lightning Name=L" + number, {"LightTag=" + tag});
    map += Actor("Class=RandomLightning Name=R" + number, {"Event=" + tag});
    map += Actor("Class=Light Name=Light" + number, {"Tag=" + tag});
    map += Actor("Class=DynamicAmbientSound Name=S" + number, {"Tag=" + tag + " \u00e9"});
  }
  return map + "End Map\n";
}

// The one switch turns every thread of the conversion off, however large
// the map; the output stays the same.
TEST(ConverterThreads, TheSwitchStartsNone) {
  const std::string map = MapForEveryThread();
  const Outcome with_threads_off = [&] {
    Tuning off;
    off.threads = false;
    off.thread_min_bytes = 0;
    const size_t before = ThreadsStarted();
    Converter converter({}, off);
    converter.LoadText(map);
    EXPECT_FALSE(converter.CanHandOnLines());
    converter.parseT3D();
    EXPECT_EQ(ThreadsStarted(), before) << "a thread was started with the threads off";
    Outcome outcome;
    outcome.text = converter.OutputText();
    return outcome;
  }();
  const size_t before = ThreadsStarted();
  const Outcome with_threads = ConvertWith(map, Tuning().run_min_lines, 0);
  EXPECT_GT(ThreadsStarted(), before) << "the map gives the threads no work: the test tests nothing";
  EXPECT_EQ(with_threads_off.text, with_threads.text);
}

// Where the system has no thread to give, every site does its work on the
// caller's thread, with the same outcome.
TEST(ConverterThreads, NoThreadToBeHadConvertsTheSame) {
  const std::string with_error =
      MapForEveryThread() + "Begin Actor Class=BoxyLamp\n    DrawScale=x\nEnd Actor\n";
  for (const std::string& map : {MapForEveryThread(), with_error}) {
    const Outcome want = ConvertWith(map, Tuning().run_min_lines, SIZE_MAX);
    NoThreadsBeside refused;
    const size_t before = ThreadsStarted();
    HandOnCounts counts;
    ExpectSameOutcome(ConvertWith(map, Tuning().run_min_lines, 0, &counts), want, "no thread to be had");
    EXPECT_EQ(ThreadsStarted(), before);
  }
}

}  // namespace
}  // namespace t3d
