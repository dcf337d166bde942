/*
 * Drives the converter in process through its public header, first on text and lines in memory,
 * then on files in a temporary directory. Progress and skip messages reach the caller through a
 * callback, while errors and outcomes come back in the result. The file test is one sequence: its
 * later steps convert the output that its first step wrote.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "t3dconv/t3dconv.h"

namespace {

TEST(Library, ConvertsAMapInMemoryWithItsMessages) {
  std::vector<std::string> messages;
  // The callback copies each message into a string, since a string_view does not own its text.
  t3dconv::MapResult result = t3dconv::ConvertMap("Begin Actor Class=RainCyd Name=RainCyd0\r\nEnd Actor\r\n",
                                                  [&](std::string_view m) { messages.emplace_back(m); });
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.lines,
            (std::vector<std::string>{"Begin Actor Class=RainEmitter Name=RainCyd0", "End Actor"}));
  EXPECT_EQ(result.Text(), "Begin Actor Class=RainEmitter Name=RainCyd0\nEnd Actor\n");
  // Messages arrive without the newline that the command prints after them.
  EXPECT_EQ(messages, std::vector<std::string>{"Info: Processing 50%"});
}

TEST(Library, ReportsTheLineAtFault) {
  t3dconv::MapResult result = t3dconv::ConvertMapLines({"x", "Begin Polygon Flags=99999999999"});
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.errorLine, 2u);
  EXPECT_EQ(result.error, "\"99999999999\" is outside the range of a 32-bit integer");
  EXPECT_TRUE(result.lines.empty());
}

// The command's file handling as a library call: the old signature puts the
// output beside the map, the options into a directory; a converted map is
// skipped unless forced.
TEST(Library, ConvertsFilesBesideOrIntoADirectory) {
  // A writable array, because mkdtemp replaces the X characters in place.
  char name[] = "/tmp/t3dconv-library-XXXXXX";
  ASSERT_NE(::mkdtemp(name), nullptr);
  const std::string dir = name;
  // The temporary stream closes at the end of the statement, so the map is on disk before it is
  // converted.
  std::ofstream(dir + "/e1.t3d") << "Begin Actor Class=RainCyd Name=RainCyd0\nEnd Actor\n";
  ::mkdir((dir + "/out").c_str(), 0755);
  std::vector<std::string> messages;
  auto sink = [&](std::string_view m) { messages.emplace_back(m); };

  t3dconv::FileResult beside = t3dconv::ConvertFile(dir + "/e1.t3d", sink);
  EXPECT_EQ(beside.outcome, t3dconv::FileOutcome::kConverted);
  EXPECT_EQ(beside.outputPath, dir + "/e1-Unreal.t3d");

  t3dconv::FileOptions options;
  options.outputDirectory = dir + "/out";
  t3dconv::FileResult into = t3dconv::ConvertFile(dir + "/e1.t3d", options, sink);
  EXPECT_EQ(into.outcome, t3dconv::FileOutcome::kConverted);
  EXPECT_EQ(into.outputPath, dir + "/out/e1-Unreal.t3d");
  // Works on the names alone: maps/e1.t3d does not exist, and its directory is dropped in favour
  // of the option's.
  EXPECT_EQ(t3dconv::OutputPathFor("maps/e1.t3d", options), dir + "/out/e1-Unreal.t3d");

  messages.clear();
  EXPECT_EQ(t3dconv::ConvertFile(dir + "/e1-Unreal.t3d", sink).outcome, t3dconv::FileOutcome::kSkipped);
  EXPECT_EQ(messages.back(),
            "Error: processFile: Input file " + dir + "/e1-Unreal.t3d is already a converted map! Skipping.");
  // The options still name the output directory, so the forced run writes to out and adds the
  // suffix a second time: e1-Unreal-Unreal.t3d.
  options.force = true;
  EXPECT_EQ(t3dconv::ConvertFile(dir + "/e1-Unreal.t3d", options, sink).outcome,
            t3dconv::FileOutcome::kConverted);

  std::ifstream converted(dir + "/out/e1-Unreal-Unreal.t3d");
  std::string first_line;
  std::getline(converted, first_line);
  // A class that is already converted passes through unchanged.
  EXPECT_EQ(first_line, "Begin Actor Class=RainEmitter Name=RainCyd0");
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
