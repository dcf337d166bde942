#include "cli/map_tally.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace t3d {
namespace {

// A result of `outcome`: a skip of the converter's own output, or a
// failure on a number, for the outcomes that are not kConverted.
t3dconv::Result Result(t3dconv::Outcome outcome, std::string output_or_error, size_t line = 0) {
  t3dconv::Result result;
  if (outcome == t3dconv::Outcome::kConverted) {
    result.outputPath = std::move(output_or_error);
  } else {
    result.errorKind = outcome == t3dconv::Outcome::kSkipped ? t3dconv::ErrorKind::kSkippedConvertedMap
                                                             : t3dconv::ErrorKind::kInvalidNumber;
    result.error = std::move(output_or_error);
  }
  result.errorLine = line;
  return result;
}

// Every fate a map can meet, in the order the maps came, with its reason,
// and the counts below them.
TEST(MapTally, OneLinePerMapThenTheCounts) {
  MapTally tally;
  tally.Add("Z:\\maps\\a-ansi.t3d", Result(t3dconv::Outcome::kConverted, "Z:\\maps\\a-ansi-Unreal.t3d"),
            false);
  tally.Add("Z:\\maps\\b-Unreal.t3d", Result(t3dconv::Outcome::kSkipped, "already a converted map"), false);
  tally.Add("Z:\\maps\\c.t3d", Result(t3dconv::Outcome::kFailed, "\"1-2\" is not a whole number", 2), false);
  tally.Add(
      "e1.t3d",
      Result(t3dconv::Outcome::kFailed,
             "cannot write e1-Unreal.t3d: the file is open in another program; close it there and try again"),
      false);
  tally.AddNotTried("d.t3d");
  EXPECT_EQ(tally.Lines(), (std::vector<std::string>{
                               "What became of each map:",
                               "  converted  Z:\\maps\\a-ansi.t3d -> Z:\\maps\\a-ansi-Unreal.t3d",
                               "  skipped    Z:\\maps\\b-Unreal.t3d: already a converted map",
                               "  failed     Z:\\maps\\c.t3d:2: \"1-2\" is not a whole number",
                               "  failed     e1.t3d: cannot write e1-Unreal.t3d: the file is open in another "
                               "program; close it there and try again",
                               "  not tried  d.t3d",
                               "1 of 5 maps converted, 1 skipped, 2 failed, 1 not tried.",
                           }));
}

// Counts of none are left out; one map is one; a dry run wrote nothing.
TEST(MapTally, CountsAndDryRuns) {
  MapTally none;
  EXPECT_EQ(none.Lines(), std::vector<std::string>{});

  MapTally one;
  one.Add("e1.t3d", Result(t3dconv::Outcome::kConverted, "out\\e1-Unreal.t3d"), true);
  EXPECT_EQ(one.Lines(),
            (std::vector<std::string>{"What became of each map:",
                                      "  converted  e1.t3d -> out\\e1-Unreal.t3d (dry run, not written)",
                                      "1 of 1 map converted."}));

  MapTally two;
  two.Add("e1.t3d", Result(t3dconv::Outcome::kConverted, "e1-Unreal.t3d"), false);
  two.Add("e2.t3d", Result(t3dconv::Outcome::kConverted, "e2-Unreal.t3d"), false);
  EXPECT_EQ(two.Lines().back(), "2 of 2 maps converted.");
}

}  // namespace
}  // namespace t3d
