#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "converter/large_map.h"
#include "scratch_dir.h"
#include "t3dconv/t3dconv.h"
#include "test_support.h"

namespace {

using t3d::testing::ScratchDir;

TEST(Library, ConvertsAMapInMemoryWithItsMessages) {
  std::vector<std::string> messages;
  t3dconv::MapOptions options;
  options.messages = [&](std::string_view m) { messages.emplace_back(m); };
  t3dconv::Result result =
      t3dconv::ConvertMap("Begin Actor Class=RainCyd Name=RainCyd0\r\nEnd Actor\r\n", options);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.output, "Begin Actor Class=RainEmitter Name=RainCyd0\nEnd Actor\n");
  EXPECT_EQ(result.encodingName, "utf-8");
  EXPECT_EQ(messages, std::vector<std::string>{"Info: Processing 50%"});
}

TEST(Library, ReportsTheLineAtFault) {
  t3dconv::Result result = t3dconv::ConvertMapLines({"x", "Begin Polygon Flags=99999999999"});
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.errorKind, t3dconv::ErrorKind::kInvalidNumber);
  EXPECT_EQ(result.errorLine, 2u);
  EXPECT_EQ(result.error, "\"99999999999\" is outside the range of a 32-bit integer");
  EXPECT_TRUE(result.output.empty());
}

// The command's file handling as a library call: without options the
// output goes beside the map, with an output directory into it; a converted map is
// skipped unless forced.
TEST(Library, ConvertsFilesBesideOrIntoADirectory) {
  ScratchDir scratch;
  const std::string dir = scratch.path();
  std::ofstream(dir + "/e1.t3d") << "Begin Actor Class=RainCyd Name=RainCyd0\nEnd Actor\n";
  ::mkdir((dir + "/out").c_str(), 0755);
  std::vector<std::string> messages;
  t3dconv::FileOptions beside_options;
  beside_options.messages = [&](std::string_view m) { messages.emplace_back(m); };

  t3dconv::Result beside = t3dconv::ConvertFile(dir + "/e1.t3d", beside_options);
  EXPECT_EQ(beside.outcome(), t3dconv::Outcome::kConverted);
  EXPECT_EQ(beside.outputPath, dir + "/e1-Unreal.t3d");

  t3dconv::FileOptions options = beside_options;
  options.outputDirectory = dir + "/out";
  t3dconv::Result into = t3dconv::ConvertFile(dir + "/e1.t3d", options);
  EXPECT_EQ(into.outcome(), t3dconv::Outcome::kConverted);
  EXPECT_EQ(into.outputPath, dir + "/out/e1-Unreal.t3d");
  EXPECT_EQ(t3dconv::OutputPathFor("maps/e1.t3d", options), dir + "/out/e1-Unreal.t3d");
  EXPECT_EQ(t3dconv::OutputPathFor("maps/e1.t3d"), "maps/e1-Unreal.t3d");

  messages.clear();
  const t3dconv::Result skipped = t3dconv::ConvertFile(dir + "/e1-Unreal.t3d", beside_options);
  EXPECT_EQ(skipped.outcome(), t3dconv::Outcome::kSkipped);
  EXPECT_EQ(skipped.errorKind, t3dconv::ErrorKind::kSkippedConvertedMap);
  EXPECT_EQ(messages.back(),
            "Error: processFile: Input file " + dir + "/e1-Unreal.t3d is already a converted map! Skipping.");
  options.force = true;
  EXPECT_EQ(t3dconv::ConvertFile(dir + "/e1-Unreal.t3d", options).outcome(), t3dconv::Outcome::kConverted);

  std::ifstream converted(dir + "/out/e1-Unreal-Unreal.t3d");
  std::string first_line;
  std::getline(converted, first_line);
  EXPECT_EQ(first_line, "Begin Actor Class=RainEmitter Name=RainCyd0");
}

// A dry run fails where the real run would fail for its output's
// directory, with the same kind and words, and writes nothing anywhere.
TEST(Library, ADryRunChecksTheOutputDirectoryAsTheRealRunDoes) {
  ScratchDir dir;
  dir.Write("e1.t3d", "Begin Actor Class=RainCyd Name=RainCyd0\nEnd Actor\n");
  dir.Write("file", "not a directory\n");
  for (const char* directory : {"missing", "file"}) {
    t3dconv::FileOptions options;
    options.outputDirectory = dir / directory;
    const t3dconv::Result real = t3dconv::ConvertFile(dir / "e1.t3d", options);
    options.dryRun = true;
    const t3dconv::Result dry = t3dconv::ConvertFile(dir / "e1.t3d", options);
    EXPECT_EQ(real.errorKind, t3dconv::ErrorKind::kCannotWrite) << directory;
    EXPECT_EQ(dry.errorKind, real.errorKind) << directory;
    EXPECT_EQ(dry.error, real.error) << directory;
  }
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"e1.t3d", "file"}));
}

// Lines given to ConvertMapLines are taken as they are: nothing in a line
// splits it, and no line is dropped.
TEST(Library, ConvertMapLinesKeepsTheLinesAsGiven) {
  const std::string kLamp = "Begin Actor Class=BoxyLamp Name=BoxyLamp0";
  struct Case {
    const char* name;
    std::vector<std::string> in, want;
  } cases[] = {
      {"NoLines", {}, {}},
      {"OneEmptyLine", {""}, {""}},
      {"EmptyLastLine", {"a", ""}, {"a", ""}},
      {"TwoEmptyLastLines", {"a", "", ""}, {"a", "", ""}},
      {"LoneCarriageReturn", {"a\rb"}, {"a\rb"}},
      {"CarriageReturnAtEnd", {"a\r"}, {"a\r"}},
      {"LineFeedInside", {"a\nb"}, {"a\nb"}},
      {"LineSeparator", {"a\u2028b"}, {"a\u2028b"}},
      {"ParagraphSeparatorAlone", {"\u2029"}, {"\u2029"}},
      // Converted as usual around such lines.
      {"ConvertedAround",
       {"\r", kLamp, "End Actor", ""},
       {"\r", "Begin Actor Class=Lantern Name=BoxyLamp0", "    LightType=LT_None", "    DrawScale=0.500000",
        "    Rotation=(Yaw=32768)", "End Actor", ""}},
  };
  for (const Case& c : cases) {
    t3dconv::Result result = t3dconv::ConvertMapLines(c.in);
    ASSERT_TRUE(result.ok()) << c.name << ": " << result.error;
    EXPECT_EQ(result.output, t3d::testing::Map(c.want)) << c.name;
  }
}

TEST(Library, ConvertMapLinesNamesTheLineThatIsNotUtf8) {
  t3dconv::Result result = t3dconv::ConvertMapLines({"a", "b\rc", "", "d\xE9 e", "f"});
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.errorLine, 4u);
  EXPECT_NE(result.error.find("not valid UTF-8: byte 0xE9 is followed by 0x20"), std::string::npos)
      << result.error;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A plug-in's renames: parsed from text or a file, applied by every entry
// point after the built-in conversion.
TEST(Library, AppliesTheUsersRenames) {
  t3dconv::Renames renames;
  EXPECT_TRUE(renames.empty());
  ASSERT_TRUE(renames.Add("mod.txt", "# mod\r\nModStart = PlayerStart\r\n").ok());
  // All or nothing: a text with a line at fault adds none of its lines.
  const t3dconv::Result twice = renames.Add("more.txt", "ModEnd=PlayerStart\nModStart=X");
  EXPECT_EQ(twice.errorKind, t3dconv::ErrorKind::kUsage);
  EXPECT_EQ(twice.error, "more.txt:2: 'ModStart' is renamed twice (first at mod.txt:2)");
  EXPECT_EQ(twice.errorLine, 2u);
  const t3dconv::Result not_text = renames.Add("bad.txt", "ModEnd=PlayerStart\nA=\xFF");
  EXPECT_EQ(not_text.errorKind, t3dconv::ErrorKind::kInvalidEncoding);
  EXPECT_EQ(not_text.errorLine, 2u);
  const t3dconv::Result missing = renames.AddFile("/nonexistent/mod.txt");
  EXPECT_EQ(missing.errorKind, t3dconv::ErrorKind::kCannotRead);
  EXPECT_EQ(missing.error, "/nonexistent/mod.txt: No such file or directory");
  EXPECT_EQ(renames.size(), 1u);
  EXPECT_TRUE(renames.Add("end.txt", "ModEnd=PlayerStart\n").ok()) << "refused texts left nothing behind";

  const std::string map = "Begin Actor Class=ModStart Name=ModStart0\n    Spot=ModStart'L.ModStart0'\n";
  const std::vector<std::string> want = {"Begin Actor Class=PlayerStart Name=ModStart0",
                                         "    Spot=PlayerStart'L.ModStart0'"};
  t3dconv::MapOptions options;
  options.renames = renames;  // a copy
  options.summarize = true;
  const t3dconv::Result result = t3dconv::ConvertMap(map, options);
  EXPECT_EQ(result.output, t3d::testing::Map(want));
  // The summary counts the user's renames as conversions.
  ASSERT_EQ(result.summary.converted.size(), 1u);
  EXPECT_EQ(result.summary.converted[0].from, "ModStart");
  EXPECT_EQ(result.summary.converted[0].to, "PlayerStart");
  EXPECT_TRUE(result.summary.unchanged.empty());
  EXPECT_EQ(result.summary.linesRewritten, 2u);
  options.summarize = false;
  EXPECT_EQ(t3dconv::ConvertMapLines(
                {"Begin Actor Class=ModStart Name=ModStart0", "    Spot=ModStart'L.ModStart0'"}, options)
                .output,
            t3d::testing::Map(want));
  EXPECT_EQ(t3dconv::ConvertMap(map).output, map);  // without renames, left alone

  ScratchDir dir;
  dir.Write("e1.t3d", map);
  dir.Write("mod.txt", "ModStart=PlayerStart\n");
  t3dconv::FileOptions file_options;
  ASSERT_TRUE(file_options.renames.AddFile(dir / "mod.txt").ok());
  EXPECT_EQ(t3dconv::ConvertFile(dir / "e1.t3d", file_options).outcome(), t3dconv::Outcome::kConverted);
  EXPECT_EQ(ReadFile(dir / "e1-Unreal.t3d"), want[0] + "\n" + want[1] + "\n");
}

// Another program cuts the map short while it is converted: the conversion
// goes on with the map as it was read, and the calling program lives on.
TEST(LibraryDeathTest, ConvertFileSurvivesTheMapBeingTruncatedMeanwhile) {
  ScratchDir dir;
  // Plain lines first, so that progress is reported before the lamps at the
  // end are converted; several pages long.
  std::string map;
  for (int i = 0; i < 1000; ++i) map += "        Vertex   +00128.000000,+00128.000000,+00000.000000\n";
  for (int i = 0; i < 100; ++i) {
    map += "Begin Actor Class=BoxyLamp Name=BoxyLamp" + std::to_string(i) +
           "\n    DrawScale=1.500000\nEnd Actor\n";
  }
  map += "x";  // not a whole number of pages
  dir.Write("e1.t3d", map);
  const std::string path = dir / "e1.t3d";
  EXPECT_EXIT(
      {
        bool truncated = false;
        t3dconv::FileOptions options;
        options.messages = [&](std::string_view message) {
          if (!truncated && message.starts_with("Info: Processing ") && message.ends_with("%")) {
            truncated = ::truncate(path.c_str(), 0) == 0;
          }
        };
        t3dconv::Result result = t3dconv::ConvertFile(path, options);
        std::exit(truncated && result.outcome() == t3dconv::Outcome::kConverted ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
  // Compared whole, without printing some hundred kilobytes on failure.
  const std::string output = ReadFile(dir / "e1-Unreal.t3d");
  EXPECT_TRUE(output == t3dconv::ConvertMap(map).output) << output.size() << " bytes written";
}

}  // namespace

namespace {

// Another program rewrites bytes of the map in place while it is converted
// (a byte that is not UTF-8 in the middle of the map): the output is still
// the conversion of the map as it was read, as nothing reads the file again.
TEST(Library, ConvertFileConvertsOneSnapshotOfTheMap) {
  ScratchDir dir;
  std::string map;
  for (int i = 0; i < 2000; ++i) {
    map += "Begin Actor Class=BoxyLamp Name=BoxyLamp" + std::to_string(i) +
           "\n    DrawScale=1.500000\nEnd Actor\n";
  }
  dir.Write("e1.t3d", map);
  const std::string path = dir / "e1.t3d";
  int rewrites = 0;
  t3dconv::FileOptions options;
  options.messages = [&](std::string_view message) {
    if (!message.starts_with("Info: Processing ") || !message.ends_with("%")) return;
    // At every progress step, spoil a line the pass has not reached yet.
    int fd = ::open(path.c_str(), O_WRONLY);
    if (fd >= 0 && ::pwrite(fd, "\xff", 1, static_cast<off_t>(map.size() - 10)) == 1) ++rewrites;
    if (fd >= 0) ::close(fd);
  };
  t3dconv::Result result = t3dconv::ConvertFile(path, options);
  ASSERT_GT(rewrites, 0);
  ASSERT_EQ(result.outcome(), t3dconv::Outcome::kConverted) << result.error;
  const std::string output = ReadFile(dir / "e1-Unreal.t3d");
  EXPECT_TRUE(output == t3dconv::ConvertMap(map).output) << output.size() << " bytes written";
}

// A large map converted with useThreads off starts no thread, and gives
// what it gives with them.
TEST(Library, UseThreadsOffStartsNone) {
  std::string map = "Begin Map\n";
  while (map.size() < (size_t{33} << 20)) {
    map += "Begin Actor Class=Lightning Name=L0\n    LightTag=T\nEnd Actor\n";
    map += "Begin Actor Class=Light Name=Light0\n    Tag=T\nEnd Actor\n";
  }
  t3dconv::MapOptions options;
  options.useThreads = false;
  const size_t before = t3d::ThreadsStarted();
  const t3dconv::Result without = t3dconv::ConvertMap(map, options);
  EXPECT_EQ(t3d::ThreadsStarted(), before);
  const t3dconv::Result with = t3dconv::ConvertMap(map);
  EXPECT_GT(t3d::ThreadsStarted(), before);
  EXPECT_TRUE(without.output == with.output);
  // A file too: read in halves, written while converted and synced as it
  // goes, with the threads; on the calling thread alone without.
  ScratchDir dir;
  dir.Write("large.t3d", map);
  t3dconv::FileOptions file_options;
  file_options.useThreads = false;
  const size_t before_file = t3d::ThreadsStarted();
  ASSERT_EQ(t3dconv::ConvertFile(dir / "large.t3d", file_options).outcome(), t3dconv::Outcome::kConverted);
  EXPECT_EQ(t3d::ThreadsStarted(), before_file);
  const std::string written_alone = ReadFile(dir / "large-Unreal.t3d");
  file_options.useThreads = true;
  ASSERT_EQ(t3dconv::ConvertFile(dir / "large.t3d", file_options).outcome(), t3dconv::Outcome::kConverted);
  EXPECT_GE(t3d::ThreadsStarted(), before_file + 3) << "the read, the early writer and the sync";
  EXPECT_TRUE(ReadFile(dir / "large-Unreal.t3d") == written_alone);
  EXPECT_TRUE(written_alone == with.output);
}

}  // namespace
