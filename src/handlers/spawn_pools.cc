// Item spawn pools.
//
// The source game's three spawn-pool kinds pick a random item from numbered
// slots: "Pool(n)=Class'Angreal.Item'" names the item of slot n, and
// "Weight(n)=0" switches slot n off. The target's ArbitItem spawns from
// "SpawnItem(n)=Class'Pkg.Item'" slots 0 to 9, each with a
// "SpawnItemFallsToGround(n)" flag. A pool block becomes an ArbitItem whose
// slots are, in order: the map's own entries for the kind's slots (rewritten
// in place), the kind's default items for the slots the map leaves alone,
// then the map's entries for slots beyond the kind's list, renumbered into
// whatever room is left. When fewer than three slots end up in use, slot 2,
// and slot 1 if it is free too, is set to None explicitly; slot 0 never is.
//
// Every new line goes directly below the opening line, so the last one
// inserted stands first: the ten flags (slot 9 first), the None lines, the
// default items (highest number first), then the block's own lines.

#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "converter/converter.h"
#include "converter/numbers.h"
#include "converter/patterns.h"

namespace t3d {

namespace {

constexpr std::string_view kTargetClass = "ArbitItem";
constexpr std::string_view kPoolKey = "Pool";
constexpr std::string_view kPoolSlotOpen = "Pool(";
constexpr std::string_view kSlotClose = ")";
constexpr std::string_view kWeightSlotOpen = "Weight(";
// Only the first digit of the weight is looked at: "0", "0.0" and "05" all
// switch the slot off.
constexpr std::string_view kZeroWeightClose = ")=0";
constexpr std::string_view kSpawnItemKey = "SpawnItem";
// ArbitItem has spawn slots 0 to 9.
constexpr int32_t kSpawnSlots = 10;

// A slot number as the digits a map wrote, without leading zeros ("0" for
// zero), so that equal numbers compare equal however long they are.
std::string_view NormalisedSlot(std::string_view digits) {
  const size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? digits.substr(digits.size() - 1) : digits.substr(first);
}

// The normalised slot number as an index into a default item list of
// `count` entries, or nothing when it lies beyond the list, however many
// digits it has.
std::optional<size_t> IndexInList(std::string_view normalised, size_t count) {
  if (normalised.size() > static_cast<size_t>(std::numeric_limits<uint64_t>::digits10)) return std::nullopt;
  uint64_t value = 0;
  std::from_chars(normalised.data(), normalised.data() + normalised.size(), value);
  if (value >= count) return std::nullopt;
  return static_cast<size_t>(value);
}

// The target item for the class text of a pool line. Editors sometimes
// leave blanks or tabs at the end of a line; they are not part of the key.
const std::string* FindTargetItem(const TextTable& classMap, std::string_view classText) {
  const size_t last = classText.find_last_not_of(" \t");
  classText = last == std::string_view::npos ? std::string_view() : classText.substr(0, last + 1);
  const auto row = classMap.find(classText);
  return row == classMap.end() ? nullptr : &row->second;
}

// "Pool(n)=Class'Pkg.Item'" becomes "SpawnItem(n)=<target>": the class
// reference gives way to the target item, then the key is renamed. A "None"
// entry has no class reference and only changes its key.
std::string RewritePoolEntry(std::string line, std::string_view target) {
  if (auto reference = FindClassReference(line)) line = ReplaceMatch(line, *reference, target);
  if (auto key = FindFollowedBy(line, kPoolKey, "(")) line = ReplaceMatch(line, *key, kSpawnItemKey);
  return line;
}

// A pool line whose slot lies beyond the kind's list, kept for the room the
// defaults leave.
struct DeferredEntry {
  size_t pos;  // where the line stood before this block's insertions
  Match slot;  // its slot digits, renumbered later
};

std::string InsertedLine(std::string_view key, std::string_view index, std::string_view value) {
  std::string line = "    ";
  line.append(key).append("(").append(index).append(")=").append(value);
  return line;
}

// Every converted pool gets the same ten lines; they are made once.
const std::array<std::string, kSpawnSlots> kFallsToGroundLines = [] {
  std::array<std::string, kSpawnSlots> lines;
  for (int32_t slot = 0; slot < kSpawnSlots; ++slot) {
    lines[static_cast<size_t>(slot)] = InsertedLine("SpawnItemFallsToGround", FormatInt(slot), "1");
  }
  return lines;
}();

}  // namespace

void Converter::HandleASP(size_t index, std::span<const std::string_view> items, std::string_view poolClass) {
  SetLine(index, RenameClass(lines[index], poolClass, kTargetClass));
  const size_t end = FindActorEnd(index);
  const int64_t entryOffset = lineOffset;

  // Switched-off slots, by normalised number: a zero weight counts for any
  // slot number, in the kind's list or not.
  std::set<std::string, std::less<>> zeroWeights;
  for (size_t pos = index + 1; pos < end; ++pos) {
    const std::string_view line = lines[pos];
    if (auto slot = FindDigitsBetween(line, kWeightSlotOpen, kZeroWeightClose)) {
      zeroWeights.emplace(NormalisedSlot(line.substr(slot->pos, slot->len)));
    }
  }

  std::vector<bool> taken(items.size());
  std::vector<DeferredEntry> deferred;
  for (size_t pos = index + 1; pos < end; ++pos) {
    const std::string_view line = lines[pos];
    const auto slot = FindDigitsBetween(line, kPoolSlotOpen, kSlotClose);
    if (!slot) continue;
    const std::string_view number = NormalisedSlot(line.substr(slot->pos, slot->len));
    if (zeroWeights.contains(number)) continue;
    const auto slotIndex = IndexInList(number, items.size());
    if (!slotIndex) {
      deferred.push_back({pos, *slot});
      continue;
    }
    const auto key = FindIndexedKey(line, kPoolKey);
    if (!key) {
      // Set in a form that cannot be rewritten, but set all the same: the
      // slot keeps the map's line and gets no default.
      taken[*slotIndex] = true;
      continue;
    }
    const std::string* target = FindTargetItem(angrealClassMap, line.substr(key->end()));
    // An item the target has no counterpart for leaves the slot to the default.
    if (!target) continue;
    taken[*slotIndex] = true;
    SetLine(pos, RewritePoolEntry(std::string(line), *target));
  }

  // Spawn numbers run on without gaps: a switched-off slot is not counted,
  // so the defaults after it move down by one.
  int32_t spawnCount = 0;
  for (size_t slot = 0; slot < items.size() && spawnCount < kSpawnSlots; ++slot) {
    if (zeroWeights.contains(FormatInt(static_cast<int64_t>(slot)))) continue;
    if (!taken[slot]) InsertLine(index + 1, InsertedLine(kSpawnItemKey, FormatInt(spawnCount), items[slot]));
    ++spawnCount;
  }

  for (const DeferredEntry& entry : deferred) {
    if (spawnCount >= kSpawnSlots) break;
    // The block's lines have moved down by what this call inserted.
    const size_t pos = entry.pos + static_cast<size_t>(lineOffset - entryOffset);
    const std::string_view line = lines[pos];
    const auto key = FindIndexedKey(line, kPoolKey);
    if (!key) continue;
    const std::string* target = FindTargetItem(angrealClassMap, line.substr(key->end()));
    if (!target) continue;
    SetLine(pos, RewritePoolEntry(ReplaceMatch(line, entry.slot, FormatInt(spawnCount)), *target));
    ++spawnCount;
  }

  if (spawnCount < 2) InsertLine(index + 1, "    SpawnItem(1)=None");
  if (spawnCount < 3) InsertLine(index + 1, "    SpawnItem(2)=None");

  for (int32_t slot = 0; slot < kSpawnSlots; ++slot) {
    InsertLine(index + 1, kFallsToGroundLines[static_cast<size_t>(slot)]);
  }
}

void Converter::HandleCommonASP(size_t index) {
  HandleASP(index, kCommonPoolItems, "CommonAngrealSpawnPool");
}

void Converter::HandleUncommonASP(size_t index) {
  HandleASP(index, kUncommonPoolItems, "UncommonAngrealSpawnPool");
}

void Converter::HandleRareASP(size_t index) { HandleASP(index, kRarePoolItems, "RareAngrealSpawnPool"); }

}  // namespace t3d
