/*
 * Each map's result is turned into its finished line as soon as it is noted, so the result need
 * not be kept and the caller may move from it afterwards. Only the fate is stored beside the text,
 * and the closing lines use it to pick each entry's word and to count the outcomes.
 */
#include "cli/map_tally.h"

#include <algorithm>

namespace t3d {

namespace {

// Each fate's word, padded so that the paths line up.
constexpr const char* kFateWords[] = {"converted  ", "skipped    ", "failed     ", "not tried  "};

}  // namespace

void MapTally::Add(const std::string& map, const t3dconv::Result& result, bool dry_run) {
  switch (result.outcome()) {
    case t3dconv::Outcome::kConverted:
      entries_.push_back(
          {Fate::kConverted, map + " -> " + result.outputPath + (dry_run ? " (dry run, not written)" : "")});
      return;
    case t3dconv::Outcome::kSkipped:
      entries_.push_back({Fate::kSkipped, map + ": " + result.error});
      return;
    case t3dconv::Outcome::kFailed: {
      // An error line of 0 means there is none to point at, and the path then stands alone.
      const std::string where = result.errorLine > 0 ? map + ":" + std::to_string(result.errorLine) : map;
      entries_.push_back({Fate::kFailed, where + ": " + result.error});
      return;
    }
  }
}

void MapTally::AddNotTried(const std::string& map) { entries_.push_back({Fate::kNotTried, map}); }

size_t MapTally::Count(Fate fate) const {
  return static_cast<size_t>(
      std::ranges::count_if(entries_, [fate](const Entry& entry) { return entry.fate == fate; }));
}

std::vector<std::string> MapTally::Lines() const {
  if (entries_.empty()) return {};
  std::vector<std::string> lines = {"What became of each map:"};
  for (const Entry& entry : entries_) {
    // The fate's value is the index into kFateWords, so the words there must keep the order of
    // Fate's enumerators.
    lines.push_back("  " + std::string(kFateWords[static_cast<size_t>(entry.fate)]) + entry.text);
  }
  std::string counts = std::to_string(Count(Fate::kConverted)) + " of " + std::to_string(entries_.size()) +
                       (entries_.size() == 1 ? " map" : " maps") + " converted";
  const struct {
    Fate fate;
    const char* word;
  } kOthers[] = {{Fate::kSkipped, "skipped"}, {Fate::kFailed, "failed"}, {Fate::kNotTried, "not tried"}};
  // Fates that befell no map are left out: one map converted and two failed give "1 of 3 maps
  // converted, 2 failed."
  for (const auto& other : kOthers) {
    if (const size_t count = Count(other.fate); count > 0) {
      counts += ", " + std::to_string(count) + " " + other.word;
    }
  }
  lines.push_back(counts + ".");
  return lines;
}

}  // namespace t3d
