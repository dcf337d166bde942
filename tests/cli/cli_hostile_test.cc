// End-to-end: the binary against folders and maps made by somebody who
// wants more than a converted map: rights through the output's mode, and
// terminal control sequences through what it prints.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/run_binary.h"

namespace t3d {
namespace {

using testing::ScratchDir;

const std::string kMap = "Begin Map\nBegin Actor Class=RainCyd Name=RainCyd0\nEnd Actor\nEnd Map\n";
const std::string kConverted = "Begin Map\nBegin Actor Class=RainEmitter Name=RainCyd0\nEnd Actor\nEnd Map\n";

struct stat LinkStatus(const std::string& path) {
  struct stat info = {};
  ::lstat(path.c_str(), &info);
  return info;
}

// Sets the umask for the life of the object, so that the mode of a new
// output is known.
class Umask {
 public:
  explicit Umask(mode_t mask) : old_(::umask(mask)) {}
  ~Umask() { ::umask(old_); }

 private:
  mode_t old_;
};

// The user made the output's name a link to a set-user-ID program; whoever
// converts (root, in CI) must neither run the user's bytes under the
// program's mode nor touch the program.
TEST(HostileFolder, LinkToASetUserIdProgramLendsNothing) {
  if (testing::BinaryIsForWindows()) GTEST_SKIP() << "Windows files have no set-user-ID bit";
  ScratchDir dir;
  Umask mask(022);
  dir.Write("program", "#!/bin/sh\n");
  ASSERT_EQ(::chmod((dir / "program").c_str(), 04755), 0);
  dir.Write("level.t3d", kMap);
  ASSERT_EQ(::symlink("program", (dir / "level-Unreal.t3d").c_str()), 0);

  auto result = testing::Run(testing::Binary(), {"-q", "level.t3d"}, dir.path());
  EXPECT_EQ(result.status, 0) << result.err;

  struct stat output = LinkStatus(dir / "level-Unreal.t3d");
  EXPECT_TRUE(S_ISREG(output.st_mode)) << "the link is replaced by a file";
  EXPECT_EQ(output.st_mode & 07777, 0644u);
  EXPECT_EQ(output.st_uid, ::geteuid());
  EXPECT_EQ(dir.Read("level-Unreal.t3d"), kConverted);
  EXPECT_EQ(LinkStatus(dir / "program").st_mode & 07777, 04755u);
  EXPECT_EQ(dir.Read("program"), "#!/bin/sh\n");
}

// An old output of mode 04755 keeps only its permission bits, whoever
// rewrites it.
TEST(HostileFolder, OldSetUserIdOutputKeepsOnlyItsPermissionBits) {
  if (testing::BinaryIsForWindows()) GTEST_SKIP() << "Windows files have no set-user-ID bit";
  ScratchDir dir;
  dir.Write("level.t3d", kMap);
  dir.Write("level-Unreal.t3d", "old\n");
  ASSERT_EQ(::chmod((dir / "level-Unreal.t3d").c_str(), 06755), 0);

  auto result = testing::Run(testing::Binary(), {"-q", "level.t3d"}, dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(LinkStatus(dir / "level-Unreal.t3d").st_mode & 07777, 0755u);
  EXPECT_EQ(dir.Read("level-Unreal.t3d"), kConverted);
}

// Two ordinary users in a shared folder without the sticky bit: A leaves an
// old output of mode 04755, V converts A's map. The new file is V's and
// must not be set-user-ID, or A could run V's rights.
TEST(HostileFolder, AnotherUsersSetUserIdOutputGivesNoRights) {
  if (testing::BinaryIsForWindows()) GTEST_SKIP() << "Windows files have no set-user-ID bit";
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as two users";
  if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs setpriv";
  constexpr uid_t kOwnerA = 61001, kConverterV = 61002;
  ScratchDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  dir.Write("level.t3d", kMap);
  dir.Write("level-Unreal.t3d", "old\n");
  for (const char* name : {"level.t3d", "level-Unreal.t3d"}) {
    ASSERT_EQ(::chown((dir / name).c_str(), kOwnerA, kOwnerA), 0);
  }
  ASSERT_EQ(::chmod((dir / "level-Unreal.t3d").c_str(), 04755), 0);

  const std::string v = std::to_string(kConverterV);
  auto result = testing::Run(
      "/usr/bin/setpriv",
      {"--reuid=" + v, "--regid=" + v, "--clear-groups", testing::Binary(), "-q", "level.t3d"}, dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  struct stat output = LinkStatus(dir / "level-Unreal.t3d");
  EXPECT_EQ(output.st_uid, kConverterV);
  EXPECT_EQ(output.st_mode & 07777, 0755u);
  EXPECT_EQ(dir.Read("level-Unreal.t3d"), kConverted);
}

// Past the file-size limit (ulimit -f), a write fails: the map in hand
// fails with one error line, the run goes on with -k, and no temporary
// file stays, rather than the run being ended by SIGXFSZ.
TEST(HostileLimits, FileSizeLimitFailsOneMap) {
  if (testing::BinaryIsForWindows()) GTEST_SKIP() << "Windows has no file-size limit";
  ScratchDir dir;
  std::string big;
  for (int i = 0; i < 2000; ++i) big += "Begin Polygon Flags=8208 Texture=Wall" + std::to_string(i) + "\n";
  dir.Write("big.t3d", big);
  dir.Write("small.t3d", kMap);
  // A limit of a few hundred bytes (blocks of 512 or 1024 bytes, as the
  // shell counts them), which small.t3d's output fits in.
  auto result = testing::Run(
      "/bin/sh",
      {"-c", "ulimit -f 1 && exec \"$0\" \"$@\"", testing::Binary(), "-q", "-k", "big.t3d", "small.t3d"},
      dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Error: big.t3d: cannot write big-Unreal.t3d: File too large\n");
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"big.t3d", "small-Unreal.t3d", "small.t3d"}));
  EXPECT_EQ(dir.Read("small-Unreal.t3d"), kConverted);
}

// A file too large for memory (ulimit -v; a sparse gigabyte) fails with
// one line and the status of its kind: a map with 1, as a failed map, a
// renames file with 2, as every error in what the run was asked, rather
// than the run being ended by an uncaught exception. (AddressSanitizer
// reserves more address space than the limit allows.)
TEST(HostileLimits, FileTooLargeForMemoryFailsWithOneLine) {
  if (testing::BinaryIsForWindows()) GTEST_SKIP() << "Windows has no address-space limit";
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer does not run under an address-space limit";
#endif
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {"Map", {"-q", "huge"}, 1, "Error: huge: out of memory\n"},
      {"RenamesFile", {"-q", "--rename-file", "huge", "level.t3d"}, 2, "t3dconv: huge: out of memory\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.Write("level.t3d", kMap);
    dir.Write("huge", "");
    ASSERT_EQ(::truncate((dir / "huge").c_str(), off_t{1} << 30), 0);
    std::vector<std::string> args = {"-c", "ulimit -v 400000 && exec \"$0\" \"$@\"", testing::Binary()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto result = testing::Run("/bin/sh", args, dir.path());
    EXPECT_EQ(result.status, c.status) << c.name;
    EXPECT_EQ(result.err, c.err) << c.name;
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"huge", "level.t3d"})) << c.name;
  }
}

// Whether `text` holds a character a terminal would obey: a C0 control
// other than the line feeds that end lines, DEL, or a C1 control.
bool HoldsControlCharacters(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\n') || c == 0x7F) return true;
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) return true;
  }
  return false;
}

struct HostileTextCase {
  const char* name;
  std::string file_name;  // of the map, or of the renames file with --rename-file
  std::string content;
  std::vector<std::string> args;  // the file's name is appended
  std::string shown;              // what standard output and error together must hold
  // The path is one Windows does not take as it is (it holds a byte that
  // is not UTF-8, or a control character): there only the escaping of
  // what is shown is checked.
  bool posix_path = false;
};

// A map or a renames file smuggles control sequences into a class name, a
// path or a quoted value: what the program prints shows them, escaped.
TEST(HostileText, ControlCharactersArePrintedEscaped) {
  const std::string kTitleAndClear = "\x1b]0;owned\x07\x1b[2J";
  const HostileTextCase cases[] = {
      {"class name in the text summary",
       "m.t3d",
       "Begin Actor Class=X" + kTitleAndClear + " Name=A\nEnd Actor\n",
       {"-s"},
       "unchanged classes: 1 X\\x1b]0;owned\\x07\\x1b[2J\n"},
      {"class name in JSON",
       "m.t3d",
       "Begin Actor Class=X\x7f\xc2\x9b Name=A\nEnd Actor\n",
       {"--summary=json"},
       "{\"class\": \"X\\u007f\\u009b\""},
      {"path in messages",
       "e" + kTitleAndClear + ".t3d",
       "Begin Map\n",
       {},
       "Info: Processing file e\\x1b]0;owned\\x07\\x1b[2J.t3d\n"},
      {"invalid byte in a path",
       "caf\xe9\x9b.t3d",
       "Begin Map\n",
       {},
       "Info: Processing file caf\\xe9\\x9b.t3d\n",
       true},
      {"path quoted in an error",
       "m.t3d",
       "Begin Map\n",
       {"-o", "out\t" + kTitleAndClear},
       "output directory 'out\\t\\x1b]0;owned\\x07\\x1b[2J': No such file or directory\n",
       true},
      {"renames file error",
       "r.txt",
       std::string("Mo\rd\x1b[2J\0x=Y\n", 13),
       {"--rename-file"},
       "'Mo\\rd\\x1b[2J\\x00x' is not a class name"},
  };
  for (const HostileTextCase& c : cases) {
    ScratchDir dir;
    dir.Write(c.file_name, c.content);
    std::vector<std::string> args = c.args;
    args.push_back(c.file_name);
    if (!c.args.empty() && c.args.back() == "--rename-file") args.push_back("-");
    auto result = testing::Run(testing::Binary(), args, dir.path(), {std::string("Begin Map\n")});
    const std::string shown = result.out + result.err;
    EXPECT_FALSE(HoldsControlCharacters(shown)) << c.name << ": " << shown;
    if (c.posix_path && testing::BinaryIsForWindows()) continue;
    EXPECT_NE(shown.find(c.shown), std::string::npos) << c.name << ": " << shown;
  }
}

}  // namespace
}  // namespace t3d
