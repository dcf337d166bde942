/*
 * Runs small maps through the conversion pass and checks the text, the progress messages and the
 * error it gives. Most tests go through Convert, which returns text and messages together; those
 * that need a handler of their own or the thrown error load the text, call parseT3D and then look
 * at the converter. Two kinds of position matter here: where a line stood in the input, and where
 * it stands after the insertions made so far. The pass walks the first, while handlers are given
 * the second.
 */
#include <gtest/gtest.h>

#include "test_support.h"

namespace t3d {
namespace {

using testing::Convert;
using testing::Map;

std::vector<std::string> Progress(const std::vector<std::string>& messages) {
  std::vector<std::string> out;
  for (const std::string& m : messages) {
    // The prefix is 17 characters long, so "Info: Processing 50%" leaves "50%"; other messages are
    // passed over.
    if (m.starts_with("Info: Processing ")) out.push_back(m.substr(17));
  }
  return out;
}

std::string Lines(size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += "line\n";
  return text;
}

TEST(Pass, ProgressFollowsSinglePrecisionQuotients) {
  struct Case {
    size_t lines;
    std::vector<std::string> want;
  } cases[] = {
      {0, {}},
      {1, {}},
      {2, {"50%"}},
      // 7/10 and 9/10 in single precision lie just below 0.7 and 0.9.
      {10, {"10%", "20%", "30%", "40%", "50%", "60%", "80%"}},
      {100, {"10%", "20%", "30%", "40%", "50%", "60%", "70%", "80%"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Progress(Convert(Lines(c.lines)).messages), c.want) << c.lines << " lines";
  }
}

// Only the class changes, after "Class=" or before the apostrophe of a reference. The object's
// name stays, even where it repeats the class, so references still find their object. A class is
// matched whole and by case: Skulls is not Skull, LampFlame01 does not become LampSpriteEmitter,
// and HangingLightChain has its own row instead of turning into Lantern2Chain.
TEST(Pass, ClassAndReferenceRenames) {
  struct Case {
    const char* line;
    const char* want;
  } cases[] = {
      {"Begin Actor Class=WOTZoneInfo Name=WOTZoneInfo0", "Begin Actor Class=ZoneInfo Name=WOTZoneInfo0"},
      {"    Region=(Zone=WOTZoneInfo'MyLevel.WOTZoneInfo0',iLeaf=3)",
       "    Region=(Zone=ZoneInfo'MyLevel.WOTZoneInfo0',iLeaf=3)"},
      {"Begin Actor Class=PrimitiveInfo Name=P0", "Begin Actor Class=SpecialEvent Name=P0"},
      {"    Paths(0)=WotPathNode'MyLevel.WotPathNode3'",
       "    Paths(0)=NavigationPoint'MyLevel.WotPathNode3'"},
      {"Begin Actor Class=MashadarPathNode Name=MashadarPathNode1",
       "Begin Actor Class=NavigationPoint Name=MashadarPathNode1"},
      {"    Owner=CommonAngrealSpawnPool'MyLevel.C0'", "    Owner=ArbitItem'MyLevel.C0'"},
      {"    Owner=UncommonAngrealSpawnPool'MyLevel.U0'", "    Owner=ArbitItem'MyLevel.U0'"},
      {"    Owner=RareAngrealSpawnPool'MyLevel.R0'", "    Owner=ArbitItem'MyLevel.R0'"},
      {"    Target=AndilayRoot'MyLevel.AndilayRoot0'", "    Target=NaliFruit'MyLevel.AndilayRoot0'"},
      {"Begin Actor Class=RainCyd Name=RainCyd0", "Begin Actor Class=RainEmitter Name=RainCyd0"},
      {"Begin Actor Class=LampFlame01 Name=L", "Begin Actor Class=SpriteEmitter Name=L"},
      {"Begin Actor Class=Flame01 Name=F", "Begin Actor Class=SpriteEmitter Name=F"},
      {"Begin Actor Class=candle Name=candle0", "Begin Actor Class=Candle Name=candle0"},
      {"Begin Actor Class=Candle Name=Candle0", "Begin Actor Class=Candle Name=Candle0"},
      {"Begin Actor Class=ParticleSprayer Name=P", "Begin Actor Class=UIParticleEmitter Name=P"},
      {"Begin Actor Class=HangingLightChain Name=H", "Begin Actor Class=SmallWire Name=H"},
      {"Begin Actor Class=HangingLight Name=H", "Begin Actor Class=Lantern2 Name=H"},
      {"Begin Actor Class=Skull Name=Skull0", "Begin Actor Class=MaleHead Name=Skull0"},
      {"Begin Actor Class=Skulls Name=Skull0", "Begin Actor Class=Skulls Name=Skull0"},
      {"Begin Actor Class=twotriangles Name=t", "Begin Actor Class=ScaledSprite Name=t"},
      {"Begin Actor Class=TeleporterWithEffects Name=T", "Begin Actor Class=Teleporter Name=T"},
      {"Begin Actor Class=LockableMover Name=M", "Begin Actor Class=Mover Name=M"},
      {"Begin Actor Class=ExplodingMover Name=M", "Begin Actor Class=Mover Name=M"},
      {"Begin Actor Class=SpecialEffectsTrigger Name=S", "Begin Actor Class=StochasticTrigger Name=S"},
      {"Begin Actor Class=Chunk05 Name=C", "Begin Actor Class=WallFragments Name=C"},
      {"Begin Actor Class=Brush Name=Brush0", "Begin Actor Class=Brush Name=Brush0"},
  };
  for (const Case& c : cases) {
    // Each row is a map of its own, so no other row can influence its result.
    EXPECT_EQ(Convert(std::string(c.line) + "\n").text, std::string(c.want) + "\n") << c.line;
  }
}

// Here the key need only begin the class, unlike the whole match for Skull above: AngrealInvIceX
// becomes MinigunX. The key is looked for right after "Class=", so one in the object's name
// neither triggers a rename nor gets in the way.
TEST(Pass, PlacedItemsAreRenamedByTheClassAfterClassKey) {
  struct Case {
    const char* line;
    const char* want;
  } cases[] = {
      {"Begin Actor Class=AngrealInvSeeker Name=AngrealInvSeeker0",
       "Begin Actor Class=RazorJack Name=AngrealInvSeeker0"},
      {"Begin Actor Class=DartHound Name=DartHound2", "Begin Actor Class=Stinger Name=DartHound2"},
      {"Begin Actor Class=AngrealInvBalefire Name=B", "Begin Actor Class=PowerShield Name=B"},
      // No name-table row for this one: it keeps its class.
      {"Begin Actor Class=AngrealInvChampion Name=C", "Begin Actor Class=AngrealInvChampion Name=C"},
      // An object name holding another key does not block the rename.
      {"Begin Actor Class=AngrealInvHeal Name=AngrealInvIce3",
       "Begin Actor Class=Health Name=AngrealInvIce3"},
      // A key only in the name changes nothing.
      {"Begin Actor Class=Trigger Name=AngrealInvIce3", "Begin Actor Class=Trigger Name=AngrealInvIce3"},
      // A class that continues after a key keeps the continuation.
      {"Begin Actor Class=AngrealInvIceX Name=I", "Begin Actor Class=MinigunX Name=I"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Convert(std::string(c.line) + "\n").text, std::string(c.want) + "\n") << c.line;
  }
}

TEST(Pass, PolygonFlagsOnlyWhenNoEarlierRuleClaimsTheLine) {
  auto out = Convert(Map({"Begin Polygon Texture=Wall Flags=8208 Link=1", "Begin Polygon Texture=Wall",
                          "Begin Polygon Texture=AndilayRoot Flags=8208"}));
  // The first line's 8208 becomes 0. The third has the same flags but keeps them, because
  // AndilayRoot belongs to a rename rule tried earlier. That rule claims the line even though it
  // finds no class or reference to change in it.
  EXPECT_EQ(out.text, Map({"Begin Polygon Texture=Wall Flags=0 Link=1", "Begin Polygon Texture=Wall",
                           "Begin Polygon Texture=AndilayRoot Flags=8208"}));
}

TEST(Pass, BadFlagWordNamesItsInputLine) {
  Converter converter;
  converter.LoadText(Map({"a", "b", "Begin Polygon Flags=1-2"}));
  try {
    converter.parseT3D();
    // The checks sit in the catch block, so without this a pass that throws nothing would go
    // unnoticed.
    FAIL() << "no error";
  } catch (const ConversionError& error) {
    // Error lines count from one: the bad word is at index 2.
    EXPECT_EQ(error.line(), 3u);
    EXPECT_STREQ(error.what(), "\"1-2\" is not a whole number");
  }
}

// A handler that inserts lines and rewrites a later line, to see how the
// pass treats what handlers do. It is also the example of what the virtual
// operations are for: a subclass replaces one handler and keeps the rest.
class InsertingConverter : public Converter {
 public:
  using Converter::Converter;
  // `index` is the line's place in `lines` at the time of the call, earlier insertions included,
  // so it can be used directly with InsertLine and SetLine.
  void HandleSunLight(size_t index) override {
    handed.push_back(index);
    // Each line goes in at the same place and pushes the previous one down, which cannot be seen
    // as they are identical.
    for (int k = 0; k < extra; ++k) InsertLine(index + 1, "    Inserted=Begin Polygon Flags=16");
    // A rewrite of a later line is not seen by the rule tests.
    size_t later = index + static_cast<size_t>(extra) + 1;
    // This is the line that followed the actor's before the insertions; there is none when the
    // actor's line is the last.
    if (later < lines.size()) SetLine(later, "Begin Polygon Flags=8192 (rewritten)");
  }
  std::vector<size_t> handed;
  int extra = 2;
};

TEST(Pass, HandlersGetCurrentPositionsAndInsertedLinesAreNotVisited) {
  InsertingConverter converter;
  converter.LoadText(Map({"x", "Begin Actor Class=SunLight Name=S0", "    Plain=1", "End Actor",
                          "Begin Actor Class=SunLight Name=S1", "    Plain=2", "Begin Polygon Flags=16"}));
  converter.parseT3D();
  // The SunLight lines stand at 1 and 4 in the input. The two lines inserted for the first move
  // the second to 6, and its own two bring lineOffset to 4.
  EXPECT_EQ(converter.handed, (std::vector<size_t>{1, 6}));
  EXPECT_EQ(converter.lineOffset, 4);
  // The inserted polygons keep their 16, since the pass does not visit them. The last line, an
  // input line with the same flags, is visited at its shifted place and gets 0.
  EXPECT_EQ(converter.OutputText(),
            Map({"x", "Begin Actor Class=SunLight Name=S0", "    Inserted=Begin Polygon Flags=16",
                 "    Inserted=Begin Polygon Flags=16", "Begin Polygon Flags=8192 (rewritten)", "End Actor",
                 "Begin Actor Class=SunLight Name=S1", "    Inserted=Begin Polygon Flags=16",
                 "    Inserted=Begin Polygon Flags=16", "Begin Polygon Flags=8192 (rewritten)",
                 "Begin Polygon Flags=0"}));
}

TEST(Pass, InsertionsCanPrintAPercentageTwice) {
  std::vector<std::string> messages;
  InsertingConverter converter([&](std::string_view m) { messages.emplace_back(m); });
  // Must be set before parseT3D, which calls the handler.
  converter.extra = 4;
  // The actor is at index 5, so 50% is printed before its handler adds four lines. After that only
  // the divisor has grown: the next line counts as 6 of 14, not as 10 of 14, its new place. The
  // last one, at 9 of 14 or about 64%, prints no 60%.
  converter.LoadText(Map({"x", "x", "x", "x", "x", "Begin Actor Class=SunLight Name=S", "x", "x", "x", "x"}));
  converter.parseT3D();
  // Line 5 of 10 prints 50%; then the map has 14 lines, line 6 is at 42%
  // and line 7 reaches 50% again.
  EXPECT_EQ(Progress(messages), (std::vector<std::string>{"10%", "20%", "30%", "40%", "50%", "50%"}));
}

}  // namespace
}  // namespace t3d
