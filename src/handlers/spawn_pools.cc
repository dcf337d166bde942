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
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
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

// The lines of a run of unclosed blocks that pool handlers look at, by slot
// number: zero weights, and pool entries by what a pool makes of them. Most
// of them stay as they are through every pool above them (an entry of a
// switched-off slot, an item without a counterpart), so a pool asks for the
// slots it needs instead of reading them all.
class PoolLines : public UnclosedRun::Index {
 public:
  PoolLines(UnclosedRun& run, const TextMap<std::string>& class_map) : run_(run), class_map_(class_map) {}

  void Note(size_t view, std::string_view text) override {
    Forget(view);
    Kinds kinds;
    if (auto slot = FindDigitsBetween(text, kWeightSlotOpen, kZeroWeightClose)) {
      kinds.zero = NormalisedSlot(text.substr(slot->pos, slot->len));
      const bool was_off = SwitchedOff(kinds.zero);
      zero_weights_[kinds.zero].insert(view);
      Restate(kinds.zero, was_off);
    }
    if (auto slot = FindDigitsBetween(text, kPoolSlotOpen, kSlotClose)) {
      kinds.pool = NormalisedSlot(text.substr(slot->pos, slot->len));
      const PoolEntry entry = ReadPoolEntry(text, class_map_);
      if (!entry.key) {
        without_key_[kinds.pool].insert(view);
      } else if (entry.target) {
        with_target_[kinds.pool].insert(view);
        if (!SwitchedOff(kinds.pool)) candidates_.insert(view);
      }
    }
    if (!kinds.zero.empty() || !kinds.pool.empty()) kinds_.emplace(view, std::move(kinds));
  }

  // Whether a line from `first` up to `end` switches slot `number` off.
  bool Zeroed(std::string_view number, size_t first, size_t end) const {
    return run_.First(Of(zero_weights_, number), first, end).has_value();
  }
  // The entries of slot `number` that a pool rewrites, and those that take
  // the slot without a key a pool can rewrite.
  const LineSet& WithTarget(std::string_view number) const { return Of(with_target_, number); }
  const LineSet& WithoutKey(std::string_view number) const { return Of(without_key_, number); }

  // The entries with a target whose slot no zero weight from `first` on
  // switches off: what may fill the room left by a pool whose block starts
  // at `first`. A slot switched off for a pool stays off for every pool
  // above it, whose block holds that one's, and comes on below its last
  // zero weight; so pools ask in the order of the map, and each slot's
  // entries join once.
  const LineSet& Candidates(size_t first) {
    opened_ = first - 1;
    while (!plan_.empty() && plan_.begin()->first < first) {
      const std::string number = plan_.begin()->second;
      plan_.erase(plan_.begin());
      planned_.erase(number);
      for (size_t view : Of(with_target_, number)) candidates_.insert(view);
    }
    return candidates_;
  }

  // The slot number of the pool entry on line `view`.
  std::string_view SlotOf(size_t view) const { return kinds_.at(view).pool; }

 private:
  struct Kinds {
    std::string zero;  // the slot a zero weight switches off
    std::string pool;  // the slot of a pool entry
  };
  using BySlot = std::map<std::string, LineSet, std::less<>>;

  static const LineSet& Of(const BySlot& by_slot, std::string_view number) {
    static const LineSet kNone;
    const auto lines = by_slot.find(number);
    return lines == by_slot.end() ? kNone : lines->second;
  }

  // Whether a zero weight below the last pool that asked switches `number`
  // off.
  bool SwitchedOff(std::string_view number) const {
    const LineSet& lines = Of(zero_weights_, number);
    return !lines.empty() && lines.Last() > opened_;
  }

  // The zero weights of `number` changed: it waits for the pools to pass
  // its last one, and its entries are candidates only when it is on.
  void Restate(const std::string& number, bool was_off) {
    if (auto planned = planned_.find(number); planned != planned_.end()) {
      plan_.erase({planned->second, number});
      planned_.erase(planned);
    }
    const bool off = SwitchedOff(number);
    if (off) {
      const size_t last = zero_weights_.at(number).Last();
      plan_.emplace(last, number);
      planned_.emplace(number, last);
    }
    if (off == was_off) return;
    for (size_t view : Of(with_target_, number)) {
      if (off) {
        candidates_.erase(view);
      } else {
        candidates_.insert(view);
      }
    }
  }

  void Forget(size_t view) {
    const auto found = kinds_.find(view);
    if (found == kinds_.end()) return;
    const Kinds kinds = std::move(found->second);
    kinds_.erase(found);
    if (!kinds.zero.empty()) {
      const bool was_off = SwitchedOff(kinds.zero);
      zero_weights_[kinds.zero].erase(view);
      Restate(kinds.zero, was_off);
    }
    if (!kinds.pool.empty()) {
      without_key_[kinds.pool].erase(view);
      with_target_[kinds.pool].erase(view);
      candidates_.erase(view);
    }
  }

  UnclosedRun& run_;
  const TextMap<std::string>& class_map_;
  std::unordered_map<size_t, Kinds> kinds_;
  BySlot zero_weights_;
  BySlot without_key_;
  BySlot with_target_;
  LineSet candidates_;
  // Switched-off slots by their last zero weight, and the other way round.
  std::set<std::pair<size_t, std::string>> plan_;
  std::map<std::string, size_t, std::less<>> planned_;
  size_t opened_ = 0;  // the opening line of the last pool that asked
};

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
        entry_offset_(converter.lineOffset),
        run_(converter.RunFor(index, end_)) {
    if (run_) {
      run_lines_ = &run_->Get<PoolLines>(converter.angrealClassMap);
      first_ = run_->ViewOf(index) + 1;
    }
  }

  // Notes the switched-off slots, by normalised number: a zero weight counts
  // for any slot number, in the kind's list or not. (Through a run, the
  // index answers for each slot asked about.)
  void FindZeroWeights() {
    if (run_) return;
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
    if (run_) {
      ConvertListedSlotsInRun();
      return;
    }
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
      if (SlotZeroed(slot)) continue;
      if (!taken_[slot]) Insert(InsertedLine(kSpawnItemKey, FormatInt(spawn_count_), items_[slot]));
      ++spawn_count_;
    }
  }

  // Gives the waiting entries the numbers that are left, in order.
  void RenumberDeferred() {
    if (run_) {
      RenumberDeferredInRun();
      return;
    }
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

  // Whether slot `slot` of the kind's list is switched off.
  bool SlotZeroed(size_t slot) const {
    return run_ ? listed_zeroed_[slot] : zero_weights_.contains(FormatInt(static_cast<int64_t>(slot)));
  }

  // ConvertListedSlots through a run: slot by slot of the kind's list,
  // whose entries all go the same way, and the waiting entries with them.
  // Going line by line, a pool reads each line before it rewrites it, and
  // a rewrite can move an entry to another slot ("Pool(0)x Pool(1)=None")
  // or take a zero weight away: so everything is read first.
  void ConvertListedSlotsInRun() {
    std::vector<size_t> rewritten;
    for (size_t slot = 0; slot < items_.size(); ++slot) {
      const std::string number = FormatInt(static_cast<int64_t>(slot));
      listed_zeroed_[slot] = run_lines_->Zeroed(number, first_, run_->end());
      if (listed_zeroed_[slot]) continue;
      if (run_->First(run_lines_->WithoutKey(number), first_, run_->end())) taken_[slot] = true;
      for (size_t view : run_->Within(run_lines_->WithTarget(number), first_, run_->end())) {
        taken_[slot] = true;
        rewritten.push_back(view);
      }
    }
    // No more than ten entries can ever get the room left.
    const LineSet& candidates = run_lines_->Candidates(first_);
    for (size_t next = first_; waiting_.size() < static_cast<size_t>(kSpawnSlots);) {
      const auto view = run_->First(candidates, next, run_->end());
      if (!view) break;
      next = *view + 1;
      if (!IndexInList(run_lines_->SlotOf(*view), items_.size())) waiting_.push_back(*view);
    }
    for (size_t view : rewritten) {
      const std::string line(run_->Line(view));
      converter_.SetLine(run_->Position(view),
                         RewritePoolEntry(line, *ReadPoolEntry(line, converter_.angrealClassMap).target));
    }
  }

  // RenumberDeferred through a run: the waiting entries, all with a
  // target, as long as there is room.
  void RenumberDeferredInRun() {
    for (size_t view : waiting_) {
      if (spawn_count_ >= kSpawnSlots) break;
      const std::string_view line = run_->Line(view);
      const auto slot = FindDigitsBetween(line, kPoolSlotOpen, kSlotClose);
      const PoolEntry entry = ReadPoolEntry(line, converter_.angrealClassMap);
      converter_.SetLine(run_->Position(view),
                         RewritePoolEntry(ReplaceMatch(line, *slot, FormatInt(spawn_count_)), *entry.target));
      ++spawn_count_;
    }
  }

  Converter& converter_;
  const size_t index_;
  const size_t end_;
  const std::span<const std::string_view> items_;
  std::set<std::string, std::less<>> zero_weights_;
  std::vector<bool> taken_;
  std::vector<DeferredEntry> deferred_;
  const int64_t entry_offset_;
  int32_t spawn_count_ = 0;  // the slots accounted for so far
  // Through a run of unclosed blocks: the run, its pool index, and the
  // first line of the block.
  UnclosedRun* const run_;
  PoolLines* run_lines_ = nullptr;
  size_t first_ = 0;
  std::vector<bool> listed_zeroed_ = std::vector<bool>(items_.size());  // by slot of the kind's list
  std::vector<size_t> waiting_;  // entries beyond the list that may get room, in order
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
