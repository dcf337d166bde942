// End-to-end: the binary against folders and maps made by somebody who
// wants more than a converted map: rights through the output's mode, and
// terminal control sequences through its messages.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "driver/run_binary.h"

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
  if (!testing::kEmulator.empty()) GTEST_SKIP() << "Windows files have no set-user-ID bit";
  ScratchDir dir;
  Umask mask(022);
  dir.Write("program", "#!/bin/sh\n");
  ASSERT_EQ(::chmod((dir / "program").c_str(), 04755), 0);
  dir.Write("level.t3d", kMap);
  ASSERT_EQ(::symlink("program", (dir / "level-Unreal.t3d").c_str()), 0);

  auto result = testing::Run(T3DCONV_BINARY, {"-q", "level.t3d"}, dir.path());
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
  if (!testing::kEmulator.empty()) GTEST_SKIP() << "Windows files have no set-user-ID bit";
  ScratchDir dir;
  dir.Write("level.t3d", kMap);
  dir.Write("level-Unreal.t3d", "old\n");
  ASSERT_EQ(::chmod((dir / "level-Unreal.t3d").c_str(), 06755), 0);

  auto result = testing::Run(T3DCONV_BINARY, {"-q", "level.t3d"}, dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(LinkStatus(dir / "level-Unreal.t3d").st_mode & 07777, 0755u);
  EXPECT_EQ(dir.Read("level-Unreal.t3d"), kConverted);
}

// Two ordinary users in a shared folder without the sticky bit: A leaves an
// old output of mode 04755, V converts A's map. The new file is V's and
// must not be set-user-ID, or A could run V's rights.
TEST(HostileFolder, AnotherUsersSetUserIdOutputGivesNoRights) {
  if (!testing::kEmulator.empty()) GTEST_SKIP() << "Windows files have no set-user-ID bit";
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
      {"--reuid=" + v, "--regid=" + v, "--clear-groups", T3DCONV_BINARY, "-q", "level.t3d"}, dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  struct stat output = LinkStatus(dir / "level-Unreal.t3d");
  EXPECT_EQ(output.st_uid, kConverterV);
  EXPECT_EQ(output.st_mode & 07777, 0755u);
  EXPECT_EQ(dir.Read("level-Unreal.t3d"), kConverted);
}

}  // namespace
}  // namespace t3d
