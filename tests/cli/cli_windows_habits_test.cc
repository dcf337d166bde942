// End-to-end: the binary used as Windows users use it, from cmd, a .bat
// file or Explorer, whose shells leave wildcards to the program, whose file
// names ignore case, whose programs take "/?" for help, and whose console
// windows close as the program ends. These run on the Windows build under
// Wine; what other systems must do instead is checked there.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "cli/run_binary.h"
#include "cli/run_in_terminal.h"

namespace t3d {
namespace {

using testing::ScratchDir;

const bool kWindows = testing::BinaryIsForWindows();

const std::string kMap = "Begin Map\r\nBegin Actor Class=RainCyd Name=RainCyd0\r\nEnd Actor\r\nEnd Map\r\n";
const std::string kConverted = "Begin Map\nBegin Actor Class=RainEmitter Name=RainCyd0\nEnd Actor\nEnd Map\n";

std::string AlreadyConverted(const std::string& path) {
  return "Error: processFile: Input file " + path + " is already a converted map! Skipping.\n";
}

std::string Missing(const std::string& path) {
  return "Info: Processing file " + path + "\nError: processFile: Input file " + path +
         " does not exist or is not a valid file! Skipping.\n";
}

const std::string kPrompt = "Press any key to close this window.";

// "maps\*.t3d" as cmd passes it: five maps, named with blanks and
// non-ASCII letters, are converted, each over its output of an earlier run
// written in another case, which is skipped; Wine shows Unix dot files as
// hidden, and hidden files are left out.
TEST(WindowsHabits, WildcardConvertsAFolderAndSkipsOutputsInAnyCase) {
  if (!kWindows) GTEST_SKIP() << "the shell expands wildcards";
  ScratchDir dir;
  ASSERT_TRUE(std::filesystem::create_directory(dir.Native("maps")));
  const std::vector<std::pair<std::string, std::string>> maps = {
      {"e1.t3d", "E1-UNREAL.T3D"},
      {"e2 final.t3d", "e2 final-unreal.t3d"},
      {"my map.t3d", "MY MAP-Unreal.T3D"},
      {"Zitadelle \xC3\x84.t3d", "Zitadelle \xC3\x84-UNREAL.t3d"},
      {"\xC3\x84ther.t3d", "\xC3\x84ther-unreal.T3D"},
  };
  std::vector<std::string> entries = {"maps", "maps/.backup.t3d"};
  for (const auto& [map, output] : maps) {
    dir.Write("maps/" + map, kMap);
    dir.Write("maps/" + output, "old output\n");
    entries.push_back("maps/" + map);
    entries.push_back("maps/" + output);
  }
  dir.Write("maps/.backup.t3d", kMap);
  std::sort(entries.begin(), entries.end());

  auto result = testing::Run(testing::Binary(), {"-q", "maps\\*.t3d"}, dir.path());
  EXPECT_EQ(result.status, 2);
  std::string skipped;
  for (const auto& map_and_output : maps) skipped += AlreadyConverted("maps\\" + map_and_output.second);
  EXPECT_EQ(result.out, skipped);
  EXPECT_EQ(result.err, "");
  // Each output was written over the old one, whose name it keeps.
  EXPECT_EQ(dir.Entries(), entries);
  for (const auto& [map, output] : maps) EXPECT_EQ(dir.Read("maps/" + output), kConverted) << output;

  // -f converts them too; a second run sees the same folder.
  result = testing::Run(testing::Binary(), {"-qf", "maps/E1-UNREAL.T3D", "maps\\e2*-unreal.t3d"}, dir.path());
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(dir.Read("maps/E1-UNREAL-Unreal.t3d"), kConverted);
  EXPECT_EQ(dir.Read("maps/e2 final-unreal-Unreal.t3d"), kConverted);
}

// A pattern that matches nothing, or that was quoted (Wine quotes a word
// with a blank), stays as typed and is a missing map; an option's value is
// never expanded.
TEST(WindowsHabits, UnmatchedOrQuotedPatternsAreMissingMaps) {
  if (!kWindows) GTEST_SKIP() << "the shell expands wildcards";
  ScratchDir dir;
  ASSERT_TRUE(std::filesystem::create_directory(dir.Native("my maps")));
  ASSERT_TRUE(std::filesystem::create_directory(dir.Native("out1")));
  dir.Write("my maps/e1.t3d", kMap);
  dir.Write("e2.t3d", kMap);
  auto result =
      testing::Run(testing::Binary(), {"nothing*.t3d", "my maps\\*.t3d", "e?.t3d", "m*\\e1.t3d"}, dir.path());
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, Missing("nothing*.t3d") + Missing("my maps\\*.t3d") +
                            "Info: Processing file e2.t3d\nInfo: Processing 50%\n"
                            "Info: Output file written, proceeding to the next file, if any.\n" +
                            Missing("m*\\e1.t3d"));
  EXPECT_EQ(dir.Read("e2-Unreal.t3d"), kConverted);
  EXPECT_FALSE(dir.Exists("my maps/e1-Unreal.t3d"));

  result = testing::Run(testing::Binary(), {"-q", "-o", "out*", "e2.t3d"}, dir.path());
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("output directory 'out*'"), std::string::npos) << result.err;
}

// Two maps whose outputs differ only in case would write one file there:
// the run stops before touching either. Elsewhere they are two files.
TEST(WindowsHabits, OutputsDifferingInCaseCollide) {
  ScratchDir dir;
  for (const char* folder : {"a", "b", "out"})
    ASSERT_TRUE(std::filesystem::create_directory(dir.Native(folder)));
  dir.Write("a/E1.t3d", kMap);
  dir.Write("b/e1.t3d", kMap);
  auto result = testing::Run(testing::Binary(), {"-q", "-o", "out", "a/E1.t3d", "b/e1.t3d"}, dir.path());
  if (kWindows) {
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "t3dconv: a/E1.t3d and b/e1.t3d would both be written to out\\E1-Unreal.t3d\n");
    EXPECT_EQ(dir.Entries("out"), std::vector<std::string>{});
  } else {
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(dir.Entries("out"), (std::vector<std::string>{"out/E1-Unreal.t3d", "out/e1-Unreal.t3d"}));
  }
}

// "/?" prints the help on Windows; elsewhere it is a path like any other.
TEST(WindowsHabits, SlashQuestionMarkPrintsTheHelp) {
  ScratchDir dir;
  auto result = testing::Run(testing::Binary(), {"/?"}, dir.path());
  if (kWindows) {
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, HelpText(System::kWindows));
    EXPECT_EQ(result.err, "");
  } else {
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, Missing("/?"));
  }
}

// Run by a script that reads its output through a pipe, the program must
// end as soon as it is done: no prompt, no wait for a key, whether it got
// maps or nothing at all.
TEST(WindowsHabits, NoWaitWhenTheOutputIsAPipe) {
  ScratchDir dir;
  dir.Write("e1.t3d", kMap);
  testing::RunOptions options;
  options.stdout_kind = testing::Stdout::kPipe;
  options.time_limit_seconds = 60;
  auto result = testing::Run(testing::Binary(), {"-q", "e1.t3d"}, dir.path(), options);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  result = testing::Run(testing::Binary(), {}, dir.path(), options);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            std::string("t3dconv: no map given (try 't3dconv ") + (kWindows ? "/?" : "--help") + "')\n");
}

// In a console of its own (a window Explorer opens for maps dropped onto
// the program), the messages show non-ASCII names as they are, and the run
// ends waiting for a key. In a terminal on other systems, which stays open,
// it ends at once.
TEST(Terminal, MapsDroppedOntoTheProgram) {
  ScratchDir dir;
  const std::string map = "Zitadelle \xC3\x84.t3d";
  dir.Write(map, kMap);
  const testing::TerminalRun run = testing::RunInTerminal(testing::Binary(), {map}, dir.path(), kPrompt);
  if (!run.opened) GTEST_SKIP() << "no pseudo-terminal to run in";
  EXPECT_EQ(run.status, 0) << run.screen;
  // At a terminal, the map's line of progress, replaced by its result.
  EXPECT_NE(run.screen.find(map + ": processing 50%"), std::string::npos) << run.screen;
  EXPECT_NE(run.screen.find(map + " -> Zitadelle \xC3\x84-Unreal.t3d\n"), std::string::npos) << run.screen;
  EXPECT_EQ(run.screen.find("Info: Processing"), std::string::npos) << run.screen;
  EXPECT_EQ(dir.Read("Zitadelle \xC3\x84-Unreal.t3d"), kConverted);
  EXPECT_EQ(run.screen.find(kPrompt) != std::string::npos, kWindows) << run.screen;
  EXPECT_EQ(run.waited, kWindows);
}

// Three maps as a designer's folder holds them: one that the editor saved
// in Windows-1252, one that Notepad saved as "Unicode" (UTF-16 with a
// byte-order mark), and one in UTF-8 with a number that cannot be read.
const std::string kAnsiMap =
    "Begin Map\r\nBegin Actor Class=RainCyd Name=Caf\xE9\r\nEnd Actor\r\nEnd Map\r\n";
const std::string kAnsiConverted =
    "Begin Map\nBegin Actor Class=RainEmitter Name=Caf\xE9\nEnd Actor\nEnd Map\n";
const std::string kBadNumberMap = "Begin Polygon Flags=8192\nBegin Polygon Flags=1-2\nx\n";
const std::string kBadNumber = "\"1-2\" is not a whole number";

// ASCII text as UTF-16 little-endian with a byte-order mark.
std::string Utf16WithMark(const std::string& ascii) {
  std::string bytes = "\xFF\xFE";
  for (char c : ascii) bytes += std::string{c, '\0'};
  return bytes;
}

void WriteThreeMaps(const ScratchDir& dir) {
  dir.Write("a-ansi.t3d", kAnsiMap);
  dir.Write("b-unicode.t3d", Utf16WithMark(kMap));
  dir.Write("c.t3d", kBadNumberMap);
}

// `path` as Windows programs under Wine name it: on drive Z:, which is /.
std::string OnDriveZ(const std::string& path) {
  std::string windows = "Z:" + path;
  std::replace(windows.begin(), windows.end(), '/', '\\');
  return windows;
}

// Dropped onto the program in Explorer, which passes their full paths, the
// maps are each tried, read in the encoding they were saved in, and told of
// at the end above the prompt; the failed one names its line. In a terminal
// on other systems, which is no window of its own, the run is as from a
// script: it ends at the first map, which is not UTF-8.
TEST(Terminal, MapsDroppedInAnyEncodingAreEachTriedAndTold) {
  ScratchDir dir;
  WriteThreeMaps(dir);
  std::vector<std::string> maps;
  for (const char* name : {"a-ansi.t3d", "b-unicode.t3d", "c.t3d"}) {
    maps.push_back(kWindows ? OnDriveZ(dir / name) : dir / name);
  }
  const testing::TerminalRun run = testing::RunInTerminal(testing::Binary(), maps, dir.path(), kPrompt);
  if (!run.opened) GTEST_SKIP() << "no pseudo-terminal to run in";
  EXPECT_EQ(run.status, 1) << run.screen;
  EXPECT_EQ(run.waited, kWindows);
  if (!kWindows) {
    EXPECT_NE(run.screen.find("Error: " + maps[0] + ":2: not valid UTF-8"), std::string::npos) << run.screen;
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a-ansi.t3d", "b-unicode.t3d", "c.t3d"}));
    return;
  }
  EXPECT_NE(run.screen.find("Info: Encoding windows-1252\n"), std::string::npos) << run.screen;
  EXPECT_NE(run.screen.find("Info: Encoding utf-16 little-endian with byte-order mark\n"), std::string::npos)
      << run.screen;
  EXPECT_NE(run.screen.find("Error: " + maps[2] + ":2: " + kBadNumber + "\n"), std::string::npos)
      << run.screen;
  const std::string tally = "\nWhat became of each map:\n  converted  " + maps[0] + " -> " +
                            OnDriveZ(dir / "a-ansi-Unreal.t3d") + "\n  converted  " + maps[1] + " -> " +
                            OnDriveZ(dir / "b-unicode-Unreal.t3d") + "\n  failed     " + maps[2] +
                            ":2: " + kBadNumber + "\n2 of 3 maps converted, 1 failed.\n\n" + kPrompt;
  EXPECT_NE(run.screen.find(tally), std::string::npos) << run.screen;
  EXPECT_EQ(dir.Read("a-ansi-Unreal.t3d"), kAnsiConverted);
  EXPECT_EQ(dir.Read("b-unicode-Unreal.t3d"), Utf16WithMark(kConverted));
  EXPECT_FALSE(dir.Exists("c-Unreal.t3d"));
}

// The same maps from cmd, or from a script reading the output, with no
// option: the run ends at the first map, which is not UTF-8, as it always
// has; the others are not tried, and nothing is tallied or waited for.
TEST(WindowsHabits, TheSameMapsFromCmdOrAScriptEndAtTheFirst) {
  const std::vector<std::string> maps = {"a-ansi.t3d", "b-unicode.t3d", "c.t3d"};
  const std::string error =
      "Error: a-ansi.t3d:2: not valid UTF-8: byte 0xE9 is followed by 0x0D, which does not "
      "continue a character. Maps saved by older editors are often in a Windows code page; "
      "use --encoding=auto";
  {
    ScratchDir dir;
    WriteThreeMaps(dir);
    const auto result = testing::Run(testing::Binary(), maps, dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "Info: Processing file a-ansi.t3d\n");
    EXPECT_TRUE(result.err.starts_with(error)) << result.err;
    EXPECT_EQ(dir.Entries(), maps);
  }
  if (!kWindows) return;
  ScratchDir dir;
  WriteThreeMaps(dir);
  std::vector<std::string> args = {"/c", OnDriveZ(testing::Binary())};
  args.insert(args.end(), maps.begin(), maps.end());
  const testing::TerminalRun run = testing::RunInTerminal("cmd", args, dir.path(), kPrompt);
  if (!run.opened) GTEST_SKIP() << "no pseudo-terminal to run in";
  EXPECT_EQ(run.status, 1) << run.screen;
  // At the console, the map's line of progress, cleared for the error.
  EXPECT_TRUE(run.screen.starts_with("a-ansi.t3d")) << run.screen;
  EXPECT_NE(run.screen.find(error + "\n"), std::string::npos) << run.screen;
  EXPECT_EQ(run.screen.find("Info: Processing"), std::string::npos) << run.screen;
  EXPECT_EQ(run.screen.find("What became"), std::string::npos) << run.screen;
  EXPECT_EQ(run.screen.find(kPrompt), std::string::npos) << run.screen;
  EXPECT_FALSE(run.waited);
  EXPECT_EQ(dir.Entries(), maps);
}

// The .bat file of the Windows README, as a designer copies it from there:
// its lines between "@echo off" and "exit /b %failed%", with CR LF.
std::string ReadmeBatchFile() {
  std::ifstream in(std::string(T3DCONV_SOURCE_DIR) + "/packaging/windows/README.txt.in", std::ios::binary);
  std::string batch;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    inside = inside || line == "  @echo off";
    if (inside) batch += line.substr(2) + "\r\n";
    if (line == "  exit /b %failed%") break;
  }
  return inside ? batch : "";
}

// The README's loop over the maps of a folder tree, run by cmd as a .bat
// file: the t3dconv it calls is the one in the folder (cmd looks there
// first). A map that fails anywhere, not only the last, leaves ERRORLEVEL
// at 1, and the maps after it are still converted; the outputs the loop
// meets, which are skipped, and the outputs of an earlier run, do not.
TEST(WindowsHabits, TheReadmesBatchLoopKeepsAFailure) {
  if (!kWindows) GTEST_SKIP() << "cmd runs .bat files";
  const std::string batch = ReadmeBatchFile();
  ASSERT_NE(batch.find("if errorlevel 1 if not errorlevel 2 set failed=1"), std::string::npos) << batch;
  const struct {
    const char* situation;
    std::vector<std::pair<std::string, std::string>> maps;
    int status;
  } cases[] = {
      {"every map converts", {{"maps/e1.t3d", kMap}, {"maps/sub/e2.t3d", kMap}}, 0},
      {"a map fails before the last",
       {{"maps/a.t3d", kBadNumberMap}, {"maps/b.t3d", kMap}, {"maps/sub/c.t3d", kMap}},
       1},
      {"the outputs of an earlier run are there",
       {{"maps/e1.t3d", kMap}, {"maps/e1-Unreal.t3d", kConverted}},
       0},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    ASSERT_TRUE(std::filesystem::create_directories(dir.Native("maps/sub")));
    std::filesystem::copy_file(testing::Binary(), dir.Native("t3dconv.exe"));
    dir.Write("loop.bat", batch);
    for (const auto& [map, text] : c.maps) dir.Write(map, text);
    const auto result = testing::Run("cmd", {"/c", "loop.bat"}, dir.path());
    EXPECT_EQ(result.status, c.status) << c.situation << ": " << result.out << result.err;
    for (const auto& [map, text] : c.maps) {
      if (text == kMap) {
        EXPECT_EQ(dir.Read(map.substr(0, map.size() - 4) + "-Unreal.t3d"), kConverted) << map;
      }
    }
  }
}

// Double-clicked, the program got no argument that anyone could have
// typed: it shows the help, and waits. In a terminal on other systems, the
// usage line and status 2, at once.
TEST(Terminal, DoubleClicked) {
  ScratchDir dir;
  const testing::TerminalRun run = testing::RunInTerminal(testing::Binary(), {}, dir.path(), kPrompt);
  if (!run.opened) GTEST_SKIP() << "no pseudo-terminal to run in";
  if (kWindows) {
    EXPECT_EQ(run.status, 0) << run.screen;
    EXPECT_NE(run.screen.find("Usage: t3dconv [OPTION]... MAP...\n"), std::string::npos) << run.screen;
    EXPECT_NE(run.screen.find("drop maps onto t3dconv.exe"), std::string::npos) << run.screen;
    EXPECT_NE(run.screen.find(kPrompt), std::string::npos) << run.screen;
    EXPECT_TRUE(run.waited);
  } else {
    EXPECT_EQ(run.status, 2) << run.screen;
    EXPECT_EQ(run.screen, "t3dconv: no map given (try 't3dconv --help')\n");
    EXPECT_FALSE(run.waited);
  }
}

}  // namespace
}  // namespace t3d
