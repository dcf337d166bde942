// The file system interface, checked the same way against each system's
// implementation: the same statuses and reasons, whole outputs or none.
#include "library/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "scratch_dir.h"

namespace t3d {
namespace {

namespace fs = std::filesystem;

using Scratch = testing::ScratchDir;

constexpr std::string_view kUmlautName = "Karte-\xC3\x84.t3d";  // Karte-Ä.t3d

bool WriteWhole(const std::string& path, const std::vector<std::string_view>& pieces, bool commit) {
  std::string reason;
  auto file = CreateAtomicFile(path, reason);
  EXPECT_NE(file, nullptr) << reason;
  if (!file || !file->Write(pieces)) return false;
  return !commit || file->Commit();
}

TEST(ReadWholeFile, KeepsEveryByte) {
  Scratch dir;
  const std::string bytes("Begin Map\r\nline\rwith\0nul\n\xC3\x84\xFF", 27);
  dir.Write("map.t3d", bytes);
  FileContent content = ReadWholeFile(dir / "map.t3d");
  ASSERT_EQ(content.status, FileContent::Status::kRead) << content.reason;
  EXPECT_EQ(content.text, bytes);

  dir.Write("empty.t3d", "");
  content = ReadWholeFile(dir / "empty.t3d");
  ASSERT_EQ(content.status, FileContent::Status::kRead) << content.reason;
  EXPECT_EQ(content.text, "");
}

TEST(ReadWholeFile, MissingFilesAndDirectoriesAreNotRegular) {
  Scratch dir;
  fs::create_directory(dir.Native("maps"));
  for (const char* name : {"missing.t3d", "maps", "nowhere/map.t3d"}) {
    EXPECT_EQ(ReadWholeFile(dir / name).status, FileContent::Status::kNotRegular) << name;
    EXPECT_FALSE(IsRegularFile(dir / name)) << name;
  }
}

TEST(AtomicFile, CommitReplacesTheOutputAndLeavesNothingElse) {
  Scratch dir;
  dir.Write("out.t3d", "old content that is longer than the new one\n");
  ASSERT_TRUE(WriteWhole(dir / "out.t3d", {"Begin Map\n", "", "End Map\n"}, true));
  EXPECT_EQ(dir.Read("out.t3d"), "Begin Map\nEnd Map\n");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.t3d"});
  EXPECT_TRUE(IsRegularFile(dir / "out.t3d"));
}

TEST(AtomicFile, WithoutCommitTheOutputKeepsItsContent) {
  Scratch dir;
  dir.Write("out.t3d", "old\n");
  EXPECT_TRUE(WriteWhole(dir / "out.t3d", {"new\n"}, false));
  EXPECT_EQ(dir.Read("out.t3d"), "old\n");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.t3d"});

  // And a new output does not appear at all.
  EXPECT_TRUE(WriteWhole(dir / "new.t3d", {"new\n"}, false));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.t3d"});
}

TEST(AtomicFile, CommitOverADirectoryFailsAndCleansUp) {
  Scratch dir;
  fs::create_directory(dir.Native("out.t3d"));
  std::string reason;
  auto file = CreateAtomicFile(dir / "out.t3d", reason);
  ASSERT_NE(file, nullptr) << reason;
  std::vector<std::string_view> pieces = {"text\n"};
  ASSERT_TRUE(file->Write(pieces));
  EXPECT_FALSE(file->Commit());
  EXPECT_FALSE(file->reason().empty());
  file.reset();
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.t3d"});
  EXPECT_TRUE(fs::is_directory(dir.Native("out.t3d")));
}

TEST(AtomicFile, NoTemporaryFileInAMissingDirectory) {
  Scratch dir;
  std::string reason;
  EXPECT_EQ(CreateAtomicFile(dir / "nowhere/out.t3d", reason), nullptr);
  EXPECT_EQ(reason, "No such file or directory");
}

// Paths are UTF-8 inside; the file on disk has the name the user typed.
TEST(FileSystem, NonAsciiNames) {
  Scratch dir;
  const std::string path = dir / kUmlautName;
  ASSERT_TRUE(WriteWhole(path, {"Begin Map\n"}, true));
  EXPECT_TRUE(fs::exists(dir.Native(kUmlautName)));
  EXPECT_TRUE(IsRegularFile(path));
  FileContent content = ReadWholeFile(path);
  ASSERT_EQ(content.status, FileContent::Status::kRead) << content.reason;
  EXPECT_EQ(content.text, "Begin Map\n");
}

TEST(CheckDirectory, ReasonsAsOnEverySystem) {
  Scratch dir;
  dir.Write("file.t3d", "x");
  fs::create_directory(dir.Native("maps"));
  EXPECT_EQ(CheckDirectory(dir / "maps"), "");
  EXPECT_EQ(CheckDirectory(dir / "missing"), "No such file or directory");
  EXPECT_EQ(CheckDirectory(dir / "file.t3d"), "Not a directory");
}

TEST(IsPathSeparator, SlashEverywhereBackslashOnWindows) {
  EXPECT_TRUE(IsPathSeparator('/'));
  EXPECT_FALSE(IsPathSeparator('.'));
  EXPECT_FALSE(IsPathSeparator(':'));
#ifdef _WIN32
  EXPECT_TRUE(IsPathSeparator('\\'));
#else
  EXPECT_FALSE(IsPathSeparator('\\'));
#endif
}

}  // namespace
}  // namespace t3d
