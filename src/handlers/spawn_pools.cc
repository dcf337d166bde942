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

// What a pool line names: its "Pool(n)=" key, and the target item for the
// class text after the key. Without the key there is no target either; a
// class text that names no item leaves `target` null.
struct PoolEntry {
  std::optional<Match> key;
  const std::string* target = nullptr;
};

PoolEntry ReadPoolEntry(std::string_view line, const TextMap<std::string>& class_map) {
  PoolEntry entry;
  entry.key = FindIndexedKey(line, kPoolKey);
  if (!entry.key) return entry;
  // Editors sometimes leave blanks or tabs at the end of a line; they are
  // not part of the class.
  std::string_view class_text = line.substr(entry.key->end());
  const size_t last = class_text.find_last_not_of(" \t");
  class_text = last == std::string_view::npos ? std::string_view() : class_text.substr(0, last + 1);
  const auto row = class_map.find(class_text);
  if (row != class_map.end()) entry.target = &row->second;
  return entry;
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

// One pool block on its way to an ArbitItem, converted step by step (it is
// the converter's friend, to change lines the way handlers do).
class PoolConversion {
 public:
  PoolConversion(Converter& converter, size_t index, std::span<const std::string_view> items)
      : converter_(converter),
        index_(index),
        end_(converter.FindActorEnd(index)),
        items_(items),
        taken_(items.size()),
        entry_offset_(converter.lineOffset) {}

  // Notes the switched-off slots, by normalised number: a zero weight counts
  // for any slot number, in the kind's list or not.
  void FindZeroWeights() {
    for (size_t pos = index_ + 1; pos < end_; ++pos) {
      const std::string_view line = converter_.lines[pos];
      if (auto slot = FindDigitsBetween(line, kWeightSlotOpen, kZeroWeightClose)) {
        zero_weights_.emplace(NormalisedSlot(line.substr(slot->pos, slot->len)));
      }
    }
  }

  // Rewrites the map's own entries for the kind's slots in place and marks
  // those slots taken; entries for slots beyond the list wait for the room
  // the defaults leave. A switched-off slot's entry stays as it is.
  void ConvertListedSlots() {
    for (size_t pos = index_ + 1; pos < end_; ++pos) {
      const std::string_view line = converter_.lines[pos];
      const auto slot = FindDigitsBetween(line, kPoolSlotOpen, kSlotClose);
      if (!slot) continue;
      const std::string_view number = NormalisedSlot(line.substr(slot->pos, slot->len));
      if (zero_weights_.contains(number)) continue;
      const auto slot_index = IndexInList(number, items_.size());
      if (!slot_index) {
        deferred_.push_back({pos, *slot});
        continue;
      }
      const PoolEntry entry = ReadPoolEntry(line, converter_.angrealClassMap);
      // Set in a form that cannot be rewritten, but set all the same: the
      // slot keeps the map's line and gets no default.
      if (!entry.key) taken_[*slot_index] = true;
      // An item the target has no counterpart for leaves the slot to the
      // default.
      if (!entry.target) continue;
      taken_[*slot_index] = true;
      converter_.SetLine(pos, RewritePoolEntry(std::string(line), *entry.target));
    }
  }

  // Inserts the kind's default item for every slot the map left alone.
  // Spawn numbers run on without gaps: a switched-off slot is not counted,
  // so the defaults after it move down by one.
  void InsertDefaults() {
    for (size_t slot = 0; slot < items_.size() && spawn_count_ < kSpawnSlots; ++slot) {
      if (zero_weights_.contains(FormatInt(static_cast<int64_t>(slot)))) continue;
      if (!taken_[slot]) Insert(InsertedLine(kSpawnItemKey, FormatInt(spawn_count_), items_[slot]));
      ++spawn_count_;
    }
  }

  // Gives the waiting entries the numbers that are left, in order.
  void RenumberDeferred() {
    for (const DeferredEntry& entry : deferred_) {
      if (spawn_count_ >= kSpawnSlots) break;
      // The block's lines have moved down by what this conversion inserted.
      const size_t pos = entry.pos + static_cast<size_t>(converter_.lineOffset - entry_offset_);
      const std::string_view line = converter_.lines[pos];
      const PoolEntry pool_entry = ReadPoolEntry(line, converter_.angrealClassMap);
      if (!pool_entry.target) continue;
      converter_.SetLine(
          pos, RewritePoolEntry(ReplaceMatch(line, entry.slot, FormatInt(spawn_count_)), *pool_entry.target));
      ++spawn_count_;
    }
  }

  // With fewer than three slots in use, slot 2, and slot 1 if it is free
  // too, is set to None explicitly; slot 0 never is.
  void InsertClearingLines() {
    if (spawn_count_ < 2) Insert("    SpawnItem(1)=None");
    if (spawn_count_ < 3) Insert("    SpawnItem(2)=None");
  }

  void InsertFallsToGroundFlags() {
    for (const std::string& line : kFallsToGroundLines) Insert(line);
  }

 private:
  // Every new line goes directly below the opening line.
  void Insert(std::string_view text) { converter_.InsertLine(index_ + 1, text); }

  Converter& converter_;
  const size_t index_;
  const size_t end_;
  const std::span<const std::string_view> items_;
  std::set<std::string, std::less<>> zero_weights_;
  std::vector<bool> taken_;
  std::vector<DeferredEntry> deferred_;
  const int64_t entry_offset_;
  int32_t spawn_count_ = 0;  // the slots accounted for so far
};

void Converter::HandleASP(size_t index, std::span<const std::string_view> items,
                          std::string_view pool_class) {
  SetLine(index, RenameClass(lines[index], pool_class, kTargetClass));
  PoolConversion pool(*this, index, items);
  pool.FindZeroWeights();
  pool.ConvertListedSlots();
  pool.InsertDefaults();
  pool.RenumberDeferred();
  pool.InsertClearingLines();
  pool.InsertFallsToGroundFlags();
}

void Converter::HandleCommonASP(size_t index) {
  HandleASP(index, kCommonPoolItems, "CommonAngrealSpawnPool");
}

void Converter::HandleUncommonASP(size_t index) {
  HandleASP(index, kUncommonPoolItems, "UncommonAngrealSpawnPool");
}

void Converter::HandleRareASP(size_t index) { HandleASP(index, kRarePoolItems, "RareAngrealSpawnPool"); }

}  // namespace t3d
