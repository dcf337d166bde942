#include <gtest/gtest.h>

#include "test_support.h"

namespace t3d {
namespace {

using testing::Convert;
using testing::Loaded;
using testing::Map;
using Lines = std::vector<std::string>;

constexpr const char* kCommon = "Begin Actor Class=CommonAngrealSpawnPool Name=CommonAngrealSpawnPool0";
constexpr const char* kUncommon = "Begin Actor Class=UncommonAngrealSpawnPool Name=UncommonAngrealSpawnPool0";
constexpr const char* kRare = "Begin Actor Class=RareAngrealSpawnPool Name=RareAngrealSpawnPool0";
constexpr const char* kArbitCommon = "Begin Actor Class=ArbitItem Name=CommonAngrealSpawnPool0";
constexpr const char* kArbitUncommon = "Begin Actor Class=ArbitItem Name=UncommonAngrealSpawnPool0";
constexpr const char* kArbitRare = "Begin Actor Class=ArbitItem Name=RareAngrealSpawnPool0";

// The ten falls-to-ground lines as they end up, slot 9 first.
Lines FallsToGround() {
  Lines out;
  for (int slot = 9; slot >= 0; --slot)
    out.push_back("    SpawnItemFallsToGround(" + std::to_string(slot) + ")=1");
  return out;
}

// The converted block: opening line, the ten flags, then `rest`.
Lines Converted(const char* opening, const Lines& rest) {
  Lines out = {opening};
  for (const std::string& line : FallsToGround()) out.push_back(line);
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

using Handler = void (Converter::*)(size_t);
constexpr Handler kCommonHandler = &Converter::HandleCommonASP;
constexpr Handler kUncommonHandler = &Converter::HandleUncommonASP;
constexpr Handler kRareHandler = &Converter::HandleRareASP;

TEST(SpawnPools, UncommonPoolWithZeroWeightInRangeAndDeferredEntry) {
  Loaded map({kUncommon, "    Weight(1)=0", "    Pool(0)=Class'Angreal.AngrealInvHeal'",
              "    Pool(12)=Class'Angreal.AngrealInvIce'", "End Actor"});
  (map.converter.*kUncommonHandler)(0);
  EXPECT_EQ(map.Lines(), Converted(kArbitUncommon, {
                                                       "    SpawnItem(8)=Class'UPak.GrenadeLauncher'",
                                                       "    SpawnItem(7)=Class'UnrealI.JumpBoots'",
                                                       "    SpawnItem(6)=Class'UnrealI.Forcefield'",
                                                       "    SpawnItem(5)=Class'UnrealShare.Bandages'",
                                                       "    SpawnItem(4)=Class'UnrealShare.ASMD'",
                                                       "    SpawnItem(3)=Class'UnrealI.RazorJack'",
                                                       "    SpawnItem(2)=Class'UnrealI.Minigun'",
                                                       "    SpawnItem(1)=Class'UPak.RocketLauncher'",
                                                       "    Weight(1)=0",
                                                       "    SpawnItem(0)=Class'UnrealShare.Health'",
                                                       "    SpawnItem(9)=Class'UnrealI.Minigun'",
                                                       "End Actor",
                                                   }));
  EXPECT_EQ(map.converter.lineOffset, 18);
}

TEST(SpawnPools, EmptyBlocksGetTheFirstTenDefaultsOfTheirKind) {
  struct Case {
    Handler handler;
    const char* opening;
    const char* converted;
    Lines defaults;  // as inserted, highest number first
  } cases[] = {
      {kCommonHandler,
       kCommon,
       kArbitCommon,
       {"    SpawnItem(7)=Class'UnrealShare.AutoMag'", "    SpawnItem(6)=Class'UnrealShare.VoiceBox'",
        "    SpawnItem(5)=Class'UnrealI.GESBioRifle'", "    SpawnItem(4)=Class'UnrealShare.WeaponPowerUp'",
        "    SpawnItem(3)=Class'UnrealShare.Armor'", "    SpawnItem(2)=Class'UnrealI.FlakCannon'",
        "    SpawnItem(1)=Class'UnrealShare.Eightball'", "    SpawnItem(0)=Class'UnrealShare.Stinger'"}},
      {kUncommonHandler,
       kUncommon,
       kArbitUncommon,
       {"    SpawnItem(9)=Class'UPak.GrenadeLauncher'", "    SpawnItem(8)=Class'UnrealI.JumpBoots'",
        "    SpawnItem(7)=Class'UnrealI.Forcefield'", "    SpawnItem(6)=Class'UnrealShare.Bandages'",
        "    SpawnItem(5)=Class'UnrealShare.ASMD'", "    SpawnItem(4)=Class'UnrealI.RazorJack'",
        "    SpawnItem(3)=Class'UnrealI.Minigun'", "    SpawnItem(2)=Class'UPak.RocketLauncher'",
        "    SpawnItem(1)=Class'UnrealI.Seeds'", "    SpawnItem(0)=Class'UnrealShare.ShieldBelt'"}},
      {kRareHandler,
       kRare,
       kArbitRare,
       {"    SpawnItem(9)=Class'UnrealI.Rifle'", "    SpawnItem(8)=Class'UPak.CARifle'",
        "    SpawnItem(7)=Class'UnrealShare.SuperHealth'", "    SpawnItem(6)=Class'UnrealShare.Health'",
        "    SpawnItem(5)=Class'UPak.Cloak'", "    SpawnItem(4)=Class'UnrealI.Invisibility'",
        "    SpawnItem(3)=Class'UnrealShare.StingerAmmo'", "    SpawnItem(2)=Class'UnrealShare.RocketCan'",
        "    SpawnItem(1)=Class'UnrealI.RazorAmmo'", "    SpawnItem(0)=Class'UnrealI.Quadshot'"}},
  };
  for (const Case& c : cases) {
    Loaded map({c.opening, "End Actor"});
    (map.converter.*c.handler)(0);
    Lines rest = c.defaults;
    rest.push_back("End Actor");
    EXPECT_EQ(map.Lines(), Converted(c.converted, rest)) << c.opening;
    EXPECT_EQ(map.converter.lineOffset, static_cast<int64_t>(c.defaults.size() + 10)) << c.opening;
  }
}

TEST(SpawnPools, ZeroWeightsSwitchSlotsOffAndShiftLaterNumbers) {
  // Rare slots 10 and up are reached only through the room that zero
  // weights make. A weight counts as zero when its first digit is 0.
  Loaded map({kRare, "    Weight(0)=0", "    Weight(3)=0.5", "    Weight(4)=1", "    Weight(5)=.0",
              "    Weight(7)=00", "End Actor"});
  (map.converter.*kRareHandler)(0);
  EXPECT_EQ(map.Lines(), Converted(kArbitRare, {
                                                   "    SpawnItem(9)=Class'UnrealShare.KevlarSuit'",
                                                   "    SpawnItem(8)=Class'UnrealI.AsbestosSuit'",
                                                   "    SpawnItem(7)=Class'UnrealShare.Amplifier'",
                                                   "    SpawnItem(6)=Class'UnrealI.Rifle'",
                                                   "    SpawnItem(5)=Class'UPak.CARifle'",
                                                   "    SpawnItem(4)=Class'UnrealShare.Health'",
                                                   "    SpawnItem(3)=Class'UPak.Cloak'",
                                                   "    SpawnItem(2)=Class'UnrealI.Invisibility'",
                                                   "    SpawnItem(1)=Class'UnrealShare.RocketCan'",
                                                   "    SpawnItem(0)=Class'UnrealI.RazorAmmo'",
                                                   "    Weight(0)=0",
                                                   "    Weight(3)=0.5",
                                                   "    Weight(4)=1",
                                                   "    Weight(5)=.0",
                                                   "    Weight(7)=00",
                                                   "End Actor",
                                               }));
}

TEST(SpawnPools, PoolLinesKeepTheirSlotAndTakeItFromTheDefaults) {
  // A zero weight below a taken slot makes a default share the taken slot's
  // number (3 here); that is how the rules number them.
  Loaded map({kCommon, "    Weight(0)=0", "    Pool(0)=Class'Angreal.AngrealInvHeal'",
              "    Pool(3)=Class'Angreal.AngrealInvSeeker'", "    Pool(3)=Class'Angreal.AngrealInvIce'",
              "    Pool(5)=None", "    Pool(6) =Class'Angreal.AngrealInvIce'", "End Actor"});
  (map.converter.*kCommonHandler)(0);
  EXPECT_EQ(map.Lines(), Converted(kArbitCommon, {
                                                     "    SpawnItem(6)=Class'UnrealShare.AutoMag'",
                                                     "    SpawnItem(3)=Class'UnrealShare.WeaponPowerUp'",
                                                     "    SpawnItem(1)=Class'UnrealI.FlakCannon'",
                                                     "    SpawnItem(0)=Class'UnrealShare.Eightball'",
                                                     "    Weight(0)=0",
                                                     "    Pool(0)=Class'Angreal.AngrealInvHeal'",
                                                     "    SpawnItem(3)=Class'UnrealI.RazorJack'",
                                                     "    SpawnItem(3)=Class'UnrealI.Minigun'",
                                                     "    SpawnItem(5)=None",
                                                     "    Pool(6) =Class'Angreal.AngrealInvIce'",
                                                     "End Actor",
                                                 }));
}

TEST(SpawnPools, DeferredEntriesFillTheRoomLeftUpToTenSlots) {
  struct Case {
    const char* what;
    Handler handler;
    Lines block;
    Lines want;  // what follows the opening line and the ten flags
  } cases[] = {
      {"renumbered in order until slot 9, the rest left as they are",
       kCommonHandler,
       {kCommon, "    Weight(1)=0", "    Pool(9)=Class'Angreal.AngrealInvIce'", "    Pool(8)=None",
        "    Pool(20)=Class'Angreal.AngrealInvHeal'", "    Pool(11)=Class'Angreal.AngrealInvIce'",
        "End Actor"},
       {"    SpawnItem(6)=Class'UnrealShare.AutoMag'", "    SpawnItem(5)=Class'UnrealShare.VoiceBox'",
        "    SpawnItem(4)=Class'UnrealI.GESBioRifle'", "    SpawnItem(3)=Class'UnrealShare.WeaponPowerUp'",
        "    SpawnItem(2)=Class'UnrealShare.Armor'", "    SpawnItem(1)=Class'UnrealI.FlakCannon'",
        "    SpawnItem(0)=Class'UnrealShare.Stinger'", "    Weight(1)=0",
        "    SpawnItem(7)=Class'UnrealI.Minigun'", "    SpawnItem(8)=None",
        "    SpawnItem(9)=Class'UnrealShare.Health'", "    Pool(11)=Class'Angreal.AngrealInvIce'",
        "End Actor"}},
      {"no room after ten defaults",
       kUncommonHandler,
       {kUncommon, "    Pool(10)=Class'Angreal.AngrealInvIce'", "    Pool(11)=None", "End Actor"},
       {"    SpawnItem(9)=Class'UPak.GrenadeLauncher'", "    SpawnItem(8)=Class'UnrealI.JumpBoots'",
        "    SpawnItem(7)=Class'UnrealI.Forcefield'", "    SpawnItem(6)=Class'UnrealShare.Bandages'",
        "    SpawnItem(5)=Class'UnrealShare.ASMD'", "    SpawnItem(4)=Class'UnrealI.RazorJack'",
        "    SpawnItem(3)=Class'UnrealI.Minigun'", "    SpawnItem(2)=Class'UPak.RocketLauncher'",
        "    SpawnItem(1)=Class'UnrealI.Seeds'", "    SpawnItem(0)=Class'UnrealShare.ShieldBelt'",
        "    Pool(10)=Class'Angreal.AngrealInvIce'", "    Pool(11)=None", "End Actor"}},
      {"unreadable entries do not take a number",
       kCommonHandler,
       {kCommon, "    Pool(8) =Class'Angreal.AngrealInvIce'", "    Pool(9)=Class'Angreal.NoSuchItem'",
        "    Pool(10)=Class'Angreal.AngrealInvHeal'", "End Actor"},
       {"    SpawnItem(7)=Class'UnrealShare.AutoMag'", "    SpawnItem(6)=Class'UnrealShare.VoiceBox'",
        "    SpawnItem(5)=Class'UnrealI.GESBioRifle'", "    SpawnItem(4)=Class'UnrealShare.WeaponPowerUp'",
        "    SpawnItem(3)=Class'UnrealShare.Armor'", "    SpawnItem(2)=Class'UnrealI.FlakCannon'",
        "    SpawnItem(1)=Class'UnrealShare.Eightball'", "    SpawnItem(0)=Class'UnrealShare.Stinger'",
        "    Pool(8) =Class'Angreal.AngrealInvIce'", "    Pool(9)=Class'Angreal.NoSuchItem'",
        "    SpawnItem(8)=Class'UnrealShare.Health'", "End Actor"}},
  };
  for (const Case& c : cases) {
    Loaded map(c.block);
    (map.converter.*c.handler)(0);
    std::string opening = c.handler == kCommonHandler ? kArbitCommon : kArbitUncommon;
    EXPECT_EQ(map.Lines(), Converted(opening.c_str(), c.want)) << c.what;
  }
}

TEST(SpawnPools, FewerThanThreeSlotsClearSlotTwoAndOne) {
  struct Case {
    int zero_weights;  // common slots 0 up to this one switched off
    Lines want;        // what follows the opening line and the ten flags, weights excluded
  } cases[] = {
      {5,
       {"    SpawnItem(2)=Class'UnrealShare.AutoMag'", "    SpawnItem(1)=Class'UnrealShare.VoiceBox'",
        "    SpawnItem(0)=Class'UnrealI.GESBioRifle'"}},
      {6,
       {"    SpawnItem(2)=None", "    SpawnItem(1)=Class'UnrealShare.AutoMag'",
        "    SpawnItem(0)=Class'UnrealShare.VoiceBox'"}},
      {7, {"    SpawnItem(2)=None", "    SpawnItem(1)=None", "    SpawnItem(0)=Class'UnrealShare.AutoMag'"}},
      {8, {"    SpawnItem(2)=None", "    SpawnItem(1)=None"}},
  };
  for (const Case& c : cases) {
    Lines block = {kCommon};
    Lines weights;
    for (int slot = 0; slot < c.zero_weights; ++slot)
      weights.push_back("    Weight(" + std::to_string(slot) + ")=0");
    block.insert(block.end(), weights.begin(), weights.end());
    block.push_back("End Actor");
    Loaded map(block);
    (map.converter.*kCommonHandler)(0);
    Lines rest = c.want;
    rest.insert(rest.end(), weights.begin(), weights.end());
    rest.push_back("End Actor");
    EXPECT_EQ(map.Lines(), Converted(kArbitCommon, rest)) << c.zero_weights << " zero weights";
  }
}

TEST(SpawnPools, ClassTextsThatAreNoItemLeaveTheSlotToTheDefault) {
  struct Case {
    const char* line;
    const char* want;  // the line afterwards
    bool takes_slot;   // slot 1 gets no default
  } cases[] = {
      {"    Pool(1)=Class'Angreal.AngrealInvHeal'", "    SpawnItem(1)=Class'UnrealShare.Health'", true},
      // Trailing blanks and tabs are not part of the class; they stay on the line.
      {"    Pool(1)=Class'Angreal.AngrealInvHeal' \t", "    SpawnItem(1)=Class'UnrealShare.Health' \t", true},
      {"    Pool(1)=None", "    SpawnItem(1)=None", true},
      {"    Pool(1)=None  ", "    SpawnItem(1)=None  ", true},
      {"    Pool(1)=Class'Angreal.AngrealInvChampion'", "    SpawnItem(1)=Class'UnrealShare.ASMDAmmo'", true},
      {"    Pool(1)=Class'Angreal.NoSuchItem'", "    Pool(1)=Class'Angreal.NoSuchItem'", false},
      {"    Pool(1)=class'angreal.angrealinvheal'", "    Pool(1)=class'angreal.angrealinvheal'", false},
      {"    Pool(1)= Class'Angreal.AngrealInvHeal'", "    Pool(1)= Class'Angreal.AngrealInvHeal'", false},
      {"    Pool(1)=", "    Pool(1)=", false},
      {"    Pool(1)=   ", "    Pool(1)=   ", false},
      // No "=" right after the slot: the line is kept, but it holds the slot.
      {"    Pool(1)", "    Pool(1)", true},
  };
  for (const Case& c : cases) {
    Loaded map({kCommon, c.line, "End Actor"});
    (map.converter.*kCommonHandler)(0);
    const Lines out = map.Lines();
    ASSERT_EQ(out.size(), c.takes_slot ? 20u : 21u) << c.line;
    EXPECT_EQ(out[out.size() - 2], c.want) << c.line;
    // Default slot 1 stands just above slot 0, the last line inserted.
    EXPECT_EQ(out[out.size() - 4] == "    SpawnItem(1)=Class'UnrealShare.Eightball'", !c.takes_slot)
        << c.line;
  }
}

TEST(SpawnPools, SlotNumbersOfAnySizeCompareByValue) {
  Loaded map({kCommon, "    Weight(000)=0", "    Weight(99999999999999999999999)=0", "    Weight(0012)=0",
              "    Pool(0)=Class'Angreal.AngrealInvHeal'",
              "    Pool(0099999999999999999999999)=Class'Angreal.AngrealInvIce'",
              "    Pool(12)=Class'Angreal.AngrealInvIce'", "    Pool(0007)=Class'Angreal.AngrealInvIce'",
              "    Pool(4294967296)=Class'Angreal.AngrealInvHeal'", "    Pool(18446744073709551617)=None",
              "    Pool(00000000000000000000000000000000001)=None", "End Actor"});
  (map.converter.*kCommonHandler)(0);
  EXPECT_EQ(map.Lines(),
            Converted(kArbitCommon, {
                                        "    SpawnItem(5)=Class'UnrealShare.VoiceBox'",
                                        "    SpawnItem(4)=Class'UnrealI.GESBioRifle'",
                                        "    SpawnItem(3)=Class'UnrealShare.WeaponPowerUp'",
                                        "    SpawnItem(2)=Class'UnrealShare.Armor'",
                                        "    SpawnItem(1)=Class'UnrealI.FlakCannon'",
                                        "    Weight(000)=0",
                                        "    Weight(99999999999999999999999)=0",
                                        "    Weight(0012)=0",
                                        "    Pool(0)=Class'Angreal.AngrealInvHeal'",
                                        "    Pool(0099999999999999999999999)=Class'Angreal.AngrealInvIce'",
                                        "    Pool(12)=Class'Angreal.AngrealInvIce'",
                                        "    SpawnItem(0007)=Class'UnrealI.Minigun'",
                                        "    SpawnItem(7)=Class'UnrealShare.Health'",
                                        "    SpawnItem(8)=None",
                                        "    SpawnItem(00000000000000000000000000000000001)=None",
                                        "End Actor",
                                    }));
}

TEST(SpawnPools, BlockWithoutClosingLineGetsOnlyInsertedLines) {
  const Lines block = {kRare, "    Pool(0)=Class'Angreal.AngrealInvHeal'", "    Weight(1)=0"};
  Loaded map(block);
  (map.converter.*kRareHandler)(0);
  const Lines out = map.Lines();
  ASSERT_EQ(out.size(), 23u);
  EXPECT_EQ(out[0], kArbitRare);
  EXPECT_EQ(out[11], "    SpawnItem(9)=Class'UnrealI.Rifle'");
  EXPECT_EQ(out[20], "    SpawnItem(0)=Class'UnrealI.Quadshot'");
  EXPECT_EQ(Lines(out.end() - 2, out.end()), Lines(block.begin() + 1, block.end()));
  EXPECT_EQ(map.converter.lineOffset, 20);
}

TEST(SpawnPools, PassConvertsEachPoolWhereverItStands) {
  // The second pool is reached after the first one's insertions; its
  // deferred line must still be found where it moved to.
  const std::string input = Map({
      "Begin Map",
      "Begin Actor Class=UncommonAngrealSpawnPool Name=UncommonAngrealSpawnPool0",
      "    Pool(10)=Class'Angreal.AngrealInvHeal'",
      "End Actor",
      "Begin Actor Class=CommonAngrealSpawnPool Name=CommonAngrealSpawnPool1",
      "    Weight(7)=0",
      "    Pool(9)=Class'Angreal.AngrealInvIce'",
      "End Actor",
      "Begin Actor Class=Trigger Name=Trigger0",
      "    Event=CommonAngrealSpawnPool'MyLevel.CommonAngrealSpawnPool1'",
      "End Actor",
      "End Map",
  });
  Lines first = Converted(kArbitUncommon, {
                                              "    SpawnItem(9)=Class'UPak.GrenadeLauncher'",
                                              "    SpawnItem(8)=Class'UnrealI.JumpBoots'",
                                              "    SpawnItem(7)=Class'UnrealI.Forcefield'",
                                              "    SpawnItem(6)=Class'UnrealShare.Bandages'",
                                              "    SpawnItem(5)=Class'UnrealShare.ASMD'",
                                              "    SpawnItem(4)=Class'UnrealI.RazorJack'",
                                              "    SpawnItem(3)=Class'UnrealI.Minigun'",
                                              "    SpawnItem(2)=Class'UPak.RocketLauncher'",
                                              "    SpawnItem(1)=Class'UnrealI.Seeds'",
                                              "    SpawnItem(0)=Class'UnrealShare.ShieldBelt'",
                                              "    Pool(10)=Class'Angreal.AngrealInvHeal'",
                                              "End Actor",
                                          });
  Lines second = Converted("Begin Actor Class=ArbitItem Name=CommonAngrealSpawnPool1",
                           {
                               "    SpawnItem(6)=Class'UnrealShare.VoiceBox'",
                               "    SpawnItem(5)=Class'UnrealI.GESBioRifle'",
                               "    SpawnItem(4)=Class'UnrealShare.WeaponPowerUp'",
                               "    SpawnItem(3)=Class'UnrealShare.Armor'",
                               "    SpawnItem(2)=Class'UnrealI.FlakCannon'",
                               "    SpawnItem(1)=Class'UnrealShare.Eightball'",
                               "    SpawnItem(0)=Class'UnrealShare.Stinger'",
                               "    Weight(7)=0",
                               "    SpawnItem(7)=Class'UnrealI.Minigun'",
                               "End Actor",
                           });
  Lines want = {"Begin Map"};
  want.insert(want.end(), first.begin(), first.end());
  want.insert(want.end(), second.begin(), second.end());
  want.insert(want.end(), {"Begin Actor Class=Trigger Name=Trigger0",
                           "    Event=ArbitItem'MyLevel.CommonAngrealSpawnPool1'", "End Actor", "End Map"});
  EXPECT_EQ(Convert(input).text, Map(want));
}

}  // namespace
}  // namespace t3d
