/*
 * Pairs Angreal item classes with the Unreal classes that replace them, and lists the default
 * items of the spawn pools. The arrays are private to this file and are reached through the spans
 * defined at the end. One table holds whole class references and the other bare class names, so a
 * change to a pairing usually belongs in both. FindItemNameRow searches only the bare names,
 * through a sorted index of pointers that it builds on its first call and keeps.
 */
#include "converter/item_tables.h"

#include <algorithm>
#include <array>

namespace t3d {

namespace {

// The closing quote is part of each string, so a whole reference to AngrealInvDart cannot be taken
// for a longer name. The mapping runs one way: five sources share Stinger, so a target does not
// tell its source.
constexpr ItemRow kClassRows[] = {
    {"None", "None"},
    {"Class'Angreal.AngrealInvSeeker'", "Class'UnrealI.RazorJack'"},
    {"Class'Angreal.AngrealInvFireball'", "Class'UnrealShare.Eightball'"},
    {"Class'Angreal.AngrealInvDart'", "Class'UnrealShare.Stinger'"},
    {"Class'Angreal.DartAesSedai'", "Class'UnrealShare.Stinger'"},
    {"Class'Angreal.DartHound'", "Class'UnrealShare.Stinger'"},
    {"Class'Angreal.DartForsaken'", "Class'UnrealShare.Stinger'"},
    {"Class'Angreal.DartWhitecloak'", "Class'UnrealShare.Stinger'"},
    {"Class'Angreal.AngrealInvShield'", "Class'UnrealShare.Armor'"},
    {"Class'Angreal.AngrealInvDistantEye'", "Class'UnrealI.FlakCannon'"},
    {"Class'Angreal.AngrealInvTrapDetect'", "Class'UnrealShare.WeaponPowerUp'"},
    {"Class'Angreal.AngrealInvExpWard'", "Class'UnrealI.GESBioRifle'"},
    {"Class'Angreal.AngrealInvIllusion'", "Class'UnrealShare.VoiceBox'"},
    {"Class'Angreal.AngrealInvSoulBarb'", "Class'UnrealShare.AutoMag'"},
    {"Class'Angreal.AngrealInvAMA'", "Class'UnrealShare.ShieldBelt'"},
    {"Class'Angreal.AngrealInvShift'", "Class'UnrealI.Seeds'"},
    {"Class'Angreal.AngrealInvEarthTremor'", "Class'UPak.RocketLauncher'"},
    {"Class'Angreal.AngrealInvIce'", "Class'UnrealI.Minigun'"},
    {"Class'Angreal.AngrealInvLightning'", "Class'UnrealShare.ASMD'"},
    {"Class'Angreal.AngrealInvSwapPlaces'", "Class'UnrealShare.Bandages'"},
    {"Class'Angreal.AngrealInvWallOfAir'", "Class'UnrealI.Forcefield'"},
    {"Class'Angreal.AngrealInvLevitate'", "Class'UnrealI.JumpBoots'"},
    {"Class'Angreal.AngrealInvWhirlwind'", "Class'UPak.GrenadeLauncher'"},
    {"Class'Angreal.AngrealInvReflect'", "Class'UnrealI.Quadshot'"},
    {"Class'Angreal.AngrealInvFork'", "Class'UnrealI.RazorAmmo'"},
    {"Class'Angreal.AngrealInvMinion'", "Class'UnrealShare.RocketCan'"},
    {"Class'Angreal.AngrealInvGuardian'", "Class'UnrealShare.StingerAmmo'"},
    {"Class'Angreal.AngrealInvChampion'", "Class'UnrealShare.ASMDAmmo'"},
    {"Class'Angreal.AngrealInvDisguise'", "Class'UnrealI.Invisibility'"},
    {"Class'Angreal.AngrealInvAbsorb'", "Class'UPak.Cloak'"},
    {"Class'Angreal.AngrealInvHeal'", "Class'UnrealShare.Health'"},
    {"Class'Angreal.AngrealInvRemoveCurse'", "Class'UnrealShare.SuperHealth'"},
    {"Class'Angreal.AngrealInvDecay'", "Class'UPak.CARifle'"},
    {"Class'Angreal.AngrealInvTaint'", "Class'UnrealI.Rifle'"},
    {"Class'Angreal.AngrealInvTarget'", "Class'UnrealShare.Amplifier'"},
    {"Class'Angreal.AngrealInvFireShield'", "Class'UnrealI.AsbestosSuit'"},
    {"Class'Angreal.AngrealInvAirShield'", "Class'UnrealShare.KevlarSuit'"},
    {"Class'Angreal.AngrealInvEarthShield'", "Class'UnrealI.ToxinSuit'"},
    {"Class'Angreal.AngrealInvWaterShield'", "Class'UnrealShare.SCUBAGear'"},
    {"Class'Angreal.AngrealInvSpiritShield'", "Class'UnrealI.FlakBox'"},
    {"Class'Angreal.AngrealInvBalefire'", "Class'UnrealI.PowerShield'"},
};

// Row order is free, because FindItemNameRow sorts pointers to the rows. No source may be empty or
// begin another: with AngrealInvDartX added beside AngrealInvDart, the text AngrealInvDartZ would
// land on AngrealInvDartX, fail the prefix test and give nullptr, although AngrealInvDart fits.
constexpr ItemRow kNameRows[] = {
    {"None", "None"},
    {"AngrealInvSeeker", "RazorJack"},
    {"AngrealInvFireball", "Eightball"},
    {"AngrealInvDart", "Stinger"},
    {"DartAesSedai", "Stinger"},
    {"DartForsaken", "Stinger"},
    {"DartHound", "Stinger"},
    {"DartWhitecloak", "Stinger"},
    {"AngrealInvShield", "Armor"},
    {"AngrealInvDistantEye", "FlakCannon"},
    {"AngrealInvTrapDetect", "WeaponPowerUp"},
    {"AngrealInvExpWard", "GESBioRifle"},
    {"AngrealInvIllusion", "VoiceBox"},
    {"AngrealInvSoulBarb", "AutoMag"},
    {"AngrealInvAMA", "ShieldBelt"},
    {"AngrealInvShift", "Seeds"},
    {"AngrealInvEarthTremor", "RocketLauncher"},
    {"AngrealInvIce", "Minigun"},
    {"AngrealInvLightning", "ASMD"},
    {"AngrealInvSwapPlaces", "Bandages"},
    {"AngrealInvWallOfAir", "Forcefield"},
    {"AngrealInvLevitate", "JumpBoots"},
    {"AngrealInvWhirlwind", "GrenadeLauncher"},
    {"AngrealInvReflect", "Quadshot"},
    {"AngrealInvFork", "RazorAmmo"},
    {"AngrealInvMinion", "RocketCan"},
    {"AngrealInvGuardian", "StingerAmmo"},
    {"AngrealInvDisguise", "Invisibility"},
    {"AngrealInvAbsorb", "Cloak"},
    {"AngrealInvHeal", "Health"},
    {"AngrealInvRemoveCurse", "SuperHealth"},
    {"AngrealInvDecay", "CARifle"},
    {"AngrealInvTaint", "Rifle"},
    {"AngrealInvTarget", "Amplifier"},
    {"AngrealInvFireShield", "AsbestosSuit"},
    {"AngrealInvAirShield", "KevlarSuit"},
    {"AngrealInvEarthShield", "ToxinSuit"},
    {"AngrealInvWaterShield", "SCUBAGear"},
    {"AngrealInvSpiritShield", "FlakBox"},
    {"AngrealInvBalefire", "PowerShield"},
};

// Position carries meaning: slot 2 is FlakCannon, so inserting or sorting entries changes what
// untouched slots spawn.
constexpr std::string_view kCommon[] = {
    "Class'UnrealShare.Stinger'",  "Class'UnrealShare.Eightball'",     "Class'UnrealI.FlakCannon'",
    "Class'UnrealShare.Armor'",    "Class'UnrealShare.WeaponPowerUp'", "Class'UnrealI.GESBioRifle'",
    "Class'UnrealShare.VoiceBox'", "Class'UnrealShare.AutoMag'",
};

// The order does not follow kClassRows: RazorJack is slot 4 here but belongs to the first row
// after None there.
constexpr std::string_view kUncommon[] = {
    "Class'UnrealShare.ShieldBelt'", "Class'UnrealI.Seeds'",      "Class'UPak.RocketLauncher'",
    "Class'UnrealI.Minigun'",        "Class'UnrealI.RazorJack'",  "Class'UnrealShare.ASMD'",
    "Class'UnrealShare.Bandages'",   "Class'UnrealI.Forcefield'", "Class'UnrealI.JumpBoots'",
    "Class'UPak.GrenadeLauncher'",
};

// Slots 0 to 15. The targets ASMDAmmo and PowerShield of kClassRows stand in none of the three
// pools.
constexpr std::string_view kRare[] = {
    "Class'UnrealI.Quadshot'",        "Class'UnrealI.RazorAmmo'",       "Class'UnrealShare.RocketCan'",
    "Class'UnrealShare.StingerAmmo'", "Class'UnrealI.Invisibility'",    "Class'UPak.Cloak'",
    "Class'UnrealShare.Health'",      "Class'UnrealShare.SuperHealth'", "Class'UPak.CARifle'",
    "Class'UnrealI.Rifle'",           "Class'UnrealShare.Amplifier'",   "Class'UnrealI.AsbestosSuit'",
    "Class'UnrealShare.KevlarSuit'",  "Class'UnrealI.ToxinSuit'",       "Class'UnrealShare.SCUBAGear'",
    "Class'UnrealI.FlakBox'",
};

}  // namespace

// Matching is by prefix and exact case, so a name with a number attached finds its class:
// DartHound3 sorts between DartHound and DartWhitecloak, and the row of DartHound is returned. The
// pointer leads into kNameRows, so it stays valid for the whole run.
const ItemRow* FindItemNameRow(std::string_view text) {
  // The rows in the order of their sources. A source that `text` begins
  // with sorts at or before `text`, and any source between the two would
  // begin with it too, which no source does: so the one candidate is the
  // last source at or before `text`.
  static const auto sorted = [] {
    std::array<const ItemRow*, std::size(kNameRows)> rows;
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = &kNameRows[i];
    // This order must agree with the comparison given to upper_bound below. Both compare bytes, so
    // capitals precede small letters and AngrealInvAMA comes first, ahead of AngrealInvAbsorb.
    std::sort(rows.begin(), rows.end(),
              [](const ItemRow* a, const ItemRow* b) { return a->source < b->source; });
    return rows;
  }();
  // Most texts asked about are the classes of a map's other actors (lights,
  // brushes), whose first letter begins no item name at all.
  static const auto first_letters = [] {
    std::array<bool, 256> letters{};
    // Where char is signed, a byte above 127 would be a negative index without the cast.
    for (const ItemRow& row : kNameRows) letters[static_cast<unsigned char>(row.source.front())] = true;
    return letters;
  }();
  // The empty test must come first, since front() on an empty view is undefined. Only A, D and N
  // pass, so Light is refused here.
  if (text.empty() || !first_letters[static_cast<unsigned char>(text.front())]) return nullptr;
  auto after = std::upper_bound(sorted.begin(), sorted.end(), text,
                                [](std::string_view t, const ItemRow* row) { return t < row->source; });
  // Ammo passes the letter test but sorts before AngrealInvAMA, the first source, so after - 1
  // would step outside the array.
  if (after == sorted.begin()) return nullptr;
  const ItemRow* row = *(after - 1);
  // The candidate is only the nearest source, not yet a match: AngrealInvChampion lands on
  // AngrealInvBalefire and is refused.
  return text.starts_with(row->source) ? row : nullptr;
}

// The extern declarations in the header give these const objects external linkage; without that
// include other files could not link to them. Address and length are compile-time constants, so
// the spans are ready before any dynamic initializer runs.
const std::span<const ItemRow> kAngrealClassRows = kClassRows;
const std::span<const ItemRow> kAngrealNameRows = kNameRows;
const std::span<const std::string_view> kCommonPoolItems = kCommon;
const std::span<const std::string_view> kUncommonPoolItems = kUncommon;
const std::span<const std::string_view> kRarePoolItems = kRare;

}  // namespace t3d
