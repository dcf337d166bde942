#include <gtest/gtest.h>

#include "test_support.h"

namespace t3d {
namespace {

using testing::Convert;
using testing::Loaded;
using testing::Map;
using Lines = std::vector<std::string>;

// One spawn-pool kind: its handler, its opening line before and after the
// conversion, and its default items, by slot.
struct PoolKind {
  void (Converter::*handler)(size_t);
  std::string opening;
  std::string converted;
  Lines items;
};

const PoolKind kCommon = {
    &Converter::HandleCommonASP,
    "Begin Actor Class=CommonAngrealSpawnPool Name=CommonAngrealSpawnPool0",
    "Begin Actor Class=ArbitItem Name=CommonAngrealSpawnPool0",
    {"Class'UnrealShare.Stinger'", "Class'UnrealShare.Eightball'", "Class'UnrealI.FlakCannon'",
     "Class'UnrealShare.Armor'", "Class'UnrealShare.WeaponPowerUp'", "Class'UnrealI.GESBioRifle'",
     "Class'UnrealShare.VoiceBox'", "Class'UnrealShare.AutoMag'"},
};
const PoolKind kUncommon = {
    &Converter::HandleUncommonASP,
    "Begin Actor Class=UncommonAngrealSpawnPool Name=UncommonAngrealSpawnPool0",
    "Begin Actor Class=ArbitItem Name=UncommonAngrealSpawnPool0",
    {"Class'UnrealShare.ShieldBelt'", "Class'UnrealI.Seeds'", "Class'UPak.RocketLauncher'",
     "Class'UnrealI.Minigun'", "Class'UnrealI.RazorJack'", "Class'UnrealShare.ASMD'",
     "Class'UnrealShare.Bandages'", "Class'UnrealI.Forcefield'", "Class'UnrealI.JumpBoots'",
     "Class'UPak.GrenadeLauncher'"},
};
const PoolKind kRare = {
    &Converter::HandleRareASP,
    "Begin Actor Class=RareAngrealSpawnPool Name=RareAngrealSpawnPool0",
    "Begin Actor Class=ArbitItem Name=RareAngrealSpawnPool0",
    {"Class'UnrealI.Quadshot'", "Class'UnrealI.RazorAmmo'", "Class'UnrealShare.RocketCan'",
     "Class'UnrealShare.StingerAmmo'", "Class'UnrealI.Invisibility'", "Class'UPak.Cloak'",
     "Class'UnrealShare.Health'", "Class'UnrealShare.SuperHealth'", "Class'UPak.CARifle'",
     "Class'UnrealI.Rifle'", "Class'UnrealShare.Amplifier'", "Class'UnrealI.AsbestosSuit'",
     "Class'UnrealShare.KevlarSuit'", "Class'UnrealI.ToxinSuit'", "Class'UnrealShare.SCUBAGear'",
     "Class'UnrealI.FlakBox'"},
};

struct Pool {
  Lines lines;       // the block afterwards
  int64_t inserted;  // what lineOffset grew by
};

// Runs the kind's handler on a block of `body` lines, closed by "End Actor"
// unless `closed` is false.
Pool ConvertPool(const PoolKind& kind, const Lines& body, bool closed = true) {
  Lines block = {kind.opening};
  block.insert(block.end(), body.begin(), body.end());
  if (closed) block.push_back("End Actor");
  Loaded map(block);
  (map.converter.*kind.handler)(0);
  return {map.Lines(), map.converter.lineOffset};
}

// What a converted block reads: the new opening line, the ten flags (slot 9
// first, as each goes in directly below the opening line), then `rest`.
Lines Converted(const PoolKind& kind, const Lines& rest) {
  Lines out = {kind.converted};
  for (int slot = 9; slot >= 0; --slot)
    out.push_back("    SpawnItemFallsToGround(" + std::to_string(slot) + ")=1");
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// The default line for `slot` of the kind's list, under spawn number `number`.
std::string DefaultLine(const PoolKind& kind, size_t slot, size_t number) {
  return "    SpawnItem(" + std::to_string(number) + ")=" + kind.items[slot];
}

// The defaults that a block which sets no slot gets: slot n as number n, at
// most ten, the highest number first.
Lines AllDefaults(const PoolKind& kind) {
  Lines out;
  for (size_t slot = std::min<size_t>(kind.items.size(), 10); slot-- > 0;)
    out.push_back(DefaultLine(kind, slot, slot));
  return out;
}

// Joins line lists.
Lines Join(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

TEST(SpawnPools, UncommonPoolWithZeroWeightInRangeAndDeferredEntry) {
  const Pool pool = ConvertPool(kUncommon, {"    Weight(1)=0", "    Pool(0)=Class'Angreal.AngrealInvHeal'",
                                            "    Pool(12)=Class'Angreal.AngrealInvIce'"});
  // Slot 0 is the map's own and slot 1 is off, so defaults 2 to 9 become
  // numbers 1 to 8, and the entry for slot 12, beyond the list, number 9.
  Lines defaults;
  for (size_t slot = 9; slot >= 2; --slot) defaults.push_back(DefaultLine(kUncommon, slot, slot - 1));
  EXPECT_EQ(pool.lines,
            Converted(kUncommon, Join({defaults,
                                       {"    Weight(1)=0", "    SpawnItem(0)=Class'UnrealShare.Health'",
                                        "    SpawnItem(9)=Class'UnrealI.Minigun'", "End Actor"}})));
  EXPECT_EQ(pool.inserted, 18);
}

TEST(SpawnPools, EmptyBlocksGetTheFirstTenDefaultsOfTheirKind) {
  for (const PoolKind* kind : {&kCommon, &kUncommon, &kRare}) {
    const Pool pool = ConvertPool(*kind, {});
    EXPECT_EQ(pool.lines, Converted(*kind, Join({AllDefaults(*kind), {"End Actor"}}))) << kind->opening;
    EXPECT_EQ(pool.inserted, static_cast<int64_t>(std::min<size_t>(kind->items.size(), 10) + 10))
        << kind->opening;
  }
}

TEST(SpawnPools, ZeroWeightsSwitchSlotsOffAndShiftLaterNumbers) {
  // Rare slots 10 and up are reached only through the room that zero
  // weights make. A weight counts as zero when its first digit is 0.
  const Lines weights = {"    Weight(0)=0", "    Weight(3)=0.5", "    Weight(4)=1", "    Weight(5)=.0",
                         "    Weight(7)=00"};
  EXPECT_EQ(ConvertPool(kRare, weights).lines,
            Converted(kRare, Join({{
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
                                   },
                                   weights,
                                   {"End Actor"}})));
}

TEST(SpawnPools, PoolLinesKeepTheirSlotAndTakeItFromTheDefaults) {
  // A zero weight lowers the numbers of the defaults after it, but not the
  // numbers that the map's own entries keep: with slot 0 off, the default
  // for slot 4 becomes number 3, the number both entries for slot 3 keep.
  const Pool pool = ConvertPool(
      kCommon, {"    Weight(0)=0", "    Pool(0)=Class'Angreal.AngrealInvHeal'",
                "    Pool(3)=Class'Angreal.AngrealInvSeeker'", "    Pool(3)=Class'Angreal.AngrealInvIce'",
                "    Pool(5)=None", "    Pool(6) =Class'Angreal.AngrealInvIce'"});
  EXPECT_EQ(pool.lines, Converted(kCommon, {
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
    const PoolKind& kind;
    Lines body;
    Lines want;  // what follows the opening line and the ten flags
  } cases[] = {
      {"renumbered in order until slot 9, the rest left as they are",
       kCommon,
       {"    Weight(1)=0", "    Pool(9)=Class'Angreal.AngrealInvIce'", "    Pool(8)=None",
        "    Pool(20)=Class'Angreal.AngrealInvHeal'", "    Pool(11)=Class'Angreal.AngrealInvIce'"},
       {"    SpawnItem(6)=Class'UnrealShare.AutoMag'", "    SpawnItem(5)=Class'UnrealShare.VoiceBox'",
        "    SpawnItem(4)=Class'UnrealI.GESBioRifle'", "    SpawnItem(3)=Class'UnrealShare.WeaponPowerUp'",
        "    SpawnItem(2)=Class'UnrealShare.Armor'", "    SpawnItem(1)=Class'UnrealI.FlakCannon'",
        "    SpawnItem(0)=Class'UnrealShare.Stinger'", "    Weight(1)=0",
        "    SpawnItem(7)=Class'UnrealI.Minigun'", "    SpawnItem(8)=None",
        "    SpawnItem(9)=Class'UnrealShare.Health'", "    Pool(11)=Class'Angreal.AngrealInvIce'",
        "End Actor"}},
      {"no room after ten defaults",
       kUncommon,
       {"    Pool(10)=Class'Angreal.AngrealInvIce'", "    Pool(11)=None"},
       Join({AllDefaults(kUncommon),
             {"    Pool(10)=Class'Angreal.AngrealInvIce'", "    Pool(11)=None", "End Actor"}})},
      {"unreadable entries do not take a number",
       kCommon,
       {"    Pool(8) =Class'Angreal.AngrealInvIce'", "    Pool(9)=Class'Angreal.NoSuchItem'",
        "    Pool(10)=Class'Angreal.AngrealInvHeal'"},
       Join({AllDefaults(kCommon),
             {"    Pool(8) =Class'Angreal.AngrealInvIce'", "    Pool(9)=Class'Angreal.NoSuchItem'",
              "    SpawnItem(8)=Class'UnrealShare.Health'", "End Actor"}})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConvertPool(c.kind, c.body).lines, Converted(c.kind, c.want)) << c.what;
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
    Lines weights;
    for (int slot = 0; slot < c.zero_weights; ++slot)
      weights.push_back("    Weight(" + std::to_string(slot) + ")=0");
    EXPECT_EQ(ConvertPool(kCommon, weights).lines, Converted(kCommon, Join({c.want, weights, {"End Actor"}})))
        << c.zero_weights << " zero weights";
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
    const Lines out = ConvertPool(kCommon, {c.line}).lines;
    ASSERT_EQ(out.size(), c.takes_slot ? 20u : 21u) << c.line;
    EXPECT_EQ(out[out.size() - 2], c.want) << c.line;
    // Default slot 1 stands just above slot 0, the last line inserted.
    EXPECT_EQ(out[out.size() - 4] == DefaultLine(kCommon, 1, 1), !c.takes_slot) << c.line;
  }
}

TEST(SpawnPools, SlotNumbersOfAnySizeCompareByValue) {
  const Lines body = {"    Weight(000)=0",
                      "    Weight(99999999999999999999999)=0",
                      "    Weight(0012)=0",
                      "    Pool(0)=Class'Angreal.AngrealInvHeal'",
                      "    Pool(0099999999999999999999999)=Class'Angreal.AngrealInvIce'",
                      "    Pool(12)=Class'Angreal.AngrealInvIce'",
                      "    Pool(0007)=Class'Angreal.AngrealInvIce'",
                      "    Pool(4294967296)=Class'Angreal.AngrealInvHeal'",
                      "    Pool(18446744073709551617)=None",
                      "    Pool(00000000000000000000000000000000001)=None"};
  EXPECT_EQ(ConvertPool(kCommon, body).lines,
            Converted(kCommon, {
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
  const Lines body = {"    Pool(0)=Class'Angreal.AngrealInvHeal'", "    Weight(1)=0"};
  const Pool pool = ConvertPool(kRare, body, /*closed=*/false);
  EXPECT_EQ(pool.lines, Converted(kRare, Join({AllDefaults(kRare), body})));
  EXPECT_EQ(pool.inserted, 20);
}

TEST(SpawnPools, PassConvertsEachPoolWhereverItStands) {
  // The second pool is reached after the first one's insertions; its
  // deferred line must still be found where it moved to.
  const std::string input = Map({
      "Begin Map",
      kUncommon.opening,
      "    Pool(10)=Class'Angreal.AngrealInvHeal'",
      "End Actor",
      kCommon.opening,
      "    Weight(7)=0",
      "    Pool(9)=Class'Angreal.AngrealInvIce'",
      "End Actor",
      "Begin Actor Class=Trigger Name=Trigger0",
      "    Event=CommonAngrealSpawnPool'MyLevel.CommonAngrealSpawnPool0'",
      "End Actor",
      "End Map",
  });
  Lines common_defaults;  // slots 0 to 6; slot 7 is off
  for (size_t slot = 7; slot-- > 0;) common_defaults.push_back(DefaultLine(kCommon, slot, slot));
  const Lines want = Join({
      {"Begin Map"},
      Converted(kUncommon,
                Join({AllDefaults(kUncommon), {"    Pool(10)=Class'Angreal.AngrealInvHeal'", "End Actor"}})),
      Converted(kCommon, Join({common_defaults,
                               {"    Weight(7)=0", "    SpawnItem(7)=Class'UnrealI.Minigun'", "End Actor"}})),
      {"Begin Actor Class=Trigger Name=Trigger0", "    Event=ArbitItem'MyLevel.CommonAngrealSpawnPool0'",
       "End Actor", "End Map"},
  });
  EXPECT_EQ(Convert(input).text, Map(want));
}

}  // namespace
}  // namespace t3d
