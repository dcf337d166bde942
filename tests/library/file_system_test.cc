// The file system interface, checked the same way against each system's
// implementation: the same statuses, reasons in the words of the system,
// whole outputs or none.
#include "library/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "library/line_writer.h"
#include "scratch_dir.h"

namespace t3d {
namespace {

namespace fs = std::filesystem;

using Scratch = testing::ScratchDir;

constexpr std::string_view kUmlautName = "Karte-\xC3\x84.t3d";  // Karte-Ä.t3d

// Reasons in the words of each system: Windows users read of folders.
#ifdef _WIN32
constexpr std::string_view kNoSuchFolder = "the folder does not exist";
constexpr std::string_view kNotAFolder = "not a folder";
#else
constexpr std::string_view kNoSuchFolder = "No such file or directory";
constexpr std::string_view kNotAFolder = "Not a directory";
#endif

FileSystem& files = SystemFileSystem();

// Writes the pieces to a temporary file for `path`, and with `replace`
// moves it over the output.
bool WriteWhole(const std::string& path, const std::vector<std::string_view>& pieces, bool replace) {
  std::string reason;
  auto file = files.CreateTemporaryFile(path, reason);
  EXPECT_NE(file, nullptr) << reason;
  // A missing file or a failed write returns before Replace is reached, so the output at `path` is
  // not touched.
  if (!file || !WriteAllPieces(pieces, [&](auto rest) { return file->WriteSome(rest); })) return false;
  // Sync comes first, and if it fails Replace is not tried. Without `replace` the file object is
  // simply dropped on return, which must remove the temporary file.
  return !replace || (file->Sync() && file->Replace());
}

TEST(ReadWholeFile, KeepsEveryByte) {
  Scratch dir;
  const std::string bytes("Begin Map\r\nline\rwith\0nul\n\xC3\x84\xFF", 27);
  dir.Write("map.t3d", bytes);
  FileContent content = files.ReadFile(dir / "map.t3d");
  ASSERT_EQ(content.status, FileContent::Status::kRead) << content.reason;
  // The views compare by length, so text after the NUL byte counts too.
  EXPECT_EQ(content.text.view(), bytes);

  // An empty file is a successful read of no bytes, not a case with a status of its own.
  dir.Write("empty.t3d", "");
  content = files.ReadFile(dir / "empty.t3d");
  ASSERT_EQ(content.status, FileContent::Status::kRead) << content.reason;
  EXPECT_EQ(content.text.view(), "");
}

// Large files are read in parts, which must meet exactly: every byte here
// tells its own position.
TEST(ReadWholeFile, KeepsEveryByteOfALargeFile) {
  Scratch dir;
  for (size_t size : {size_t{32} << 20, (size_t{33} << 20) + 12345}) {
    std::string bytes(size, '\0');
    // No byte is 0, which fresh memory holds: a byte the read skipped shows.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(1 + ((i * 2654435761u) >> 13) % 255);
    dir.Write("large.t3d", bytes);
    FileContent content = files.ReadFile(dir / "large.t3d");
    ASSERT_EQ(content.status, FileContent::Status::kRead) << content.reason;
    ASSERT_EQ(content.text.size(), size);
    EXPECT_TRUE(content.text.view() == bytes)
        << "the bytes differ at "
        << std::mismatch(bytes.begin(), bytes.end(), content.text.data()).first - bytes.begin();
  }
}

TEST(ReadWholeFile, MissingFilesAndDirectoriesAreNotRegular) {
  Scratch dir;
  fs::create_directory(dir.Native("maps"));
  // A missing file, a directory and a file below a missing directory all give one status, so
  // callers cannot tell them apart by it.
  for (const char* name : {"missing.t3d", "maps", "nowhere/map.t3d"}) {
    EXPECT_EQ(files.ReadFile(dir / name).status, FileContent::Status::kNotRegular) << name;
    EXPECT_FALSE(files.IsRegularFile(dir / name)) << name;
  }
}

TEST(TemporaryFile, ReplaceReplacesTheOutputAndLeavesNothingElse) {
  Scratch dir;
  dir.Write("out.t3d", "old content that is longer than the new one\n");
  // The empty piece in the middle must add nothing and must not end the writing early.
  ASSERT_TRUE(WriteWhole(dir / "out.t3d", {"Begin Map\n", "", "End Map\n"}, true));
  EXPECT_EQ(dir.Read("out.t3d"), "Begin Map\nEnd Map\n");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.t3d"});
  EXPECT_TRUE(files.IsRegularFile(dir / "out.t3d"));
}

TEST(TemporaryFile, WithoutReplaceTheOutputKeepsItsContent) {
  Scratch dir;
  dir.Write("out.t3d", "old\n");
  EXPECT_TRUE(WriteWhole(dir / "out.t3d", {"new\n"}, false));
  EXPECT_EQ(dir.Read("out.t3d"), "old\n");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.t3d"});

  // And a new output does not appear at all.
  EXPECT_TRUE(WriteWhole(dir / "new.t3d", {"new\n"}, false));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.t3d"});
}

TEST(TemporaryFile, ReplacingADirectoryFailsAndCleansUp) {
  Scratch dir;
  fs::create_directory(dir.Native("out.t3d"));
  std::string reason;
  auto file = files.CreateTemporaryFile(dir / "out.t3d", reason);
  ASSERT_NE(file, nullptr) << reason;
  std::string_view piece = "text\n";
  // WriteSome takes a span of pieces, here one made from the address of `piece`, and returns the
  // number of bytes it took.
  ASSERT_EQ(file->WriteSome({&piece, 1}), piece.size());
  EXPECT_FALSE(file->Sync() && file->Replace());
  EXPECT_FALSE(file->reason().empty());
  // Destroying the object removes the temporary file, so this must come before the directory is
  // listed.
  file.reset();
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.t3d"});
  EXPECT_TRUE(fs::is_directory(dir.Native("out.t3d")));
}

TEST(TemporaryFile, NoTemporaryFileInAMissingDirectory) {
  Scratch dir;
  std::string reason;
  EXPECT_EQ(files.CreateTemporaryFile(dir / "nowhere/out.t3d", reason), nullptr);
  EXPECT_EQ(reason, kNoSuchFolder);
}

// Paths are UTF-8 inside; the file on disk has the name the user typed.
TEST(FileSystem, NonAsciiNames) {
  Scratch dir;
  const std::string path = dir / kUmlautName;
  ASSERT_TRUE(WriteWhole(path, {"Begin Map\n"}, true));
  // Looks the name up through std::filesystem, as a wrong encoding used for both writing and
  // reading would go unnoticed by `files` alone.
  EXPECT_TRUE(fs::exists(dir.Native(kUmlautName)));
  EXPECT_TRUE(files.IsRegularFile(path));
  FileContent content = files.ReadFile(path);
  ASSERT_EQ(content.status, FileContent::Status::kRead) << content.reason;
  EXPECT_EQ(content.text.view(), "Begin Map\n");
}

TEST(CheckDirectory, ReasonsInTheWordsOfTheSystem) {
  Scratch dir;
  dir.Write("file.t3d", "x");
  fs::create_directory(dir.Native("maps"));
  EXPECT_EQ(files.CheckDirectory(dir / "maps"), "");
  EXPECT_EQ(files.CheckDirectory(dir / "missing"), kNoSuchFolder);
  EXPECT_EQ(files.CheckDirectory(dir / "missing/deeper"), kNoSuchFolder);
  EXPECT_EQ(files.CheckDirectory(dir / "file.t3d"), kNotAFolder);
}

// Identity follows the file, not the spelling of its path.
TEST(Identify, SameFileHoweverSpelled) {
  Scratch dir;
  fs::create_directory(dir.Native("maps"));
  dir.Write("maps/e1.t3d", "x");
  dir.Write("maps/e2.t3d", "x");
  const std::optional<FileIdentity> e1 = files.Identify(dir / "maps/e1.t3d");
  // Two empty optionals compare equal, so without this check the comparisons below could pass with
  // no identity at all.
  ASSERT_TRUE(e1.has_value());
  EXPECT_EQ(files.Identify(dir / "maps/./e1.t3d"), e1);
  EXPECT_EQ(files.Identify(dir / "maps/../maps/e1.t3d"), e1);
  // The two files have the same content, which must not make them the same file.
  EXPECT_NE(files.Identify(dir / "maps/e2.t3d"), e1);
  EXPECT_NE(files.Identify(dir / "maps"), e1);
  EXPECT_TRUE(files.Identify(dir / "maps").has_value());
  EXPECT_EQ(files.Identify(dir / "maps/missing.t3d"), std::nullopt);
}

}  // namespace
}  // namespace t3d
