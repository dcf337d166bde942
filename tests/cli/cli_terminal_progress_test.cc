// The progress of a run at a terminal, through a pseudo-terminal: one line
// per map, rewritten in place and replaced by the map's result; with
// standard output redirected, the Info: lines as they always were.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "cli/run_in_terminal.h"
#include "source_file.h"

namespace t3d {
namespace {

using testing::ScratchDir;

using testing::ReadSource;

const std::string kMap = "Begin Map\nBegin Actor Class=RainCyd Name=RainCyd0\nEnd Actor\nEnd Map\n";

// `text` split at its line feeds, each line's rewrites left out: the text
// before its last clearing, a run of blanks or, as Wine's console shows
// it, an erase to the end of the line.
std::vector<std::string> FinalLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const size_t blanks = line.rfind("  ");
    size_t start = blanks == std::string::npos ? 0 : line.find_first_not_of(' ', blanks);
    const size_t erased = line.rfind("\x1b[K");
    if (erased != std::string::npos && (start == std::string::npos || erased + 3 > start)) start = erased + 3;
    lines.push_back(start == std::string::npos ? std::string() : line.substr(start));
  }
  return lines;
}

// The prompt of a console window of its own, which a pseudo-terminal is
// under Wine.
constexpr char kPrompt[] = "Press any key to close this window.";

TEST(TerminalProgress, OneLinePerMapReplacedByItsResult) {
  ScratchDir dir;
  dir.Write("sample.t3d", ReadSource("examples/sample.t3d"));
  dir.Write("e1.t3d", kMap);
  const testing::TerminalRun run =
      testing::RunInTerminal(testing::Binary(), {"sample.t3d", "e1.t3d", "nosuch.t3d"}, dir.path(), kPrompt);
  if (!run.opened) GTEST_SKIP() << "no pseudo-terminal to be had";
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.screen.find("Info: Processing"), std::string::npos) << run.screen;
  EXPECT_EQ(run.screen.find("Info: Output file written"), std::string::npos) << run.screen;
  // The phases and percentages, as they went by.
  EXPECT_NE(run.screen.find("sample.t3d: processing 10%"), std::string::npos) << run.screen;
  EXPECT_NE(run.screen.find("sample.t3d: post-processing 90%"), std::string::npos) << run.screen;
  const std::vector<std::string> results = {
      "sample.t3d -> sample-Unreal.t3d", "e1.t3d -> e1-Unreal.t3d",
      "Error: processFile: Input file nosuch.t3d does not exist or is not a valid file! Skipping."};
  const std::vector<std::string> lines = FinalLines(run.screen);
  if (!testing::BinaryIsForWindows()) {
    EXPECT_EQ(lines, results) << run.screen;
    return;
  }
  // A console of its own: the window's tally follows.
  for (const std::string& result : results) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), result), lines.end()) << result << "\n" << run.screen;
  }
}

TEST(TerminalProgress, RedirectedTheInfoLinesStayAsTheyWere) {
  ScratchDir dir;
  dir.Write("e1.t3d", kMap);
  const testing::TerminalRun run = testing::RunInTerminal(testing::Binary(), {"-n", "e1.t3d"}, dir.path(), "",
                                                          std::chrono::seconds(120), "out.txt");
  if (!run.opened) GTEST_SKIP() << "no pseudo-terminal to be had";
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.Read("out.txt"),
            "Info: Processing file e1.t3d\nInfo: Processing 50%\n"
            "Info: Dry run, output file not written, proceeding to the next file, if any.\n");
  EXPECT_EQ(run.screen, "");
}

}  // namespace
}  // namespace t3d
