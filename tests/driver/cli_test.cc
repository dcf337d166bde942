// End-to-end: the real binary on small maps in a scratch directory.

#include <gtest/gtest.h>

#include <functional>

#include "driver/run_binary.h"

namespace t3d {
namespace {


using testing::ScratchDir;

// Ends in a newline, as do the strings the two functions below build, because Case compares whole
// streams and so the expected output is put together by plain concatenation.
constexpr char kWritten[] = "Info: Output file written, proceeding to the next file, if any.\n";

std::string Processing(const std::string& path) { return "Info: Processing file " + path + "\n"; }

// The text says "Error:", yet the cases expect it on standard output with exit status 0: a skipped
// input does not fail the run. Standard error holds only what ended it.
std::string Skipped(const std::string& path) {
  return "Error: processFile: Input file " + path + " does not exist or is not a valid file! Skipping.\n";
}

// One run of the binary and everything it must leave behind. The cases fill it by position, so a
// new field belongs at the end with a default, like contents.
struct CliCase {
  const char* name;
  std::function<void(const ScratchDir&)> setup;
  std::vector<std::string> args;
  int status;
  std::string out;
  std::string err;
  // Must be in byte order, because ScratchDir::Entries sorts: "e1-Unreal.t3d" comes before
  // "e1.t3d", as '-' is less than '.'. Inputs are listed too.
  std::vector<std::string> entries;  // what the directory holds afterwards
  std::map<std::string, std::string> contents = {};  // files whose content is checked
};

// CRLF line ends here against plain LF in kConverted, so each content check also covers the change
// of line ends. The class changes but the actor's name stays.
const std::string kMap = "Begin Map\r\nBegin Actor Class=RainCyd Name=RainCyd0\r\nEnd Actor\r\nEnd Map\r\n";
const std::string kConverted = "Begin Map\nBegin Actor Class=RainEmitter Name=RainCyd0\nEnd Actor\nEnd Map\n";
const std::string kMapProgress = "Info: Processing 50%\n";

std::vector<CliCase> Cases() {
  return {
      {"NoArgumentsDoNothing", [](const ScratchDir&) {}, {}, 0, "", "", {}},
      {"ConvertsBesideTheInput",
       [](const ScratchDir& d) { d.Write("e1.t3d", kMap); },
       {"e1.t3d"},
       0,
       Processing("e1.t3d") + kMapProgress + kWritten,
       "",
       {"e1-Unreal.t3d", "e1.t3d"},
       {{"e1-Unreal.t3d", kConverted}}},
      {"SkipsMissingDirectoryAndDanglingLinkAndGoesOn",
       [](const ScratchDir& d) {
         ::mkdir((d / "dir.t3d").c_str(), 0755);
         ::symlink("nowhere.t3d", (d / "dangling.t3d").c_str());
         // Named last on the command line, so its output proves that the three skipped paths
         // before it did not stop the run.
         d.Write("e1.t3d", kMap);
       },
       {"missing.t3d", "dir.t3d", "dangling.t3d", "e1.t3d"},
       0,
       Processing("missing.t3d") + Skipped("missing.t3d") + Processing("dir.t3d") + Skipped("dir.t3d") +
           Processing("dangling.t3d") + Skipped("dangling.t3d") + Processing("e1.t3d") + kMapProgress + kWritten,
       "",
       {"dangling.t3d", "dir.t3d", "e1-Unreal.t3d", "e1.t3d"}},
      {"FollowsALinkToAMap",
       [](const ScratchDir& d) {
         // The output takes the link's name and not its target's, so no real-Unreal.t3d may
         // appear.
         d.Write("real.t3d", kMap);
         ::symlink("real.t3d", (d / "link.t3d").c_str());
       },
       {"link.t3d"},
       0,
       Processing("link.t3d") + kMapProgress + kWritten,
       "",
       {"link-Unreal.t3d", "link.t3d", "real.t3d"},
       {{"link-Unreal.t3d", kConverted}}},
      {"SamePathTwiceIsConvertedTwice",
       [](const ScratchDir& d) { d.Write("e1.t3d", kMap); },
       {"e1.t3d", "e1.t3d"},
       0,
       Processing("e1.t3d") + kMapProgress + kWritten + Processing("e1.t3d") + kMapProgress + kWritten,
       "",
       {"e1-Unreal.t3d", "e1.t3d"}},
      {"EmptyMapGivesAnEmptyOutput",
       [](const ScratchDir& d) { d.Write("empty.t3d", ""); },
       {"empty.t3d"},
       0,
       Processing("empty.t3d") + kWritten,
       "",
       {"empty-Unreal.t3d", "empty.t3d"},
       {{"empty-Unreal.t3d", ""}}},
      {"InvalidUtf8EndsTheRunKeepingEarlierOutputs",
       [](const ScratchDir& d) {
         d.Write("a.t3d", kMap);
         // 0xE9 opens a three-byte character in UTF-8, so the line feed after it is invalid. It
         // stands on the second line, hence "b.t3d:2".
         d.Write("b.t3d", "line one\ncaf\xE9\n");
         // Comes after the bad map and must not even be announced, while the output of a.t3d
         // stays.
         d.Write("c.t3d", kMap);
       },
       {"a.t3d", "b.t3d", "c.t3d"},
       1,
       Processing("a.t3d") + kMapProgress + kWritten + Processing("b.t3d"),
       "Error: b.t3d:2: not valid UTF-8: byte 0xE9 is followed by 0x0A, which does not continue a "
       "character. Maps saved by older editors are often in a Windows code page; convert the file to UTF-8 "
       "first, for example with iconv -f WINDOWS-1252 -t UTF-8\n",
       {"a-Unreal.t3d", "a.t3d", "b.t3d", "c.t3d"}},
      {"BadNumberWritesNoOutputForThatMap",
       [](const ScratchDir& d) { d.Write("bad.t3d", "Begin Polygon Flags=8192\nBegin Polygon Flags=1-2\nx\n"); },
       {"bad.t3d"},
       1,
       Processing("bad.t3d"),
       "Error: bad.t3d:2: \"1-2\" is not a whole number\n",
       {"bad.t3d"}},
      {"UnwritableOutputEndsTheRunAndLeavesNothing",
       [](const ScratchDir& d) {
         // The map is passed twice but announced once, which shows that a failed write ends the
         // run.
         d.Write("e1.t3d", kMap);
         ::mkdir((d / "e1-Unreal.t3d").c_str(), 0755);
       },
       {"e1.t3d", "e1.t3d"},
       1,
       Processing("e1.t3d") + kMapProgress,
       "Error: e1.t3d: cannot write e1-Unreal.t3d: Is a directory\n",
       {"e1-Unreal.t3d", "e1.t3d"}},
  };
}

// Found by GoogleTest through the argument's namespace, so a failing case is reported by its name.
void PrintTo(const CliCase& c, std::ostream* os) { *os << c.name; }

class Cli : public ::testing::TestWithParam<CliCase> {};

TEST_P(Cli, Case) {
  const CliCase& c = GetParam();
  ScratchDir dir;
  c.setup(dir);
  auto result = testing::Run(T3DCONV_BINARY, c.args, dir.path());
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.err, c.err);
  // Run has removed its own capture files by now, so only files from the setup and the binary are
  // listed.
  EXPECT_EQ(dir.Entries(), c.entries);
  for (const auto& [name, content] : c.contents) EXPECT_EQ(dir.Read(name), content) << name;
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(EndToEnd, Cli, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace t3d
