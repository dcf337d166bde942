#include "library/map_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "scratch_dir.h"

namespace t3d {
namespace {

using testing::ScratchDir;

TEST(OutputPathFor, ReplacesTheFileNameExtensionOnly) {
  struct Case {
    const char* input;
    const char* want;
  } cases[] = {
      {"maps/e1.t3d", "maps/e1-Unreal.t3d"},
      {"e1.t3d", "e1-Unreal.t3d"},
      {"e1", "e1-Unreal.t3d"},
      {"./e1", "./e1-Unreal.t3d"},
      {"../maps/e1", "../maps/e1-Unreal.t3d"},
      {"dir.v2/e1", "dir.v2/e1-Unreal.t3d"},
      {".hidden", ".hidden-Unreal.t3d"},
      {"..hidden.t3d", "..hidden-Unreal.t3d"},
      {"e1.bak.t3d", "e1.bak-Unreal.t3d"},
      {"/abs/path/e1.T3D", "/abs/path/e1-Unreal.t3d"},
      {"e1.", "e1-Unreal.t3d"},
  };
  for (const Case& c : cases) EXPECT_EQ(OutputPathFor(c.input), c.want) << c.input;
}

TEST(OutputPathIn, KeepsTheFileNameOnly) {
  struct Case {
    const char* directory;
    const char* input;
    const char* want;
  } cases[] = {
      {"out", "maps/e1.t3d", "out/e1-Unreal.t3d"},
      {"out/", "e1.t3d", "out/e1-Unreal.t3d"},
      {"/", "/abs/e1", "/e1-Unreal.t3d"},
      {"out", "dir.v2/e1", "out/e1-Unreal.t3d"},
      {"../out", "../maps/e1.bak.t3d", "../out/e1.bak-Unreal.t3d"},
  };
  for (const Case& c : cases) EXPECT_EQ(OutputPathIn(c.directory, c.input), c.want) << c.input;
}

TEST(IsConvertedMapName, LooksAtTheFileNameOnly) {
  EXPECT_TRUE(IsConvertedMapName("e1-Unreal.t3d"));
  EXPECT_TRUE(IsConvertedMapName("maps/e1-Unreal.t3d"));
  EXPECT_TRUE(IsConvertedMapName("-Unreal.t3d"));
  EXPECT_FALSE(IsConvertedMapName("e1-Unreal.t3d/e1.t3d"));
  EXPECT_FALSE(IsConvertedMapName("e1-unreal.t3d"));
  EXPECT_FALSE(IsConvertedMapName("e1-Unreal.t3d.bak"));
  EXPECT_FALSE(IsConvertedMapName("Unreal.t3d"));
}

// The text WriteLinesAtomically must write for `lines`.
std::string Joined(const LineBuffer& lines) {
  std::string text;
  lines.ForEach([&](std::string_view line) { text.append(line).push_back('\n'); });
  return text;
}

TEST(WriteLinesAtomically, WritesEveryLineWithALineFeedAndTheUmaskMode) {
  ScratchDir dir;
  LineBuffer lines;
  lines.Assign("a\n\nb");
  mode_t old = ::umask(027);
  std::string failure = WriteLinesAtomically(dir / "out.t3d", lines);
  ::umask(old);
  ASSERT_EQ(failure, "");
  EXPECT_EQ(dir.Read("out.t3d"), "a\n\nb\n");
  struct stat info;
  ASSERT_EQ(::stat((dir / "out.t3d").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.t3d"});
}

TEST(WriteLinesAtomically, ReplacesAnExistingFileWhole) {
  ScratchDir dir;
  dir.Write("out.t3d", "old content that is longer than the new one\n");
  LineBuffer lines;
  lines.Assign("new");
  ASSERT_EQ(WriteLinesAtomically(dir / "out.t3d", lines), "");
  EXPECT_EQ(dir.Read("out.t3d"), "new\n");
}

TEST(WriteLinesAtomically, ScatteredLinesComeOutInOrder) {
  // Input lines, rewritten lines and lines inserted in reverse order, long
  // and short, so that the writer mixes direct and copied pieces and fills
  // its buffers several times.
  std::string input;
  for (int i = 0; i < 3000; ++i) input += "input line " + std::to_string(i) + (i % 7 ? "\n" : "\r\n");
  input += std::string(9000, 'L') + "\n";
  LineBuffer lines;
  lines.Assign(input);
  for (size_t pos = 0; pos < lines.size(); pos += 3) {
    lines.Insert(pos + 1, "inserted after " + std::to_string(pos));
    if (pos % 9 == 0) lines.Set(pos, "rewritten " + std::string(pos % 5000, 'r'));
  }
  ScratchDir dir;
  ASSERT_EQ(WriteLinesAtomically(dir / "out.t3d", lines), "");
  EXPECT_EQ(dir.Read("out.t3d"), Joined(lines));
}

TEST(WriteLinesAtomically, ManyLongLinesBetweenShortOnes) {
  // Long lines go out in place and short ones through the staging buffer;
  // more than a writev's worth of pieces must be flushed without losing
  // staged text.
  std::string input;
  for (int i = 0; i < 1500; ++i) input += std::string(5000, static_cast<char>('a' + i % 26)) + "\n";
  LineBuffer lines;
  lines.Assign(input);
  for (size_t pos = 0; pos < lines.size(); pos += 2) lines.Insert(pos + 1, "short " + std::to_string(pos));
  lines.Insert(0, "first");  // so that copied pieces fall on both parities
  // Then a long run of short lines that fill the staging buffer again:
  // each inserted above the previous one, so none follows another in memory.
  const size_t end = lines.size();
  for (int k = 0; k < 5000; ++k) lines.Insert(end, "tail " + std::to_string(k));
  ScratchDir dir;
  ASSERT_EQ(WriteLinesAtomically(dir / "out.t3d", lines), "");
  EXPECT_EQ(dir.Read("out.t3d"), Joined(lines));
}

TEST(WriteLinesAtomically, EmptyBufferGivesAnEmptyFile) {
  ScratchDir dir;
  LineBuffer lines;
  ASSERT_EQ(WriteLinesAtomically(dir / "out.t3d", lines), "");
  EXPECT_EQ(dir.Read("out.t3d"), "");
}

TEST(WriteLinesAtomically, FailureLeavesNothingBehind) {
  ScratchDir dir;
  ASSERT_EQ(::mkdir((dir / "out.t3d").c_str(), 0755), 0);
  LineBuffer lines;
  lines.Assign("a");
  EXPECT_NE(WriteLinesAtomically(dir / "out.t3d", lines), "");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.t3d"});
  EXPECT_NE(WriteLinesAtomically(dir / "missing/out.t3d", lines), "");
}

}  // namespace
}  // namespace t3d
