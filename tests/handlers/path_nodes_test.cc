/*
 * Runs the path node handler on single blocks and checks that it rewrites the class in the opening
 * line and nothing else. The handler looks for the exact text bSnipe=True between the opening line
 * and the next End Actor; finding it gives an AlarmPoint, otherwise the node becomes a PathNode.
 */
#include <gtest/gtest.h>

#include "test_support.h"

namespace t3d {
namespace {

using testing::Loaded;

// The name contains the old class name too, so a replacement that ignored the Class= key would
// change it and fail the comparison.
constexpr const char* kNode = "Begin Actor Class=WotPathNode Name=WotPathNode4";
constexpr const char* kPathNode = "Begin Actor Class=PathNode Name=WotPathNode4";
constexpr const char* kAlarmPoint = "Begin Actor Class=AlarmPoint Name=WotPathNode4";

TEST(HandlePathNode, SniperNodesBecomeAlarmPointsOthersPathNodes) {
  struct Case {
    const char* what;
    std::vector<std::string> block;  // the node's block, opening line first
    const char* want;                // the opening line afterwards
  } cases[] = {
      {"sniper setting", {kNode, "    bSnipe=True", "End Actor"}, kAlarmPoint},
      {"setting among others",
       {kNode, "    Tag=a", "    bSnipe=True", "    Event=b", "End Actor"},
       kAlarmPoint},
      {"setting inside a longer line", {kNode, "    Flags=(bSnipe=True)", "End Actor"}, kAlarmPoint},
      {"no setting", {kNode, "    Tag=a", "End Actor"}, kPathNode},
      {"setting off", {kNode, "    bSnipe=False", "End Actor"}, kPathNode},
      {"other case", {kNode, "    bsnipe=True", "End Actor"}, kPathNode},
      {"empty block", {kNode, "End Actor"}, kPathNode},
      // Neither the opening nor the closing line is a property line.
      {"on the opening line",
       {"Begin Actor Class=WotPathNode Name=WotPathNode4 bSnipe=True", "End Actor"},
       "Begin Actor Class=PathNode Name=WotPathNode4 bSnipe=True"},
      {"on the closing line", {kNode, "    Tag=a", "End Actor bSnipe=True"}, kPathNode},
      {"after the block",
       {kNode, "End Actor", "Begin Actor Class=Light", "    bSnipe=True", "End Actor"},
       kPathNode},
      // Without its own closing line the block runs to the next one.
      {"closed by the next block",
       {kNode, "    Tag=a", "Begin Actor Class=Light", "    bSnipe=True", "End Actor"},
       kAlarmPoint},
      {"never closed", {kNode, "    bSnipe=True"}, kPathNode},
  };
  for (const Case& c : cases) {
    Loaded map(c.block);
    map.converter.HandlePathNode(0);
    // Only the first line may differ from the input, and no line may be added or removed.
    std::vector<std::string> want = c.block;
    want[0] = c.want;
    EXPECT_EQ(map.Lines(), want) << c.what;
    EXPECT_EQ(map.converter.lineOffset, 0) << c.what;
  }
}

// The replacement applies wherever Class=WotPathNode occurs in the line, even inside the tag
// value, where the trailing X survives. Name=WotPathNode0 lacks the key and stays. The block
// starts at index 1 here, so the handler must use the index it is given.
TEST(HandlePathNode, OnlyTheClassAfterClassKeyChanges) {
  Loaded map({"Begin Map", "Begin Actor Class=WotPathNode Name=WotPathNode0 Tag=Class=WotPathNodeX",
              "    bSnipe=True", "End Actor"});
  map.converter.HandlePathNode(1);
  EXPECT_EQ(map.Lines()[1], "Begin Actor Class=AlarmPoint Name=WotPathNode0 Tag=Class=AlarmPointX");
}

}  // namespace
}  // namespace t3d
