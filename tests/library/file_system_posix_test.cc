// The POSIX implementation of the file system interface: FIFOs, symbolic
// links, modes and owners, and the named temporary file used where
// O_TMPFILE is missing.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "library/file_system.h"
#include "library/map_files.h"
#include "scratch_dir.h"

namespace t3d {
namespace {

using testing::ScratchDir;

TEST(ReadWholeFile, ReadsRegularFilesAndRefusesTheRest) {
  ScratchDir dir;
  dir.Write("map.t3d", "Begin Map\r\nEnd Map\r\n");
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("map.t3d", (dir / "link").c_str()), 0);
  // Opening a FIFO for reading waits for a writer unless it does not block:
  // should it block, the alarm ends the test as failed instead of hanging.
  ::alarm(60);
  struct Case {
    const char* name;
    FileContent::Status want;
  } cases[] = {
      {"map.t3d", FileContent::Status::kRead},       {"link", FileContent::Status::kRead},
      {"missing", FileContent::Status::kNotRegular}, {"folder", FileContent::Status::kNotRegular},
      {"fifo", FileContent::Status::kNotRegular},    {"map.t3d/x", FileContent::Status::kNotRegular},
  };
  for (const Case& c : cases) {
    FileContent content = ReadWholeFile(dir / c.name);
    EXPECT_EQ(content.status, c.want) << c.name;
    if (c.want == FileContent::Status::kRead) {
      EXPECT_EQ(content.text, "Begin Map\r\nEnd Map\r\n") << c.name;
    }
  }
  ::alarm(0);
}

// Runs `test` once with the unnamed temporary file and once with the named
// one that file systems without O_TMPFILE get.
template <typename Test>
void WithBothTemporaryFiles(Test test) {
  test("unnamed");
  ::setenv("T3DCONV_TEST_NO_O_TMPFILE", "1", 1);
  test("named");
  ::unsetenv("T3DCONV_TEST_NO_O_TMPFILE");
}

TEST(AtomicFile, FailedRenameLeavesNoTemporaryFile) {
  WithBothTemporaryFiles([](const char* kind) {
    // The directory takes new files, but the rename fails: the output path
    // is a directory that is not empty.
    ScratchDir dir;
    ASSERT_EQ(::mkdir((dir / "out.t3d").c_str(), 0755), 0);
    dir.Write("out.t3d/keep", "x");
    LineBuffer lines;
    lines.Assign(std::string(100000, 'a'));
    EXPECT_NE(WriteLinesAtomically(dir / "out.t3d", lines), "") << kind;
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"out.t3d", "out.t3d/keep"})) << kind;
  });
}

TEST(AtomicFile, UncommittedFileIsRemoved) {
  WithBothTemporaryFiles([](const char* kind) {
    ScratchDir dir;
    dir.Write("out.t3d", "old\n");
    std::string reason;
    auto file = CreateAtomicFile(dir / "out.t3d", reason);
    ASSERT_NE(file, nullptr) << reason;
    std::string_view piece = "new\n";
    ASSERT_TRUE(file->Write({&piece, 1}));
    file.reset();
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.t3d"}) << kind;
    EXPECT_EQ(dir.Read("out.t3d"), "old\n") << kind;
  });
}

TEST(AtomicFile, ReplacedOutputKeepsItsModeOwnerAndGroup) {
  WithBothTemporaryFiles([](const char* kind) {
    ScratchDir dir;
    dir.Write("out.t3d", "old\n");
    const std::string path = dir / "out.t3d";
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // Only root may give a file away; others keep their own ids.
    const bool root = ::geteuid() == 0;
    if (root) {
      ASSERT_EQ(::chown(path.c_str(), 1234, 5678), 0);
    }
    struct stat before;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    LineBuffer lines;
    lines.Assign("new");
    mode_t old_mask = ::umask(022);
    EXPECT_EQ(WriteLinesAtomically(path, lines), "") << kind;
    ::umask(old_mask);
    struct stat after;
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u) << kind;
    EXPECT_EQ(after.st_uid, before.st_uid) << kind;
    EXPECT_EQ(after.st_gid, before.st_gid) << kind;
    EXPECT_NE(after.st_ino, before.st_ino) << kind;  // replaced, not rewritten
    EXPECT_EQ(dir.Read("out.t3d"), "new\n") << kind;
  });
}

TEST(AtomicFile, TemporaryNameNeverMakesThePathLonger) {
  // A directory whose path is 4,078 bytes long: an output in it fits the
  // system's path limit (4,095 bytes), the name of a temporary file beside
  // it would not. Built one level at a time, as no single path may be
  // longer than the limit.
  ScratchDir dir;
  std::string deep = dir.path();
  int parent = ::open(deep.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(parent, 0);
  while (deep.size() < 4078) {
    std::string name(std::min<size_t>(200, 4078 - deep.size() - 1), 'd');
    ASSERT_EQ(::mkdirat(parent, name.c_str(), 0755), 0);
    int child = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(parent);
    ASSERT_GE(child, 0);
    parent = child;
    deep += "/" + name;
  }
  ASSERT_EQ(deep.size(), 4078u);
  WithBothTemporaryFiles([&](const char* kind) {
    LineBuffer lines;
    lines.Assign("deep");
    const std::string output = deep + "/e1-Unreal.t3d";  // 4,092 bytes
    EXPECT_EQ(WriteLinesAtomically(output, lines), "") << kind;
    EXPECT_EQ(ReadWholeFile(output).text, "deep\n") << kind;
    ASSERT_EQ(::unlinkat(parent, "e1-Unreal.t3d", 0), 0) << kind;
  });
  ::close(parent);
}

}  // namespace
}  // namespace t3d
