// Navigation path nodes.
//
// The source game's WotPathNode becomes one of two target classes: a node
// that snipers use ("bSnipe=True" among its properties) becomes an
// AlarmPoint, every other node a plain PathNode. Only the class on the
// opening line changes; the node's properties pass through as they are.
// References to path nodes on other lines are renamed by the pass.

#include <string_view>

#include "converter/converter.h"
#include "converter/patterns.h"

namespace t3d {

namespace {

constexpr std::string_view kPathNodeClass = "WotPathNode";
constexpr std::string_view kSniperSetting = "bSnipe=True";
constexpr std::string_view kSniperNodeClass = "AlarmPoint";
constexpr std::string_view kPlainNodeClass = "PathNode";

}  // namespace

void Converter::HandlePathNode(size_t index) {
  // The opening and closing lines are not property lines and are not looked
  // at. Without a closing line the block has no property lines at all.
  const size_t end = FindActorEnd(index);
  std::string_view target = kPlainNodeClass;
  if (UnclosedRun* run = RunFor(index, end)) {
    if (run->First(run->Holding(kSniperSetting), run->ViewOf(index) + 1, run->end()))
      target = kSniperNodeClass;
  } else {
    for (size_t pos = index + 1; pos < end; ++pos) {
      if (Contains(lines[pos], kSniperSetting)) {
        target = kSniperNodeClass;
        break;
      }
    }
  }
  SetLine(index, RenameClass(lines[index], kPathNodeClass, target));
}

}  // namespace t3d
