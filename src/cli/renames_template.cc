/*
 * Gathers the class and package names from the summaries of many maps and writes them as a renames
 * file in which every line is commented out. Add sorts the names of one map into three groups,
 * each holding a running count per name and the places in maps_ of the maps that use it. Text then
 * prints the groups in turn, looking those places up to give the paths.
 */
#include "cli/renames_template.h"

#include <algorithm>

#include "converter/renames.h"
#include "library/printable.h"

namespace t3d {

void RenamesTemplate::Uses::Add(std::string_view name, size_t count, size_t map) {
  if (!index.contains(name)) {
    uses.push_back({std::string(name), 0, {}});
    index[uses.back().name] = uses.size() - 1;
  }
  // Counts add up across maps: 3 actors in map 0 and 2 in map 1 give one use with count 5 and maps
  // 0 and 1.
  Use& use = uses[index[name]];
  use.count += count;
  // A map's lists name each class and package once: the map is new to it
  // unless it is the last one noted.
  if (use.maps.empty() || use.maps.back() != map) use.maps.push_back(map);
}

void RenamesTemplate::Add(const std::string& map, const t3dconv::MapSummary& summary) {
  // Taken before the push, so that it is this map's own index in maps_. A map that adds no names
  // is still stored, and counts in the heading of Text.
  const size_t place = maps_.size();
  maps_.push_back(map);
  for (const t3dconv::ClassCount& count : summary.unchanged) {
    // Only a word can be renamed, and the built-in conversion's classes
    // cannot.
    if (!IsClassWord(count.name) || !BuiltInClassTaking(count.name).empty()) continue;
    classes_.Add(count.name, count.actors, place);
  }
  for (const t3dconv::PackageNeed& package : summary.needs.packages) {
    (package.unreal ? unreal_packages_ : packages_).Add(package.package, package.references, place);
  }
}

void RenamesTemplate::AppendSection(std::string& text, const Uses& uses, std::string_view title,
                                    std::string_view prefix, std::string_view one,
                                    std::string_view many) const {
  if (uses.uses.empty()) return;
  std::vector<const Use*> order;
  order.reserve(uses.uses.size());
  for (const Use& use : uses.uses) order.push_back(&use);
  // Equal counts fall back to the name, so the order does not depend on which map came first. Only
  // the pointers are sorted: index holds positions in uses, which must not move.
  std::sort(order.begin(), order.end(), [](const Use* a, const Use* b) {
    return a->count != b->count ? a->count > b->count : a->name < b->name;
  });
  text.append("#\n# ").append(title).append("\n");
  for (const Use* use : order) {
    // A class Foo with 5 actors in two maps gives "# Foo=        (5 actors in a.t3d, b.t3d)".
    text.append("# ").append(prefix).append(use->name).append("=        (");
    text.append(std::to_string(use->count)).append(" ").append(use->count == 1 ? one : many).append(" in ");
    for (size_t i = 0; i < use->maps.size(); ++i) {
      if (i > 0) text.append(", ");
      // A map's path is the user's, and may hold anything: as printed.
      AppendPrintable(text, maps_[use->maps[i]]);
    }
    text.append(")\n");
  }
}

std::string RenamesTemplate::Text() const {
  std::string text = "# Renames for t3dconv --rename-file, from " + std::to_string(maps_.size()) +
                     (maps_.size() == 1 ? " map.\n" : " maps.\n") +
                     "# To rename a class or package, take away the \"# \" before its line and write\n"
                     "# the new name after the \"=\"; the note in parentheses may stay. Lines left as\n"
                     "# they are rename nothing.\n";
  AppendSection(text, classes_, "Classes left unchanged, most actors first:", "", "actor", "actors");
  AppendSection(text, packages_, "Packages to port, most references first:", "package ", "reference",
                "references");
  AppendSection(text, unreal_packages_, "Unreal's own packages, which its editor has:", "package ",
                "reference", "references");
  return text;
}

}  // namespace t3d
