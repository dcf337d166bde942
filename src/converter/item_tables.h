// The item vocabulary: source item classes and the target items that stand
// in for them, and the default items of the three spawn-pool kinds.
#pragma once

#include <span>
#include <string_view>

namespace t3d {

struct ItemRow {
  std::string_view source;
  std::string_view target;
};

// Whole class references as they stand in a spawn pool's Pool(n)= line,
// plus "None".
extern const std::span<const ItemRow> kAngrealClassRows;

// Bare class names, for items placed directly in a map. AngrealInvChampion
// has no row here: a placed one keeps its class.
extern const std::span<const ItemRow> kAngrealNameRows;

// The row of kAngrealNameRows whose source `text` begins with, or nullptr.
// No source begins with another, so at most one row fits; it is found by
// a binary search rather than by trying every row.
const ItemRow* FindItemNameRow(std::string_view text);

// What each spawn-pool kind spawns when a map leaves a slot alone; entry n
// is the item of slot n.
extern const std::span<const std::string_view> kCommonPoolItems;
extern const std::span<const std::string_view> kUncommonPoolItems;
extern const std::span<const std::string_view> kRarePoolItems;

}  // namespace t3d
