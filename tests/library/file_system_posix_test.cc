// The POSIX implementation of the file system interface: FIFOs, symbolic
// links, modes and owners, and the named temporary file used where
// O_TMPFILE is missing.

#include "library/file_system_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "library/fake_file_system.h"
#include "scratch_dir.h"

namespace t3d {
namespace {

using testing::ScratchDir;
using testing::WriteLinesAtomically;

// A pipe gives no size in advance: the text grows as it comes, and must
// keep every byte across each growth.
TEST(ReadStandardInput, KeepsEveryByteOfAPipeThatOutgrowsItsRoom) {
  std::string bytes;
  for (int k = 0; bytes.size() < (size_t{3} << 20); ++k) bytes += "Line " + std::to_string(k) + "\n";
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const int saved_input = ::dup(STDIN_FILENO);
  ASSERT_GE(saved_input, 0);
  ASSERT_EQ(::dup2(pipe_ends[0], STDIN_FILENO), STDIN_FILENO);
  ::close(pipe_ends[0]);
  std::thread writer([&] {
    size_t written = 0;
    while (written < bytes.size()) {
      const ssize_t got = ::write(pipe_ends[1], bytes.data() + written, bytes.size() - written);
      if (got <= 0) break;
      written += static_cast<size_t>(got);
    }
    ::close(pipe_ends[1]);
  });
  FileContent content = PosixFileSystem().ReadStandardInput();
  writer.join();
  ::dup2(saved_input, STDIN_FILENO);
  ::close(saved_input);
  ASSERT_EQ(content.status, FileContent::Status::kRead) << content.reason;
  ASSERT_EQ(content.text.size(), bytes.size());
  EXPECT_TRUE(content.text.view() == bytes);
}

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
    FileContent content = PosixFileSystem().ReadFile(dir / c.name);
    EXPECT_EQ(content.status, c.want) << c.name;
    if (c.want == FileContent::Status::kRead) {
      EXPECT_EQ(content.text.view(), "Begin Map\r\nEnd Map\r\n") << c.name;
    }
  }
  ::alarm(0);
}

// Read in halves, as every file is once the size is lowered to nothing,
// a file keeps every byte whatever its size, even or odd, empty or not.
TEST(ReadWholeFile, ReadInHalvesKeepsEveryByte) {
  ScratchDir dir;
  PosixFileSystem in_halves(true, "/proc/self/fd", PosixFileSystem::kFlushStretch, 0);
  for (size_t size : {0, 1, 2, 3, 4096, 65537}) {
    std::string bytes;
    for (size_t k = 0; k < size; ++k) bytes.push_back(static_cast<char>('a' + k % 23));
    dir.Write("map.t3d", bytes);
    const size_t before = ThreadsStarted();
    FileContent content = in_halves.ReadFile(dir / "map.t3d");
    EXPECT_GT(ThreadsStarted(), before) << size;
    ASSERT_EQ(content.status, FileContent::Status::kRead) << content.reason;
    EXPECT_TRUE(content.text.view() == bytes) << size;
  }
}

// Runs `test` once with the unnamed temporary file and once with the named
// one that file systems without O_TMPFILE get.
template <typename Test>
void WithBothTemporaryFiles(Test test) {
  PosixFileSystem unnamed(true), named(false);
  test(unnamed, "unnamed");
  test(named, "named");
}

TEST(AtomicFile, NewOutputGetsTheUmaskMode) {
  ScratchDir dir;
  LineBuffer lines;
  lines.Assign("a\n\nb");
  mode_t old = ::umask(027);
  std::string failure = WriteLinesAtomically(SystemFileSystem(), dir / "out.t3d", lines);
  ::umask(old);
  ASSERT_EQ(failure, "");
  EXPECT_EQ(dir.Read("out.t3d"), "a\n\nb\n");
  struct stat info;
  ASSERT_EQ(::stat((dir / "out.t3d").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.t3d"});
}

// A named temporary file is there for others to open while it is written.
// Replacing a private output (0600, say), it must be private from its
// creation, whatever the umask, and take the old output's bits only when
// complete; a new output's file is made with the mode it will keep.
TEST(AtomicFile, APrivateOutputsTemporaryFileIsPrivateFromTheStart) {
  struct Case {
    const char* name;
    mode_t old_mode;  // 0: no old output
    mode_t while_written, written;
  } cases[] = {
      {"private old output", 0600, 0600, 0600},
      {"readable old output", 0644, 0600, 0644},
      {"new output", 0, 0666, 0666},
  };
  struct RestoredUmask {
    mode_t old;
    ~RestoredUmask() { ::umask(old); }
  } restored{::umask(0)};
  for (const Case& c : cases) {
    ScratchDir dir;
    if (c.old_mode != 0) {
      dir.Write("out.t3d", "old\n");
      ASSERT_EQ(::chmod((dir / "out.t3d").c_str(), c.old_mode), 0);
    }
    PosixFileSystem named(false);
    std::string reason;
    auto file = named.CreateTemporaryFile(dir / "out.t3d", reason);
    ASSERT_NE(file, nullptr) << reason;
    const std::vector<std::string> entries = dir.Entries();
    ASSERT_FALSE(entries.empty());
    struct stat info;
    ASSERT_EQ(::stat((dir / entries[0]).c_str(), &info), 0) << entries[0];
    EXPECT_EQ(info.st_mode & 0777, c.while_written) << c.name << ": 0" << std::oct << (info.st_mode & 0777);
    ASSERT_TRUE(file->Sync() && file->Replace()) << file->reason();
    ASSERT_EQ(::stat((dir / "out.t3d").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, c.written) << c.name;
  }
}

TEST(AtomicFile, FailedRenameLeavesNoTemporaryFile) {
  WithBothTemporaryFiles([](FileSystem& files, const char* kind) {
    // The directory takes new files, but the rename fails: the output path
    // is a directory that is not empty.
    ScratchDir dir;
    ASSERT_EQ(::mkdir((dir / "out.t3d").c_str(), 0755), 0);
    dir.Write("out.t3d/keep", "x");
    LineBuffer lines;
    lines.Assign(std::string(100000, 'a'));
    EXPECT_NE(WriteLinesAtomically(files, dir / "out.t3d", lines), "") << kind;
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"out.t3d", "out.t3d/keep"})) << kind;
  });
}

TEST(AtomicFile, UnreplacedFileIsRemoved) {
  WithBothTemporaryFiles([](FileSystem& files, const char* kind) {
    ScratchDir dir;
    dir.Write("out.t3d", "old\n");
    std::string reason;
    auto file = files.CreateTemporaryFile(dir / "out.t3d", reason);
    ASSERT_NE(file, nullptr) << reason;
    std::string_view piece = "new\n";
    ASSERT_EQ(file->WriteSome({&piece, 1}), 4u);
    ASSERT_TRUE(file->Sync());
    file.reset();
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.t3d"}) << kind;
    EXPECT_EQ(dir.Read("out.t3d"), "old\n") << kind;
  });
}

TEST(AtomicFile, ReplacedOutputKeepsItsModeOwnerAndGroup) {
  WithBothTemporaryFiles([](FileSystem& files, const char* kind) {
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
    EXPECT_EQ(WriteLinesAtomically(files, path, lines), "") << kind;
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
  WithBothTemporaryFiles([&](FileSystem& files, const char* kind) {
    LineBuffer lines;
    lines.Assign("deep");
    const std::string output = deep + "/e1-Unreal.t3d";  // 4,092 bytes
    EXPECT_EQ(WriteLinesAtomically(files, output, lines), "") << kind;
    EXPECT_EQ(files.ReadFile(output).text.view(), "deep\n") << kind;
    ASSERT_EQ(::unlinkat(parent, "e1-Unreal.t3d", 0), 0) << kind;
  });
  ::close(parent);
}

// A child process that writes "new\n" for `output` through a named
// temporary file, stops once `replaced` says it is done (or before the
// rename), tells the test through a pipe, and waits for a signal. Before
// that it gives `signal_number` its default action, or ignores it with
// `ignored`, as nohup or `trap '' HUP` would, then arms the cleanup.
pid_t StartStoppedWriter(const std::string& output, int signal_number, bool ignored, bool replaced) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    const rlimit no_core = {0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);  // SIGQUIT would dump one
    ::signal(signal_number, ignored ? SIG_IGN : SIG_DFL);
    RemoveTemporaryFilesWhenInterrupted();
    PosixFileSystem named(false);
    std::string reason;
    auto file = named.CreateTemporaryFile(output, reason);
    std::string_view piece = "new\n";
    if (!file || file->WriteSome({&piece, 1}) != 4u) ::_exit(2);
    if (replaced && !(file->Sync() && file->Replace())) ::_exit(3);
    if (::write(ready[1], "r", 1) != 1) ::_exit(4);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char byte = 0;
  const bool stopped = child > 0 && ::read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);
  return stopped ? child : -1;
}

// The signal that ended `child`, or 0.
int EndingSignal(pid_t child) {
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// Where the file system has no unnamed temporary files, the output is
// written under a temporary name; a signal that ends the process while it
// is written removes it, and one after it replaced the output leaves the
// new output. The child stops at each moment and tells the test, which
// sends the signal then: no race, whatever the machine's load.
TEST(AtomicFile, SignalsRemoveANamedTemporaryFile) {
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM}) {
    for (bool replaced : {false, true}) {
      ScratchDir dir;
      dir.Write("out.t3d", "old\n");
      const pid_t child = StartStoppedWriter(dir / "out.t3d", signal_number, false, replaced);
      ASSERT_GT(child, 0);
      const std::string when =
          std::string(replaced ? "after" : "before") + " the rename, signal " + std::to_string(signal_number);
      EXPECT_EQ(dir.Entries().size(), replaced ? 1u : 2u) << when;
      ::kill(child, signal_number);
      EXPECT_EQ(EndingSignal(child), signal_number) << when;
      EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.t3d"}) << when;
      EXPECT_EQ(dir.Read("out.t3d"), replaced ? "new\n" : "old\n") << when;
    }
  }
}

// A signal the caller ignores stays ignored: it does not end the run. The
// SIGTERM sent after it does; had SIGHUP ended the child, which the system
// delivers first, the child would have ended with SIGHUP.
TEST(AtomicFile, AnIgnoredSignalStaysIgnored) {
  ScratchDir dir;
  const pid_t child = StartStoppedWriter(dir / "out.t3d", SIGHUP, true, false);
  ASSERT_GT(child, 0);
  ::kill(child, SIGHUP);
  ::kill(child, SIGTERM);
  EXPECT_EQ(EndingSignal(child), SIGTERM);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{});
}

// A temporary file named from the start, ".t3dconv-XXXXXXXXXX.partial".
bool IsPartialName(const std::string& name) {
  return name.size() == 27 && name.starts_with(".t3dconv-") && name.ends_with(".partial");
}

// A named temporary file says it is partial until it has replaced the
// output. SIGKILL leaves it; the next output written into that folder
// removes it, but not while its writer lives, whoever else writes there.
TEST(AtomicFile, APartialFileLeftBySigkillGoesWithTheNextOutput) {
  ScratchDir dir;
  dir.Write("out.t3d", "old\n");
  const pid_t child = StartStoppedWriter(dir / "out.t3d", SIGTERM, false, false);
  ASSERT_GT(child, 0);
  std::vector<std::string> entries = dir.Entries();
  ASSERT_EQ(entries.size(), 2u);
  const std::string partial = entries[0];
  EXPECT_TRUE(IsPartialName(partial)) << partial;
  EXPECT_EQ(dir.Read(partial), "new\n");
  LineBuffer lines;
  lines.Assign("other");
  PosixFileSystem alongside(false);
  ASSERT_EQ(WriteLinesAtomically(alongside, dir / "other.t3d", lines), "");
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{partial, "other.t3d", "out.t3d"}))
      << "while it is written";

  ::kill(child, SIGKILL);
  ASSERT_EQ(EndingSignal(child), SIGKILL);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{partial, "other.t3d", "out.t3d"})) << "after SIGKILL";
  WithBothTemporaryFiles([&](FileSystem& next_run, const char* kind) {
    lines.Assign("newer");
    ASSERT_EQ(WriteLinesAtomically(next_run, dir / "out.t3d", lines), "") << kind;
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"other.t3d", "out.t3d"})) << kind;
    EXPECT_EQ(dir.Read("out.t3d"), "newer\n") << kind;
    dir.Write(partial, "left by the run before\n");
  });
}

// What the sweep of leftovers must leave alone: names it does not give,
// and, under its names, anything but a regular file of the user's own (a
// link, whose target may be anybody's, above all).
TEST(AtomicFile, OnlyThisUsersLeftoverPartialFilesAreRemoved) {
  ScratchDir dir;
  dir.Write("target", "target\n");
  ASSERT_EQ(::symlink("target", (dir / ".t3dconv-link000000.partial").c_str()), 0);
  ASSERT_EQ(::mkdir((dir / ".t3dconv-folder0000.partial").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo((dir / ".t3dconv-fifo000000.partial").c_str(), 0644), 0);
  std::vector<std::string> kept = {".t3dconv-fifo000000.partial", ".t3dconv-folder0000.partial",
                                   ".t3dconv-link000000.partial"};
  for (const char* name : {".t3dconv-complete00", ".t3dconv-UPPER00000.partial", ".t3dconv-short.partial",
                           "x.t3dconv-prefixed00.partial", ".t3dconv-suffixed00.partial~"}) {
    dir.Write(name, "not ours\n");
    kept.push_back(name);
  }
  if (::geteuid() == 0) {
    dir.Write(".t3dconv-theirs0000.partial", "another user's\n");
    ASSERT_EQ(::chown((dir / ".t3dconv-theirs0000.partial").c_str(), 1234, 1234), 0);
    kept.push_back(".t3dconv-theirs0000.partial");
  }
  dir.Write(".t3dconv-leftover00.partial", "ours\n");
  LineBuffer lines;
  lines.Assign("new");
  PosixFileSystem next_run;
  ASSERT_EQ(WriteLinesAtomically(next_run, dir / "out.t3d", lines), "");
  kept.insert(kept.end(), {"out.t3d", "target"});
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(dir.Entries(), kept);
  EXPECT_EQ(dir.Read("target"), "target\n");
}

// Without the folder of the process's descriptors (/proc in a chroot or a
// minimal container), an unnamed temporary file could not be named before
// the rename: every output is written under a name from the start.
TEST(AtomicFile, WithoutProcTheTemporaryFileIsNamedFromTheStart) {
  ScratchDir dir;
  dir.Write("out.t3d", "old\n");
  PosixFileSystem no_proc(true, dir / "no-proc/self/fd");
  LineBuffer lines;
  lines.Assign("new");
  EXPECT_EQ(WriteLinesAtomically(no_proc, dir / "out.t3d", lines), "");
  EXPECT_EQ(dir.Read("out.t3d"), "new\n");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.t3d"});
}

}  // namespace
}  // namespace t3d
