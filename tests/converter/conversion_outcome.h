// Random maps of every kind of block, and what converting one gives, for
// the tests that convert a map two ways and expect the same outcome.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "converter/converter.h"
#include "converter/finished_lines.h"
#include "converter/renames.h"
#include "test_support.h"

namespace t3d::testing {

// The classes whose handlers read and rewrite the lines of their block, a
// few the pass only renames, and some it leaves alone.
inline constexpr std::string_view kClasses[] = {
    "BoxyLamp",
    "GothicLamp",
    "SkullTorchWith",
    "SkullTorchWithout",
    "CandleStandA",
    "MordethStatue",
    "BarrelTap",
    "AndilayRoot",
    "Lightning",
    "RandomLightning",
    "WotPathNode",
    "Smoke01",
    "SunLight",
    "CommonAngrealSpawnPool",
    "UncommonAngrealSpawnPool",
    "RareAngrealSpawnPool",
    "Light",
    "DynamicAmbientSound",
    "WOTZoneInfo",
    "AngrealInvSeeker",
    "ModActor",
};

// Property lines for every handler, ordinary and odd: values that are not
// numbers or become too large, keys sharing a line, quotes whose removal
// joins text into keys or into an End Actor line, times holding a block's
// opening text.
inline constexpr std::string_view kProperties[] = {
    "    Rotation=(Yaw=16384)",
    "    Rotation=(Pitch=1,Roll=2)",
    "    Rotation=(Yaw=-40000,Roll=7)",
    "    Rotation=None",
    "    Rotation=(Yaw=+16)",
    "    DesiredRotation=(Yaw=5)",
    "    DrawScale=1.000000",
    "    DrawScale=0.5",
    "    DrawScale=-1",
    "    DrawScale=1e5",
    "    DrawScale=1.5e",
    "    DrawScale=3e-45",
    "    DrawScale=1e5e5",
    "    DrawScale=3 Rotation=(Yaw=0)",
    "    Rotation=(Roll=1) DrawScale=2",
    "    LightType=LT_Steady",
    "    CollisionRadius=20.000000",
    "    bBlockActors=False",
    "    LightTag=Storm",
    "    LightTag=Rumble Rotation=(Yaw=1)",
    "    ThunderSound=\"Amb.Thunder\"",
    "    ThunderRadius=300.000000",
    "    ThunderSound=LightTag=Storm",
    "    ThunderSound=ThunderSound=\"Amb.Twice\"",
    "    ThunderSound=Event=Rumble DrawScale=2",
    "    Event=Storm",
    "    Event=Rumble",
    "    Event=Storm DrawScale=2",
    "    MaxLightningTime=9.000000",
    "    MinLightningTime=2 Rotation=(Yaw=3)",
    "    bSpawnsLightning=False",
    "    bSnipe=True",
    "    LightBrightness=64",
    "    Location=(X=1.000000,Y=2.000000,Z=3.000000)",
    "    Location=(X=4.000000) Rotation=(Yaw=7)",
    "    Tag=Storm",
    "    Tag=Rumble",
    "    Weight(1)=0",
    "    Weight(12)=0",
    "    Weight(0)=0.5",
    "    Pool(0)=Class'Angreal.AngrealInvHeal'",
    "    Pool(12)=Class'Angreal.AngrealInvIce'",
    "    Pool(20)=Class'Angreal.AngrealInvFork'",
    "    Pool(9)=Class'Angreal.AngrealInvSeeker'",
    "    Pool(3)=Class'Angreal.Unknown'",
    "    Pool(2)x",
    "    Pool(007)=None",
    "    Pool(1)=Class'Angreal.AngrealInvHeal' Rotation=(Yaw=1)",
    "    Zone=WOTZoneInfo'MyLevel.WOTZoneInfo0'",
    "    Zone=ModZone'MyLevel.ModZone0' DrawScale=0",
    "    Base=ModActor'MyLevel.ModActor0' Rotation=(Yaw=1)",
    "          Begin Polygon Flags=8208 Link=1",
};

// Rare lines that change what other handlers see: an End Actor, a zero
// weight or a pool entry made by dropping quotes, a pool entry that a
// rewrite moves to another slot or that takes a zero weight away with its
// class, a lightning time that opens a block, an opening line with
// properties.
inline constexpr std::string_view kRareProperties[] = {
    "    ThunderSound=End\" \"Actor",
    "    ThunderSound=Weight(3)=\"0",
    "    ThunderSound=Pool(12)=\"Class'Angreal.AngrealInvIce'",
    "    MaxLightningTime=Begin Actor DynamicAmbientSound",
    "Begin Actor Class=BoxyLamp Name=Opening DrawScale=2 Rotation=(Yaw=2)",
    "    Weight(007)=0 Pool(7)=Class'Angreal.AngrealInvHeal'",
    "    Pool(0)x Pool(1)=None",
    "    Class'Weight(3)=0' Pool(1)=None",
    "    ThunderSound=Rotation=(Yaw=1)",
    "    ThunderRadius=2 DrawScale=3e-45",
};

// Values that end the conversion where a handler first reads them, one of
// them only after a few lamps have scaled it.
inline constexpr std::string_view kFatalProperties[] = {
    "    DrawScale=4e5e38",
    "    DrawScale=1e5.5.5",
    "    Rotation=(Yaw=12-3)",
    "    DrawScale=1.2.3",
    "    Rotation=(Roll=99999999999) DrawScale=1",
};

struct MapShape {
  size_t actors = 60;
  int properties = 3;       // at most this many property lines per actor
  int closed_percent = 10;  // actors with an End Actor line of their own
  int rare_permille = 0;    // property lines drawn from the rare ones
  int fatal_permille = 0;   // and from the fatal ones
};

inline std::string RandomMap(uint32_t seed, const MapShape& shape) {
  std::mt19937 random(seed);
  auto pick = [&](size_t count) { return static_cast<size_t>(random() % count); };
  std::vector<std::string> lines = {"Begin Map"};
  for (size_t n = 0; n < shape.actors; ++n) {
    lines.push_back("Begin Actor Class=" + std::string(kClasses[pick(std::size(kClasses))]) + " Name=A" +
                    std::to_string(n));
    const size_t count = pick(static_cast<size_t>(shape.properties) + 1);
    for (size_t p = 0; p < count; ++p) {
      const int draw = static_cast<int>(pick(1000));
      if (draw < shape.fatal_permille) {
        lines.emplace_back(kFatalProperties[pick(std::size(kFatalProperties))]);
      } else if (draw < shape.fatal_permille + shape.rare_permille) {
        lines.emplace_back(kRareProperties[pick(std::size(kRareProperties))]);
      } else {
        lines.emplace_back(kProperties[pick(std::size(kProperties))]);
      }
    }
    if (static_cast<int>(pick(100)) < shape.closed_percent) lines.push_back("End Actor");
  }
  lines.push_back("End Actor");
  lines.push_back("End Map");
  return Map(lines);
}

// Renames of the user's own, which take only lines the conversion left as
// they were read.
inline const RenameTable& UserRenames() {
  static const RenameTable renames = [] {
    RenameTable table;
    table.Add("renames", "ModActor=Thing\nModZone=ZoneInfo\n");
    return table;
  }();
  return renames;
}

// What a conversion gives: the map or the error, and what the lightning
// links start from.
struct Outcome {
  std::string text;
  std::string error;
  std::vector<std::string> messages;
  std::string summary;
  std::set<std::string> light_tags;
  std::vector<std::string> events;
  size_t lines_scanned = 0;
};

// Keeps the lines handed on, as they stood when taken, and checks that
// none of them has changed when Stop or Drain is called, and that they are
// the first lines of the converted map at the end.
class LinesKept : public FinishedLines {
 public:
  explicit LinesKept(const LineBuffer& lines) : lines_(lines) {}

  void Take(std::span<const std::span<const LineRef>> pieces) override {
    EXPECT_FALSE(stopped);
    EXPECT_FALSE(drained);
    for (std::span<const LineRef> lines : pieces) {
      // A copy with links made differs from the converter's lines there.
      bool linked = kept.size() + lines.size() > lines_.size();
      for (size_t n = 0; n < lines.size() && !linked; ++n)
        linked = lines[n].view() != lines_[kept.size() + n];
      spans.push_back({lines, kept.size(), linked});
      kept.insert(kept.end(), lines.begin(), lines.end());
    }
    ++batches;
  }
  void Stop() override {
    EXPECT_FALSE(stopped);
    if (!drained) ExpectSpansUnchanged("when stopped");
    stopped = true;
  }
  void Drain() override {
    EXPECT_FALSE(stopped);
    EXPECT_FALSE(drained);
    ExpectSpansUnchanged("when drained");
    drained = true;
  }
  // The spans still read the lines they were taken with, which a writer
  // reads meanwhile; those of the map's own lines still stand there.
  void ExpectSpansUnchanged(const std::string& when) const {
    for (const Span& span : spans) {
      for (size_t n = 0; n < span.lines.size(); ++n) {
        const size_t pos = span.first + n;
        ASSERT_EQ(span.lines[n].view(), kept[pos]) << "line " << pos << " in its span " << when;
        if (!linked_any()) {
          ASSERT_EQ(lines_[pos], kept[pos]) << "line " << pos << " " << when;
        }
      }
    }
  }
  // At the end: the lines handed on begin the converted map.
  void ExpectFirstLines() const {
    ASSERT_LE(kept.size(), lines_.size());
    for (size_t pos = 0; pos < kept.size(); ++pos) {
      ASSERT_EQ(lines_[pos], kept[pos]) << "line " << pos;
    }
  }
  bool linked_any() const {
    for (const Span& span : spans) {
      if (span.linked) return true;
    }
    return false;
  }

  struct Span {
    std::span<const LineRef> lines;
    size_t first;  // its first line's position among those handed on
    bool linked;   // a copy with links, not the converter's own lines
  };
  std::vector<std::string> kept;
  std::vector<Span> spans;
  size_t batches = 0;
  bool stopped = false;
  bool drained = false;

 private:
  const LineBuffer& lines_;
};

// `hand_on` counts the conversions that handed lines on and those that
// stopped doing so; nullptr: none is handed on.
struct HandOnCounts {
  size_t handed = 0;
  size_t stopped = 0;           // by the links or the user's renames
  size_t stopped_by_links = 0;  // before the renames
  size_t linked = 0;            // handed on linked lines, and kept them
};

inline Outcome ConvertWith(const std::string& map, size_t run_min_lines, size_t thread_min_bytes = SIZE_MAX,
                           HandOnCounts* hand_on = nullptr, bool search_text_for_links = true) {
  Outcome outcome;
  Tuning tuning;
  tuning.run_min_lines = run_min_lines;
  tuning.thread_min_bytes = thread_min_bytes;
  tuning.search_text_for_links = search_text_for_links;
  tuning.hand_on_lines = 1;
  tuning.linked_copy_share = 1;
  tuning.lightning_line_share = 1;
  Converter converter([&](std::string_view message) { outcome.messages.emplace_back(message); }, tuning);
  LinesKept kept(converter.lines);
  try {
    converter.LoadText(map);
    if (hand_on) converter.HandFinishedLinesTo(kept);
    converter.parseT3D();
    if (hand_on) {
      if (!kept.stopped) kept.ExpectFirstLines();
      hand_on->handed += kept.batches > 0;
      hand_on->stopped_by_links += kept.stopped;
      hand_on->linked += kept.linked_any() && !kept.stopped;
      converter.ApplyRenames(UserRenames());
      if (!kept.stopped) kept.ExpectFirstLines();
      hand_on->stopped += kept.stopped;
    }
    if (!hand_on) converter.ApplyRenames(UserRenames());
    outcome.text = converter.OutputText();
    const t3dconv::MapSummary summary = converter.Summarize();
    outcome.summary = std::to_string(summary.linesRewritten) + " rewritten, " +
                      std::to_string(summary.linesAdded) + " added, converted:";
    for (const t3dconv::ClassChange& change : summary.converted) {
      outcome.summary.append(" ").append(std::to_string(change.actors)).append(" ").append(change.from);
      outcome.summary.append(" -> ").append(change.to);
    }
  } catch (const ConversionError& error) {
    outcome.error = std::to_string(error.line()) + ": " + error.what();
  }
  outcome.light_tags.insert(converter.lightTags.begin(), converter.lightTags.end());
  for (const Converter::S_RLEvent& record : converter.rlEvents) {
    outcome.events.push_back(record.event + "|" + record.maxLightningTime + "|" + record.minLightningTime);
  }
  outcome.lines_scanned = converter.LinesScanned();
  return outcome;
}

// The same map, the same error, the same tags and events.
inline void ExpectSameOutcome(const Outcome& got, const Outcome& want, const std::string& what) {
  EXPECT_EQ(got.error, want.error) << what;
  EXPECT_EQ(got.text, want.text) << what;
  EXPECT_EQ(got.light_tags, want.light_tags) << what;
  EXPECT_EQ(got.events, want.events) << what;
  EXPECT_EQ(got.messages, want.messages) << what;
  EXPECT_EQ(got.summary, want.summary) << what;
}

}  // namespace t3d::testing
