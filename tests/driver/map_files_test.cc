/*
 * Checks how output paths are derived from input paths and how a line buffer is written to disk.
 * The path tests are tables of strings and touch no files. The write tests each get a fresh
 * directory from the fixture, and rely on the writer returning an empty string for success and a
 * message for failure. The two large ones build a buffer through Converter and take its OutputText
 * as the expected content.
 */
#include "driver/map_files.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "converter/converter.h"

namespace t3d {
namespace {

// The last dot of the file name starts the extension, whatever it spells, so "e1.T3D" and "e1."
// both become "e1-Unreal.t3d". Leading dots belong to the name, which keeps ".hidden" whole, and a
// dot in a directory, as in "dir.v2/e1", does not count.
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

// A slash is added only where the directory does not end in one: "out" and "out/" give the same
// path, and "/" gives "/e1-Unreal.t3d" with a single slash.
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

// The suffix must end the file name, hyphen included and in exact case. Nothing need precede it,
// so "-Unreal.t3d" counts as converted.
TEST(IsConvertedMapName, LooksAtTheFileNameOnly) {
  EXPECT_TRUE(IsConvertedMapName("e1-Unreal.t3d"));
  EXPECT_TRUE(IsConvertedMapName("maps/e1-Unreal.t3d"));
  EXPECT_TRUE(IsConvertedMapName("-Unreal.t3d"));
  EXPECT_FALSE(IsConvertedMapName("e1-Unreal.t3d/e1.t3d"));
  EXPECT_FALSE(IsConvertedMapName("e1-unreal.t3d"));
  EXPECT_FALSE(IsConvertedMapName("e1-Unreal.t3d.bak"));
  EXPECT_FALSE(IsConvertedMapName("Unreal.t3d"));
}

class WriteLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/t3dconv-test-XXXXXX";
    // A fatal failure in SetUp keeps the test body from running without a directory.
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  // Keeps names that start with a dot, so a leftover hidden file would show up too. Sorted,
  // because readdir promises no order.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir_.c_str());
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
  }

  // Binary mode shows line ends as they are on disk. A file that cannot be opened reads as empty.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string dir_;
};

TEST_F(WriteLinesTest, WritesEveryLineWithALineFeedAndTheUmaskMode) {
  std::vector<std::string_view> input = {"a", "", "b"};
  LineBuffer lines;
  lines.Assign(input);
  // The umask belongs to the whole process, so it is restored before the first ASSERT can leave
  // the test. With 027, the usual 0666 becomes 0640.
  mode_t old = ::umask(027);
  std::string failure = WriteLinesAtomically(dir_ + "/out.t3d", lines);
  ::umask(old);
  ASSERT_EQ(failure, "");
  EXPECT_EQ(Read(dir_ + "/out.t3d"), "a\n\nb\n");
  struct stat info;
  ASSERT_EQ(::stat((dir_ + "/out.t3d").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(Entries(), std::vector<std::string>{"out.t3d"});
}

TEST_F(WriteLinesTest, ReplacesAnExistingFileWhole) {
  { std::ofstream(dir_ + "/out.t3d") << "old content that is longer than the new one\n"; }
  std::vector<std::string_view> input = {"new"};
  LineBuffer lines;
  lines.Assign(input);
  ASSERT_EQ(WriteLinesAtomically(dir_ + "/out.t3d", lines), "");
  EXPECT_EQ(Read(dir_ + "/out.t3d"), "new\n");
}

TEST_F(WriteLinesTest, ScatteredLinesComeOutInOrder) {
  // Input lines, rewritten lines and lines inserted in reverse order, long
  // and short, so that the writer mixes direct and copied pieces and fills
  // its buffers several times.
  std::string input;
  // Every seventh line ends in CRLF, so the input is not already the output byte for byte.
  for (int i = 0; i < 3000; ++i) input += "input line " + std::to_string(i) + (i % 7 ? "\n" : "\r\n");
  input += std::string(9000, 'L') + "\n";
  Converter converter;
  converter.LoadText(input);
  // The size is read anew on each pass because Insert grows the buffer. A step of 3 goes over the
  // line at pos, the one inserted below it and one more input line.
  for (size_t pos = 0; pos < converter.lines.size(); pos += 3) {
    converter.lines.Insert(pos + 1, "inserted after " + std::to_string(pos));
    // The length varies with pos, from a few characters to several thousand, to give both short
    // and long rewritten lines.
    if (pos % 9 == 0) converter.lines.Set(pos, "rewritten " + std::string(pos % 5000, 'r'));
  }
  ASSERT_EQ(WriteLinesAtomically(dir_ + "/out.t3d", converter.lines), "");
  EXPECT_EQ(Read(dir_ + "/out.t3d"), converter.OutputText());
}

TEST_F(WriteLinesTest, ManyLongLinesBetweenShortOnes) {
  // Long lines go out in place and short ones through the staging buffer;
  // more than a writev's worth of pieces must be flushed without losing
  // staged text.
  std::string input;
  // Neighbouring lines use different letters, so a lost or swapped piece changes the content and
  // not just its length.
  for (int i = 0; i < 1500; ++i) input += std::string(5000, static_cast<char>('a' + i % 26)) + "\n";
  Converter converter;
  converter.LoadText(input);
  for (size_t pos = 0; pos < converter.lines.size(); pos += 2) {
    converter.lines.Insert(pos + 1, "short " + std::to_string(pos));
  }
  converter.lines.Insert(0, "first");  // so that copied pieces fall on both parities
  // Then a long run of short lines that fill the staging buffer again:
  // each inserted above the previous one, so none follows another in memory.
  const size_t end = converter.lines.size();
  // The index stays fixed while the buffer grows, so the file ends with "tail 4999" down to "tail
  // 0".
  for (int k = 0; k < 5000; ++k) converter.lines.Insert(end, "tail " + std::to_string(k));
  ASSERT_EQ(WriteLinesAtomically(dir_ + "/out.t3d", converter.lines), "");
  EXPECT_EQ(Read(dir_ + "/out.t3d"), converter.OutputText());
}

// No lines means no bytes, not a single line feed.
TEST_F(WriteLinesTest, EmptyBufferGivesAnEmptyFile) {
  LineBuffer lines;
  ASSERT_EQ(WriteLinesAtomically(dir_ + "/out.t3d", lines), "");
  EXPECT_EQ(Read(dir_ + "/out.t3d"), "");
}

TEST_F(WriteLinesTest, FailureLeavesNothingBehind) {
  // A directory under the output's name makes the write fail even for root, whom file permissions
  // would not stop.
  ASSERT_EQ(::mkdir((dir_ + "/out.t3d").c_str(), 0755), 0);
  std::vector<std::string_view> input = {"a"};
  LineBuffer lines;
  lines.Assign(input);
  EXPECT_NE(WriteLinesAtomically(dir_ + "/out.t3d", lines), "");
  // Only the directory made above may remain, with no partial or temporary file beside it.
  EXPECT_EQ(Entries(), std::vector<std::string>{"out.t3d"});
  EXPECT_NE(WriteLinesAtomically(dir_ + "/missing/out.t3d", lines), "");
}

}  // namespace
}  // namespace t3d
