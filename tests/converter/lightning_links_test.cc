/*
 * Runs small actor maps through the converter and checks how it joins actors by tag values. A
 * `LightTag` turns the lights that carry its value as `Tag` into distance-lightning classes, and
 * the `Event` of a random-lightning actor gives recheck-time lines to the ambient sounds tagged
 * with it. Two tests go through the `Convert` helper and compare its text or its progress
 * messages. The other two drive a `Converter` themselves, where tuning and limit are set first,
 * then the text is loaded, then parsed. They compare the shortcut search with the plain walk, and
 * check the cap on added lines.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace t3d {
namespace {

using testing::Convert;
using testing::Map;

using Lines = std::vector<std::string>;

// Links work in both directions through the map. In the first case `Light0` stands above the actor
// whose `LightTag=Storm` names it and `LightFlicker0` stands below, yet both change class, while
// `TriggerLight0` with the same tag stays as it is. The `Event=Rumble` actor sets only
// `MaxLightningTime=9.5000`, so both sounds tagged `Rumble` get that maximum and the default
// minimum of 3.000000.
TEST(ProcessLightningEvents, LinksTagsAndEvents) {
  // Values match as a whole: `Storm` does not link `Storm2`, nor does `Rumble` link `Rumble2`. An
  // empty `LightTag=` after `LightTag=Storm` neither cancels the first nor links the light whose
  // own `Tag=` is empty.
  struct Case {
    const char* name;
    Lines input;
    // The whole expected output, untouched lines included. New recheck lines go directly below the
    // opening line of the sound, so a later record pushes an earlier one down: with times 1.0 and
    // 2.0 in the first record and none in the second, the defaults 7.000000 and 3.000000 come
    // first, then 2.0 and 1.0.
    Lines want;
  } cases[] = {
      {"lights and sounds before and after the actors that name them",
       {"Begin Map",
        "Begin Actor Class=Light Name=Light0",
        "    Tag=Storm",
        "End Actor",
        "Begin Actor Class=Lightning Name=Lightning0",
        "    LightTag=Storm",
        "    ThunderSound=Thunder.Crack",
        "    ThunderRadius=3000.000000",
        "    Tag=Rumble",
        "End Actor",
        "Begin Actor Class=RandomLightning Name=RandomLightning0",
        "    Event=Rumble",
        "    MaxLightningTime=9.5000",
        "End Actor",
        "Begin Actor Class=Lightning Name=Lightning1",
        "    LightTag=Storm",
        "    ThunderSound=Thunder.Crack",
        "    ThunderRadius=3000.000000",
        "    Tag=Rumble",
        "End Actor",
        "Begin Actor Class=LightFlicker Name=LightFlicker0",
        "    Tag=Storm",
        "End Actor",
        "Begin Actor Class=TriggerLight Name=TriggerLight0",
        "    Tag=Storm",
        "End Actor",
        "End Map"},
       {"Begin Map",
        "Begin Actor Class=DistanceLightning Name=Light0",
        "    Tag=Storm",
        "End Actor",
        "Begin Actor Class=DynamicAmbientSound Name=Lightning0",
        "    maxReCheckTime=9.5000",
        "    minReCheckTime=3.000000",
        "    LightTag=Storm",
        "    Sounds(0)=Sound'Thunder.Crack'",
        "    TransientSoundRadius=3000.000000",
        "    Tag=Rumble",
        "End Actor",
        "Begin Actor Class=RandomLightning Name=RandomLightning0",
        "    Event=Rumble",
        "    MaxLightningTime=9.5000",
        "End Actor",
        "Begin Actor Class=DynamicAmbientSound Name=Lightning1",
        "    maxReCheckTime=9.5000",
        "    minReCheckTime=3.000000",
        "    LightTag=Storm",
        "    Sounds(0)=Sound'Thunder.Crack'",
        "    TransientSoundRadius=3000.000000",
        "    Tag=Rumble",
        "End Actor",
        "Begin Actor Class=DistanceLightningFlicker Name=LightFlicker0",
        "    Tag=Storm",
        "End Actor",
        "Begin Actor Class=TriggerLight Name=TriggerLight0",
        "    Tag=Storm",
        "End Actor",
        "End Map"}},
      {"two records with one event: the later pair on top; only ambient sounds take them",
       {"Begin Map", "Begin Actor Class=RandomLightning Name=RandomLightning0", "    Event=Rumble",
        "    MinLightningTime=1.0", "    MaxLightningTime=2.0", "End Actor",
        "Begin Actor Class=RandomLightning Name=RandomLightning1", "    Event=Rumble", "End Actor",
        "Begin Actor Class=DynamicAmbientSound Name=DynamicAmbientSound0 Tag=Rumble", "End Actor",
        "Begin Actor Class=Trigger Name=Trigger0", "    Tag=Rumble", "End Actor",
        "Begin Actor Class=DynamicAmbientSound Name=DynamicAmbientSound1", "    Tag=Rumble", "End Actor",
        "End Map"},
       {"Begin Map",
        "Begin Actor Class=RandomLightning Name=RandomLightning0",
        "    Event=Rumble",
        "    MinLightningTime=1.0",
        "    MaxLightningTime=2.0",
        "End Actor",
        "Begin Actor Class=RandomLightning Name=RandomLightning1",
        "    Event=Rumble",
        "End Actor",
        "Begin Actor Class=DynamicAmbientSound Name=DynamicAmbientSound0 Tag=Rumble",
        "    maxReCheckTime=7.000000",
        "    minReCheckTime=3.000000",
        "    maxReCheckTime=2.0",
        "    minReCheckTime=1.0",
        "End Actor",
        "Begin Actor Class=Trigger Name=Trigger0",
        "    Tag=Rumble",
        "End Actor",
        "Begin Actor Class=DynamicAmbientSound Name=DynamicAmbientSound1",
        "    maxReCheckTime=7.000000",
        "    minReCheckTime=3.000000",
        "    maxReCheckTime=2.0",
        "    minReCheckTime=1.0",
        "    Tag=Rumble",
        "End Actor",
        "End Map"}},
      {"every Tag= of a line is tried, the records still come in list order",
       {"Begin Map", "Begin Actor Class=RandomLightning Name=RandomLightning0", "    Event=B",
        "    MaxLightningTime=1", "End Actor", "Begin Actor Class=RandomLightning Name=RandomLightning1",
        "    Event=A Tag=B", "    MaxLightningTime=2", "End Actor",
        "Begin Actor Class=DynamicAmbientSound Name=DynamicAmbientSound0", "    Tag=A Tag=B", "End Actor",
        "End Map"},
       {"Begin Map", "Begin Actor Class=RandomLightning Name=RandomLightning0", "    Event=B",
        "    MaxLightningTime=1", "End Actor", "Begin Actor Class=RandomLightning Name=RandomLightning1",
        "    Event=A Tag=B", "    MaxLightningTime=2", "End Actor",
        "Begin Actor Class=DynamicAmbientSound Name=DynamicAmbientSound0", "    maxReCheckTime=2",
        "    minReCheckTime=3.000000", "    maxReCheckTime=1", "    minReCheckTime=3.000000",
        "    Tag=A Tag=B", "End Actor", "End Map"}},
      {"whole values only; an empty light tag links nothing",
       {"Begin Map",
        "Begin Actor Class=Lightning Name=Lightning0",
        "    LightTag=Storm",
        "    LightTag=",
        "    ThunderSound=A",
        "    ThunderRadius=1",
        "    Tag=Rumble2",
        "End Actor",
        "Begin Actor Class=RandomLightning Name=RandomLightning0",
        "    Event=Rumble",
        "End Actor",
        "Begin Actor Class=Light Name=Light0",
        "    Tag=Storm2",
        "End Actor",
        "Begin Actor Class=Light Name=Light1",
        "    Tag=Storm",
        "End Actor",
        "Begin Actor Class=Light Name=Light2",
        "    Tag=",
        "End Actor",
        "Begin Actor Class=Light Name=Light3",
        "    Tag=Other",
        "End Actor",
        "End Map"},
       {"Begin Map",
        "Begin Actor Class=DynamicAmbientSound Name=Lightning0",
        "    LightTag=Storm",
        "    LightTag=",
        "    Sounds(0)=Sound'A'",
        "    TransientSoundRadius=1",
        "    Tag=Rumble2",
        "End Actor",
        "Begin Actor Class=RandomLightning Name=RandomLightning0",
        "    Event=Rumble",
        "End Actor",
        "Begin Actor Class=Light Name=Light0",
        "    Tag=Storm2",
        "End Actor",
        "Begin Actor Class=DistanceLightning Name=Light1",
        "    Tag=Storm",
        "End Actor",
        "Begin Actor Class=Light Name=Light2",
        "    Tag=",
        "End Actor",
        "Begin Actor Class=Light Name=Light3",
        "    Tag=Other",
        "End Actor",
        "End Map"}},
  };
  // Input and expected lines are joined by the same helper, so line ends cannot cause a
  // difference. Comparing the full text also catches a line that was added, lost or put in the
  // wrong place.
  for (const Case& c : cases) {
    EXPECT_EQ(Convert(Map(c.input)).text, Map(c.want)) << c.name;
  }
}

// Reduces the converter's messages to the progress steps of post-processing, in the order they
// were sent and with repeats kept. Other messages are dropped, so an empty result means that no
// such step was reported.
std::vector<std::string> PostProcessingProgress(const std::vector<std::string>& messages) {
  // The blank at the end belongs to the label, so that what is left after cutting it is just
  // "10%".
  constexpr std::string_view kLabel = "Info: Post-processing ";
  std::vector<std::string> out;
  for (const std::string& m : messages) {
    if (m.starts_with(kLabel)) out.push_back(m.substr(kLabel.size()));
  }
  return out;
}

// Both inputs have ten lines, so the size of the map cannot explain why only one reports progress.
// `LightTag=Storm` counts as recorded although no light carries it. A lightning actor without a
// `LightTag` and an empty `Event=` record nothing, and then no step is reported at all.
TEST(ProcessLightningEvents, ProgressOnlyWhenSomethingWasRecorded) {
  struct Case {
    const char* name;
    Lines input;
    std::vector<std::string> want;
  } cases[] = {
      // Ten lines, none inserted: 7/10 and 9/10 in single precision lie
      // just below 0.7 and 0.9.
      {"a recorded tag that links nothing",
       {"Begin Actor Class=Lightning Name=Lightning0", "    LightTag=Storm", "    ThunderSound=A",
        "    ThunderRadius=1", "End Actor", "a", "b", "c", "d", "e"},
       {"10%", "20%", "30%", "40%", "50%", "60%", "80%"}},
      {"nothing recorded",
       {"Begin Actor Class=Lightning Name=Lightning0", "    ThunderSound=A", "    ThunderRadius=1",
        "End Actor", "Begin Actor Class=RandomLightning Name=RandomLightning0", "    Event=", "End Actor",
        "a", "b", "c"},
       {}},
  };
  for (const Case& c : cases) {
    // Comparing the whole list checks the missing 70% and 90% as well as the steps that are
    // present.
    EXPECT_EQ(PostProcessingProgress(Convert(Map(c.input)).messages), c.want) << c.name;
  }
}

// Before walking the lines, the links search the text as read and the
// rewritten lines for a value that could link. Every kind of line that
// links must be found that way, whatever ends it; a near miss links
// nothing. Each map converts as it does when the lines are always walked.
TEST(ProcessLightningEvents, TheTextSearchFindsEveryLinkingLine) {
  // Records the light tag `Storm`. The fragments leave out `Begin Map`, which is put in front when
  // the input is assembled.
  const std::string storm = "Begin Actor Class=Lightning Name=Lightning0\n    LightTag=Storm\nEnd Actor\n";
  // Records the event `Rumble` without times, so a linked sound shows up through the default
  // recheck lines.
  const std::string rumble =
      "Begin Actor Class=RandomLightning Name=RandomLightning0\n    Event=Rumble\nEnd Actor\n";
  // Only the opening line: each case adds its own tag line and ending, since the line's ending is
  // often what is being tested.
  const std::string light = "Begin Actor Class=Light Name=Light0\n";
  const std::string sound = "Begin Actor Class=DynamicAmbientSound Name=Sound0\n";
  struct Case {
    const char* name;
    std::string input;
    // Whether the output must show a link. Without it, a case would also pass if the search and
    // the plain walk both missed the link.
    bool links;
  } cases[] = {
      {"a light's tag as read", storm + light + "    Tag=Storm\nEnd Actor\n", true},
      {"indented by one blank, the mark at the line's start", storm + light + " Tag=Storm\nEnd Actor\n",
       true},
      {"a value the pass's rewrite made, then a rewritten value that links nothing",
       "Begin Actor Class=Lightning Name=Lightning0\n    LightTag=NavigationPoint'MyLevel.P0'\nEnd Actor\n" +
           light + "    Tag=WotPathNode'MyLevel.P0'\nEnd Actor\n" + light +
           "    Tag=WotPathNode'MyLevel.P1'\nEnd Actor\n",
       true},
      {"a sound's tag as read", rumble + sound + "    Tag=Rumble\nEnd Actor\n", true},
      {"ended by CR LF", storm + light + "    Tag=Storm\r\nEnd Actor\r\n", true},
      {"ended by CR", storm + light + "    Tag=Storm\rEnd Actor\r", true},
      {"ended by U+2028", storm + light + "    Tag=Storm\u2028End Actor\n", true},
      {"on the last line, with no terminator", storm + light + "    Tag=Storm", true},
      {"on an opening line", storm + "Begin Actor Class=Light Name=Light0 Tag=Storm\nEnd Actor\n", true},
      {"the second tag of a line", storm + light + "    Tag=Rain Tag=Storm\nEnd Actor\n", true},
      {"on a line the pass rewrote, for a light",
       storm + light + "    Target=WotPathNode'MyLevel.P0' Tag=Storm\nEnd Actor\n", true},
      {"on a line the pass rewrote, for a sound",
       rumble + sound + "    Target=WotPathNode'MyLevel.P0' Tag=Rumble\nEnd Actor\n", true},
      {"made by the pass's rewrite",
       "Begin Actor Class=Lightning Name=Lightning0\n    LightTag=NavigationPoint'MyLevel.P0'\nEnd Actor\n" +
           light + "    Tag=WotPathNode'MyLevel.P0'\nEnd Actor\n",
       true},
      {"a value longer than is hashed",
       "Begin Actor Class=Lightning Name=Lightning0\n    LightTag=" + std::string(300, 'x') +
           "\nEnd Actor\n" + light + "    Tag=" + std::string(300, 'x') + "\nEnd Actor\n",
       true},
      {"above the actor that records it", light + "    Tag=Storm\nEnd Actor\n" + storm, true},
      {"a longer value", storm + light + "    Tag=Stormy\nEnd Actor\n", false},
      {"a value with a blank after it", storm + light + "    Tag=Storm \nEnd Actor\n", false},
      {"a shorter value, on a rewritten line",
       storm + light + "    Target=WotPathNode'MyLevel.P0' Tag=Stor\nEnd Actor\n", false},
      {"a line the pass rewrote away from its tag",
       rumble + "Begin Actor Class=Lightning Name=Lightning1\n    ThunderSound=\" Tag=Rumble\"\nEnd Actor\n",
       false},
  };
  // The marks of " Tag=" are looked at in the text, or from a thread that
  // finds them during the pass by the hashes of their values; the first
  // few always in the text. Enough marks in front that link nothing take
  // the later ones past those.
  std::string unlinked_marks;
  // `Other` is recorded by no actor, so these lights add forty marks without making a link that
  // could hide a missed one in the case itself.
  for (int n = 0; n < 40; ++n)
    unlinked_marks += "Begin Actor Class=Light Name=Other\n    Tag=Other\nEnd Actor\n";
  for (const Case& c : cases) {
    // Each case runs twice, with its marks among the first of the map and then behind forty
    // others, because the two positions can be searched in different ways.
    for (const std::string& in_front : {std::string(), unlinked_marks}) {
      const std::string input = "Begin Map\n" + in_front + c.input;
      const std::string what = std::string(c.name) + (in_front.empty() ? "" : ", after other marks");
      // Converts the input with a fresh converter, so nothing recorded in one run reaches the
      // next. A `thread_min_bytes` of `SIZE_MAX` keeps the thread out, as no input is that long,
      // and 0 admits it for inputs of any length.
      auto convert = [&](bool search_text, size_t thread_min_bytes) {
        Tuning tuning;
        tuning.search_text_for_links = search_text;
        tuning.thread_min_bytes = thread_min_bytes;
        Converter converter({}, tuning);
        converter.LoadText(input);
        converter.parseT3D();
        return converter.OutputText();
      };
      // The reference result: with the text search off, the lines are walked whether or not a
      // value could link.
      const std::string walked = convert(false, SIZE_MAX);
      EXPECT_EQ(convert(true, SIZE_MAX), walked) << what;
      EXPECT_EQ(convert(true, 0), walked) << what << ", from a thread";
      // Neither string occurs in any input, so finding one means that a link was made. The first
      // also matches `DistanceLightningFlicker`, the second both the `maxReCheckTime` and the
      // `minReCheckTime` line.
      const bool linked = walked.find("DistanceLightning") != std::string::npos ||
                          walked.find("ReCheckTime") != std::string::npos;
      EXPECT_EQ(linked, c.links) << what;
    }
  }
}

// A map of `records` random-lightning actors firing each event and
// `sounds` actors of `sound_class` carrying it as their Tag.
Lines LinkedMap(const std::vector<std::pair<std::string, std::array<int, 2>>>& events,
                const char* sound_class = "DynamicAmbientSound") {
  // For `{"Storm", {3, 2}}` the map has 17 lines: three for each of the five actors, plus the
  // first and the last.
  Lines map = {"Begin Map"};
  // The numbers in the names start again at 0 for each event, so names repeat in a map with
  // several events. The links go by `Event` and `Tag`, which differ from one event to the next.
  for (const auto& [event, counts] : events) {
    for (int n = 0; n < counts[0]; ++n) {
      map.insert(map.end(), {"Begin Actor Class=RandomLightning Name=RandomLightning" + std::to_string(n),
                             "    Event=" + event, "End Actor"});
    }
    for (int n = 0; n < counts[1]; ++n) {
      // The explicit `std::string` is needed because two plain character pointers cannot be joined
      // with `+`.
      map.insert(map.end(),
                 {std::string("Begin Actor Class=") + sound_class + " Name=Sound" + std::to_string(n),
                  "    Tag=" + event, "End Actor"});
    }
  }
  map.push_back("End Map");
  return map;
}

// The links grow with the product of actors and sounds; past the limit the
// map fails before a line is added, naming the event that adds most.
TEST(ProcessLightningEvents, LinksPastTheLimitEndTheMap) {
  // Each pair of a random-lightning actor and a sound adds two lines, so three actors and two
  // sounds add 3 * 2 * 2 = 12. In the mixed map Rain adds 2, Storm 8 and Hail 6, together 16.
  // Storm is named although Hail has more sounds, because the product decides.
  struct Case {
    const char* name;
    Lines input;
    // Reaching the limit is allowed, exceeding it is not. For a case that converts, this must also
    // be the exact number of lines added, as the size check below relies on it.
    size_t limit;
    std::string want_error;  // empty: converted, adding `limit` lines
  } cases[] = {
      {"three actors and two sounds add twelve lines: at the limit", LinkedMap({{"Storm", {3, 2}}}), 12, ""},
      {"one line past it", LinkedMap({{"Storm", {3, 2}}}), 11,
       "the lightning links would add 12 lines, more than the limit of 11: 12 of them for the event "
       "\"Storm\", which 3 random-lightning actors fire and 2 ambient sounds carry as their Tag"},
      {"the event that adds most is named, the total counts all",
       LinkedMap({{"Rain", {1, 1}}, {"Storm", {2, 2}}, {"Hail", {1, 3}}}), 15,
       "the lightning links would add 16 lines, more than the limit of 15: 8 of them for the event "
       "\"Storm\", which 2 random-lightning actors fire and 2 ambient sounds carry as their Tag"},
      {"actors that are no ambient sounds get no lines and count for nothing",
       LinkedMap({{"Storm", {3, 2}}}, "Trigger"), 0, ""},
  };
  for (const Case& c : cases) {
    // Declared outside the `try` so that its lines can still be counted after parsing has thrown.
    Converter converter;
    converter.link_line_limit = c.limit;
    converter.LoadText(Map(c.input));
    try {
      converter.parseT3D();
      // Reached only when parsing did not throw, so a case that expects an error fails here.
      EXPECT_EQ(c.want_error, "") << c.name;
      EXPECT_EQ(converter.lines.size(), c.input.size() + c.limit) << c.name;
    } catch (const ConversionError& error) {
      // Compares the characters, since one side is a `std::string`. A case that should convert has
      // an empty text here and fails if it throws.
      EXPECT_EQ(error.what(), c.want_error) << c.name;
      EXPECT_EQ(error.line(), 0u) << c.name;
      // The total must be known before the first insertion. If lines were added until the limit
      // was hit, the count would be above that of the input.
      EXPECT_EQ(converter.lines.size(), c.input.size()) << c.name << ": lines were added";
    }
  }
  // Pins the default, which the cases above replace with their own limits.
  EXPECT_EQ(Converter().link_line_limit, 10'000'000u);
}

}  // namespace
}  // namespace t3d
