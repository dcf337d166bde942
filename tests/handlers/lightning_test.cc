#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "test_support.h"

namespace t3d {
namespace {

using testing::Loaded;

using Lines = std::vector<std::string>;

// A light tag found before End Actor selects DynamicAmbientSound; without one the block becomes
// UIThunder. Missing sound or radius lines are filled in directly under the opening line, radius
// first. An empty sound counts as missing for the default, yet its own line is still rewritten and
// kept. The keys act in sequence on the same line: "ThunderSound=A ThunderRadius=5" first becomes
// Sound'A ThunderRadius=5', then the radius key inside the quotes is renamed too, which also keeps
// the default radius from being added.
TEST(HandleLightning, ConvertsBlock) {
  struct Case {
    const char* name;
    Lines input;
    Lines want;
    // Tags in the order their lines appear; an empty value is recorded as well, so two tag lines
    // give two entries.
    Lines want_tags;
  } cases[] = {
      {"light tag only: both defaults, radius on top",
       {"Begin Actor Class=Lightning Name=Lightning0", "    LightTag=Storm", "End Actor",
        "    ThunderRadius=1"},
       {"Begin Actor Class=DynamicAmbientSound Name=Lightning0", "    TransientSoundRadius=5000.000000",
        "    Sounds(0)=Sound'Environment.Thunder10'", "    LightTag=Storm", "End Actor",
        "    ThunderRadius=1"},
       {"Storm"}},
      {"all three: quotes dropped, four-space sound line, radius value kept",
       {"Begin Actor Class=Lightning Name=Lightning1", "        ThunderSound=\"Amb.Thun\"der'2\"",
        "\tThunderRadius=2500.000000", "    LightTag=Storm", "End Actor"},
       {"Begin Actor Class=DynamicAmbientSound Name=Lightning1", "    Sounds(0)=Sound'Amb.Thunder'2'",
        "\tTransientSoundRadius=2500.000000", "    LightTag=Storm", "End Actor"},
       {"Storm"}},
      {"no light tag: UIThunder, the object name keeps its Lightning",
       {"Begin Actor Class=Lightning Name=Lightning2", "    ThunderRadius=800", "End Actor"},
       {"Begin Actor Class=UIThunder Name=Lightning2", "    Sounds(0)=Sound'Environment.Thunder10'",
        "    TransientSoundRadius=800", "End Actor"},
       {}},
      {"empty sound: rewritten and the default added",
       {"Begin Actor Class=Lightning Name=Lightning3", "    ThunderSound=\"\"", "    ThunderRadius=1",
        "End Actor"},
       {"Begin Actor Class=UIThunder Name=Lightning3", "    Sounds(0)=Sound'Environment.Thunder10'",
        "    Sounds(0)=Sound''", "    TransientSoundRadius=1", "End Actor"},
       {}},
      {"a later empty sound overwrites an earlier one",
       {"Begin Actor Class=Lightning Name=Lightning4", "    ThunderSound=Amb.A",
        "    ThunderSound=", "    ThunderRadius=1", "End Actor"},
       {"Begin Actor Class=UIThunder Name=Lightning4", "    Sounds(0)=Sound'Environment.Thunder10'",
        "    Sounds(0)=Sound'Amb.A'", "    Sounds(0)=Sound''", "    TransientSoundRadius=1", "End Actor"},
       {}},
      {"two light tags, one empty",
       {"Begin Actor Class=Lightning Name=Lightning5", "    LightTag=A",
        "    LightTag=", "    ThunderSound=S", "    ThunderRadius=1", "End Actor"},
       {"Begin Actor Class=DynamicAmbientSound Name=Lightning5", "    LightTag=A",
        "    LightTag=", "    Sounds(0)=Sound'S'", "    TransientSoundRadius=1", "End Actor"},
       {"A", ""}},
      {"each key is tested on the line as the previous key left it",
       {"Begin Actor Class=Lightning Name=Lightning6", "    ThunderSound=A ThunderRadius=5", "End Actor"},
       {"Begin Actor Class=UIThunder Name=Lightning6", "    Sounds(0)=Sound'A TransientSoundRadius=5'",
        "End Actor"},
       {}},
      {"no End Actor: no line is scanned",
       {"Begin Actor Class=Lightning Name=Lightning7", "    LightTag=Storm", "    ThunderRadius=10"},
       {"Begin Actor Class=UIThunder Name=Lightning7", "    TransientSoundRadius=5000.000000",
        "    Sounds(0)=Sound'Environment.Thunder10'", "    LightTag=Storm", "    ThunderRadius=10"},
       {}},
  };
  for (const Case& c : cases) {
    // A new converter for each case, so tags and lineOffset from one block cannot leak into the
    // next.
    Loaded map(c.input);
    map.converter.HandleLightning(0);
    EXPECT_EQ(map.Lines(), c.want) << c.name;
    EXPECT_EQ(map.converter.lightTags, c.want_tags) << c.name;
    // lineOffset must equal the number of lines inserted: the first case grows from 4 lines to 6,
    // giving 2. No expected text is shorter than its input, so the unsigned subtraction does not
    // wrap.
    EXPECT_EQ(map.converter.lineOffset, static_cast<int64_t>(c.want.size() - c.input.size())) << c.name;
  }
}

// A record is made only for a block with a non-empty event, and times that were not found stay
// empty strings. With Event=Old followed by "Event=Rumble MinLightningTime=4", the later line
// replaces the event and its whole remainder becomes the value, so the minimum time stays empty.
TEST(HandleRandomLightning, RecordsEventAndTimes) {
  using Record = std::array<std::string, 3>;  // event, max, min
  struct Case {
    const char* name;
    Lines input;
    const char* want_opening;
    std::vector<Record> want_records;
  } cases[] = {
      {"event and both times, class kept",
       {"Begin Actor Class=RandomLightning Name=RandomLightning0", "    Event=Rumble",
        "    MaxLightningTime=9.5000", "    MinLightningTime=2.000000", "End Actor"},
       "Begin Actor Class=RandomLightning Name=RandomLightning0",
       {{"Rumble", "9.5000", "2.000000"}}},
      {"no spawned lightning and no event: SpecialEvent, nothing recorded",
       {"Begin Actor Class=RandomLightning Name=RandomLightning1", "    bSpawnsLightning=False",
        "    MaxLightningTime=4", "End Actor"},
       "Begin Actor Class=SpecialEvent Name=RandomLightning1",
       {}},
      {"empty event: nothing recorded",
       {"Begin Actor Class=RandomLightning Name=RandomLightning2", "    Event=", "    MinLightningTime=1",
        "End Actor"},
       "Begin Actor Class=RandomLightning Name=RandomLightning2",
       {}},
      {"first key of a line wins, later lines overwrite",
       {"Begin Actor Class=RandomLightning Name=RandomLightning3", "    Event=Old",
        "    Event=Rumble MinLightningTime=4", "End Actor"},
       "Begin Actor Class=RandomLightning Name=RandomLightning3",
       {{"Rumble MinLightningTime=4", "", ""}}},
      {"no End Actor: no line is scanned",
       {"Begin Actor Class=RandomLightning Name=RandomLightning4", "    Event=Rumble",
        "    bSpawnsLightning=False"},
       "Begin Actor Class=RandomLightning Name=RandomLightning4",
       {}},
  };
  for (const Case& c : cases) {
    Loaded map(c.input);
    map.converter.HandleRandomLightning(0);
    Lines want = c.input;
    want[0] = c.want_opening;
    EXPECT_EQ(map.Lines(), want) << c.name;
    std::vector<Record> records;
    for (const auto& r : map.converter.rlEvents) {
      // The order must match Record, maximum before minimum, since all three are plain strings and
      // a swap would still compile.
      records.push_back({r.event, r.maxLightningTime, r.minLightningTime});
    }
    EXPECT_EQ(records, c.want_records) << c.name;
    // Recording inserts no lines, so later blocks keep their positions.
    EXPECT_EQ(map.converter.lineOffset, 0) << c.name;
  }
}

}  // namespace
}  // namespace t3d
