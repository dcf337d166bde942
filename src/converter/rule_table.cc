/*
 * Holds the ordered table that decides, by the first text a map line contains, what the conversion
 * does to that line. Small constexpr builders fill the rows, each setting just the fields its kind
 * of rule uses, so the whole table is a compile-time constant. Two static checks then hold it to
 * what the vector scans need of the rule texts. Callers reach the rows through a span or through a
 * plain search in table order, and both lead to the same static array, so a rule's address also
 * gives its place in the order.
 */
#include "converter/rule_table.h"

#include <array>

#include "converter/converter.h"
#include "converter/patterns.h"

namespace t3d {

namespace {

using Action = Rule::Action;

// Renames the class on an opening line and leaves object references alone. `contains` and `source`
// are separate because the text to find can hold more than the name: "Actor Class=Skull " ends in
// a blank, so a longer name such as SkullTorchWith does not match it.
constexpr Rule ClassRenameRule(std::string_view contains, std::string_view source, std::string_view target) {
  // The two flags are positional and both bool: references first, then class. Swapped, they would
  // still compile but rename the wrong places.
  return Rule{contains, Action::kRename, source, target, false, true, nullptr, {}};
}

// The bare name is both the text to find and the class to replace, so this catches mentions
// anywhere in a line. Where opening lines need a handler, as for WotPathNode, the handler's row
// must stand earlier, or this one would claim them.
constexpr Rule ReferenceRenameRule(std::string_view name, std::string_view target) {
  return Rule{name, Action::kRename, name, target, true, false, nullptr, {}};
}

// For names that stand both in object references and after "Class=".
constexpr Rule ReferenceAndClassRenameRule(std::string_view name, std::string_view target) {
  return Rule{name, Action::kRename, name, target, true, true, nullptr, {}};
}

// Leaves the source class empty and the handler null, so it suits only actions that need neither.
constexpr Rule SpecialRule(std::string_view contains, Action action) {
  return Rule{contains, action, {}, {}, false, false, nullptr, {}};
}

// `targets` is text for the README and does not steer the handler. `source` is compared as a
// prefix when the summary ranks changes, so SkullTorchWith covers SkullTorchWithout too.
constexpr Rule HandlerRule(std::string_view contains, std::string_view source,
                           void (Converter::*handler)(size_t), std::string_view targets) {
  return Rule{contains, Action::kHandler, source, {}, false, false, handler, targets};
}

// Order matters: a line is handled by the first rule it matches. Bare names
// catch every line that mentions them (opening line or reference) unless an
// earlier "Actor Class=" rule claims it; longer class names come before the
// shorter ones they begin with.
constexpr Rule kRules[] = {
    ReferenceAndClassRenameRule("WOTZoneInfo", "ZoneInfo"),
    ClassRenameRule("Actor Class=PrimitiveInfo", "PrimitiveInfo", "SpecialEvent"),
    HandlerRule("Actor Class=RandomLightning", "RandomLightning", &Converter::HandleRandomLightning,
                "`SpecialEvent` when it does not spawn lightning"),
    HandlerRule("Actor Class=WotPathNode", "WotPathNode", &Converter::HandlePathNode,
                "`AlarmPoint` or `PathNode`"),
    ReferenceRenameRule("WotPathNode", "NavigationPoint"),
    ReferenceAndClassRenameRule("MashadarPathNode", "NavigationPoint"),
    HandlerRule("Actor Class=CommonAngrealSpawnPool", "CommonAngrealSpawnPool", &Converter::HandleCommonASP,
                "`ArbitItem`"),
    ReferenceRenameRule("CommonAngrealSpawnPool", "ArbitItem"),
    HandlerRule("Actor Class=UncommonAngrealSpawnPool", "UncommonAngrealSpawnPool",
                &Converter::HandleUncommonASP, "`ArbitItem`"),
    ReferenceRenameRule("UncommonAngrealSpawnPool", "ArbitItem"),
    HandlerRule("Actor Class=RareAngrealSpawnPool", "RareAngrealSpawnPool", &Converter::HandleRareASP,
                "`ArbitItem`"),
    ReferenceRenameRule("RareAngrealSpawnPool", "ArbitItem"),
    ClassRenameRule("Actor Class=RainCyd", "RainCyd", "RainEmitter"),
    ClassRenameRule("Actor Class=LampFlame01", "LampFlame01", "SpriteEmitter"),
    ClassRenameRule("Actor Class=Flame01", "Flame01", "SpriteEmitter"),
    HandlerRule("Actor Class=Lightning", "Lightning", &Converter::HandleLightning,
                "`DynamicAmbientSound` or `UIThunder`"),
    HandlerRule("Actor Class=AndilayRoot", "AndilayRoot", &Converter::HandleAndilayRoot, "`NaliFruit`"),
    ReferenceRenameRule("AndilayRoot", "NaliFruit"),
    ClassRenameRule("Actor Class=candle", "candle", "Candle"),
    ClassRenameRule("Actor Class=ParticleSprayer", "ParticleSprayer", "UIParticleEmitter"),
    HandlerRule("Actor Class=SkullTorchWith", "SkullTorchWith", &Converter::HandleSkullTorch,
                "`Sconce` (also from `SkullTorchWithout`)"),
    HandlerRule("Actor Class=BoxyLamp", "BoxyLamp", &Converter::HandleBoxyLamp, "`Lantern`"),
    HandlerRule("Actor Class=GothicLamp", "GothicLamp", &Converter::HandleGothicLamp, "`Sconce`"),
    HandlerRule("Actor Class=CandleStandA", "CandleStandA", &Converter::HandleCandleStandA, "`Lamp1`"),
    ClassRenameRule("Actor Class=HangingLightChain", "HangingLightChain", "SmallWire"),
    ClassRenameRule("Actor Class=HangingLight", "HangingLight", "Lantern2"),
    ClassRenameRule("Actor Class=Skull ", "Skull", "MaleHead"),
    HandlerRule("Actor Class=BarrelTap", "BarrelTap", &Converter::HandleBarrelTap, "`Barrel`"),
    ClassRenameRule("Actor Class=twotriangles", "twotriangles", "ScaledSprite"),
    HandlerRule("Actor Class=MordethStatue", "MordethStatue", &Converter::HandleMordethStatue,
                "`MonkStatue`"),
    HandlerRule("Actor Class=Smoke01", "Smoke01", &Converter::HandleSmoke,
                "`SmokeHoseDest`, after a new `SmokeHose`"),
    HandlerRule("Actor Class=SunLight", "SunLight", &Converter::HandleSunLight, "`DistantLightActor`"),
    ClassRenameRule("Actor Class=TeleporterWithEffects", "TeleporterWithEffects", "Teleporter"),
    ClassRenameRule("Actor Class=LockableMover", "LockableMover", "Mover"),
    ClassRenameRule("Actor Class=ExplodingMover", "ExplodingMover", "Mover"),
    ClassRenameRule("Actor Class=SpecialEffectsTrigger", "SpecialEffectsTrigger", "StochasticTrigger"),
    ClassRenameRule("Actor Class=Chunk05", "Chunk05", "WallFragments"),
    SpecialRule("Actor Class=", Action::kItemRename),
    SpecialRule("Begin Polygon", Action::kPolygonFlags),
};

// The pair filter reads the first two bytes of every rule text.
constexpr bool EveryRuleTextHasTwoBytes() {
  for (const Rule& rule : kRules) {
    // This turns away empty texts as well, which would match every line.
    if (rule.contains.size() < 2) return false;
  }
  return true;
}
static_assert(EveryRuleTextHasTwoBytes(), "a rule text of one byte would slip through the pair filter");

// Counts distinct first bytes, not rules. The present texts start with W, A, M, C, U, R or B,
// which makes seven of the eight allowed.
constexpr size_t CountFirstBytes() {
  std::array<bool, 256> seen{};
  size_t count = 0;
  for (const Rule& rule : kRules) {
    // Plain char may be signed, and a byte of 0x80 or more would then give a negative index.
    auto byte = static_cast<unsigned char>(rule.contains[0]);
    if (!seen[byte]) ++count;
    seen[byte] = true;
  }
  return count;
}
static_assert(CountFirstBytes() <= kMaxRuleFirstBytes,
              "rule texts begin with more distinct bytes than the vector scans compare: raise "
              "kMaxRuleFirstBytes, or start the new rule with a byte that another rule starts with");

}  // namespace

// The summary subtracts this span's start from a found rule's address to get its row, so the rules
// must stay in one contiguous array.
std::span<const Rule> Rules() { return kRules; }

const Rule* FindRuleByScanning(std::string_view line) {
  for (const Rule& rule : kRules) {
    // Table order decides, not the position in the line: "Begin Actor Class=HangingLightChain"
    // also contains the texts for HangingLight and for "Actor Class=", but the chain's row comes
    // first. The loop variable is a reference, so the returned pointer leads into the table
    // itself.
    if (Contains(line, rule.contains)) return &rule;
  }
  return nullptr;
}

}  // namespace t3d
