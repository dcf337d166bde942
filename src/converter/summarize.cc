// What a conversion did, read back from the line buffer once it is over.
//
// Each output line knows the input line it stands for (or that it was
// inserted), so one walk pairs every actor's opening line as read with the
// same line as written, and counts what the map as written needs (see
// needs.h) in the same walk.

#include <algorithm>
#include <compare>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "converter/big_vector.h"
#include "converter/converter.h"
#include "converter/flat_map.h"
#include "converter/item_tables.h"
#include "converter/name_order.h"
#include "converter/needs.h"
#include "converter/patterns.h"
#include "converter/renames.h"
#include "converter/rule_scan.h"
#include "converter/rule_table.h"

namespace t3d {

namespace {

constexpr std::string_view kBeginActor = "Begin Actor";
constexpr std::string_view kClassKey = "Class=";

// The text after the first "Class=" up to the next blank, tab or the end of
// the line; nothing when the line has no "Class=".
std::optional<std::string_view> ClassOf(std::string_view line) {
  size_t at = line.find(kClassKey);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = line.substr(at + kClassKey.size());
  return rest.substr(0, rest.find_first_of(" \t"));
}

// Where a change from `from` stands in the conversion table: the row of the
// rule that the opening line `line` meets, when that rule converts `from`
// (items by their place in the item table, within their rule's row).
// Changes made by anything else rank after every row.
constexpr size_t kNoRow = SIZE_MAX;

size_t TableRank(std::string_view from, std::string_view line) {
  const Rule* rule = FindRule(line);
  if (!rule) return kNoRow;
  const size_t rows_per_rule = kAngrealNameRows.size() + 1;
  const size_t row = static_cast<size_t>(rule - Rules().data()) * rows_per_rule;
  switch (rule->action) {
    case Rule::Action::kRename:
    case Rule::Action::kHandler:
      return from.starts_with(rule->source_class) ? row : kNoRow;
    case Rule::Action::kItemRename:
      for (size_t i = 0; i < kAngrealNameRows.size(); ++i) {
        if (from.starts_with(kAngrealNameRows[i].source)) return row + 1 + i;
      }
      return kNoRow;
    case Rule::Action::kPolygonFlags:
      return kNoRow;
  }
  return kNoRow;
}

struct Change {
  size_t actors = 0;
  size_t rank = kNoRow;
};

// A name's first sixteen bytes as two numbers, the first byte highest, zeros
// past its end: where those of two names differ, they order the names as
// their bytes do. A map may hold a million classes: sorting by these reads
// the names themselves only where they are alike.
struct ByteKey {
  uint64_t first;
  uint64_t second;
  explicit ByteKey(std::string_view name) : first(PlainBytes(name, 0)), second(PlainBytes(name, 8)) {}
  auto operator<=>(const ByteKey&) const = default;
};

// The classes converted, by the rank of their change in the conversion
// table, then by the names of their classes, from and to. The counts are
// given up once read (the needs are put in order after them).
std::vector<t3dconv::ClassChange> ConvertedInOrder(FlatMap<NamePair, Change> changes) {
  struct Ranked {
    size_t rank;
    ByteKey from_key;
    NamePair classes;
    size_t actors;
  };
  std::vector<Ranked> ranked;
  ranked.reserve(changes.size());
  for (const auto& [classes, change] : std::move(changes).TakeEntries()) {
    ranked.push_back({change.rank, ByteKey(classes.first), classes, change.actors});
  }
  std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.from_key != b.from_key) return a.from_key < b.from_key;
    if (a.classes.first != b.classes.first) return a.classes.first < b.classes.first;
    return a.classes.second < b.classes.second;
  });
  std::vector<t3dconv::ClassChange> converted;
  ReserveInHugePages(converted, ranked.size());
  for (const Ranked& change : ranked) {
    converted.push_back(
        {std::string(change.classes.first), std::string(change.classes.second), change.actors});
  }
  return converted;
}

// The classes left as they were, by most actors first, then by name.
std::vector<t3dconv::ClassCount> UnchangedInOrder(FlatMap<std::string_view, size_t> unchanged) {
  struct Counted {
    size_t actors;
    ByteKey key;
    std::string_view name;
  };
  std::vector<Counted> counted;
  counted.reserve(unchanged.size());
  for (const auto& [name, actors] : std::move(unchanged).TakeEntries()) {
    counted.push_back({actors, ByteKey(name), name});
  }
  std::sort(counted.begin(), counted.end(), [](const Counted& a, const Counted& b) {
    if (a.actors != b.actors) return a.actors > b.actors;
    if (a.key != b.key) return a.key < b.key;
    return a.name < b.name;
  });
  std::vector<t3dconv::ClassCount> classes;
  ReserveInHugePages(classes, counted.size());
  for (const Counted& count : counted) classes.push_back({std::string(count.name), count.actors});
  return classes;
}

// The actors of `changes` and `unchanged` whose classes the built-in
// conversion handles, looked up once for each distinct class.
size_t SourceGameActors(const FlatMap<NamePair, Change>& changes,
                        const FlatMap<std::string_view, size_t>& unchanged) {
  size_t actors = 0;
  for (const auto& entry : changes.entries()) {
    if (!BuiltInClassTaking(entry.key.first).empty()) actors += entry.value.actors;
  }
  for (const auto& entry : unchanged.entries()) {
    if (!BuiltInClassTaking(entry.key).empty()) actors += entry.value;
  }
  return actors;
}

}  // namespace

t3dconv::MapSummary Converter::Summarize() const {
  t3dconv::MapSummary summary;
  summary.linesRead = rule_lines_.view_count;
  summary.linkedLights = linked.lights;
  summary.linkedSounds = linked.sounds;
  // Keyed by views into the buffer, which outlives this walk.
  FlatMap<NamePair, Change> changes;
  FlatMap<std::string_view, size_t> unchanged;
  NeedsCounter needs;
  lines.ForEach([&](std::string_view line) {
    needs.AddLine(line);
    const LineBuffer::Origin origin = lines.OriginOf(line);
    if (origin.inserted) {
      ++summary.linesAdded;
      return;
    }
    const std::string_view input = origin.original;
    const bool same = input.data() == line.data() || input == line;
    if (!same) ++summary.linesRewritten;
    if (!Contains(input, kBeginActor)) return;
    const std::optional<std::string_view> from = ClassOf(input);
    if (!from) return;
    const std::string_view to = same ? *from : ClassOf(line).value_or(std::string_view());
    if (to == *from) {
      ++unchanged[*from];
      return;
    }
    Change& change = changes[{*from, to}];
    if (change.actors++ == 0) change.rank = TableRank(*from, input);
  });
  summary.sourceGameActors = SourceGameActors(changes, unchanged);
  summary.converted = ConvertedInOrder(std::move(changes));
  summary.unchanged = UnchangedInOrder(std::move(unchanged));
  summary.needs = std::move(needs).Result();
  return summary;
}

}  // namespace t3d
