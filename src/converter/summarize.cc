// What a conversion did, read back from the line buffer once it is over.
//
// Each output line knows the input line it stands for (or that it was
// inserted), so one walk pairs every actor's opening line as read with the
// same line as written, and counts what the map as written needs (see
// needs.h) in the same walk.

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>

#include "converter/converter.h"
#include "converter/item_tables.h"
#include "converter/needs.h"
#include "converter/patterns.h"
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

}  // namespace

t3dconv::MapSummary Converter::Summarize() const {
  t3dconv::MapSummary summary;
  summary.linesRead = rule_lines_.view_count;
  summary.linkedLights = linked.lights;
  summary.linkedSounds = linked.sounds;
  // Keyed by views into the buffer, which outlives this walk.
  std::map<std::pair<std::string_view, std::string_view>, Change> changes;
  std::unordered_map<std::string_view, size_t> unchanged;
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

  std::vector<std::pair<Change, t3dconv::ClassChange>> converted;
  for (const auto& [classes, change] : changes) {
    converted.push_back({change, t3dconv::ClassChange{std::string(classes.first), std::string(classes.second),
                                                      change.actors}});
  }
  // `changes` is ordered by name already; the sort keeps that within a rank.
  std::stable_sort(converted.begin(), converted.end(),
                   [](const auto& a, const auto& b) { return a.first.rank < b.first.rank; });
  for (auto& entry : converted) summary.converted.push_back(std::move(entry.second));

  for (const auto& [name, actors] : unchanged) summary.unchanged.push_back({std::string(name), actors});
  std::sort(summary.unchanged.begin(), summary.unchanged.end(), [](const auto& a, const auto& b) {
    return a.actors != b.actors ? a.actors > b.actors : a.name < b.name;
  });
  summary.needs = std::move(needs).Result();
  return summary;
}

}  // namespace t3d
