// End-to-end: the binary interrupted while it writes, and what it leaves.
// A signal its caller ignores stays ignored; the output reaches the disk
// before it takes the old one's place; and without /proc (a chroot, a
// container), where the temporary file has a name from the start, SIGKILL
// leaves no partial map under a name that looks complete, and the next run
// removes what it leaves.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/run_binary.h"

namespace t3d {
namespace {

using testing::ScratchDir;

struct StartOptions {
  // A mount namespace of the child's own, with an empty tmpfs on /proc
  // (needs root).
  bool empty_proc = false;
  std::vector<int> ignored;  // signals the child starts with ignored
  int input = -1;            // standard input; -1: /dev/null
};

// A child started, or why it could not be ("unshare: Operation not
// permitted").
struct Started {
  pid_t pid = -1;
  std::string failure;
};

// The step at which a child failed, told to the parent through a pipe
// that closes unread when the exec succeeds.
enum ChildStep { kUnshare, kPrivateMounts, kEmptyProc, kChangeDirectory, kExec };
constexpr const char* kStepNames[] = {"unshare", "mount --make-rprivate / (or /proc)",
                                      "mount -t tmpfs none /proc", "chdir", "exec"};
struct ChildFailure {
  ChildStep step;
  int error;
};

[[noreturn]] void ChildFailed(int report, ChildStep step) {
  const ChildFailure failure = {step, errno};
  [[maybe_unused]] ssize_t told = ::write(report, &failure, sizeof failure);
  ::_exit(127);
}

// In the forked child: readies the process as `options` asks and runs
// `argv` in `dir`, its output dropped. Only calls that are safe between
// fork and exec.
[[noreturn]] void RunChild(char* const* argv, const char* dir, const StartOptions& options, int report) {
  for (int signal_number : options.ignored) ::signal(signal_number, SIG_IGN);
  const int input = options.input >= 0 ? options.input : ::open("/dev/null", O_RDONLY);
  const int null_output = ::open("/dev/null", O_WRONLY);
  ::dup2(input, 0);
  ::dup2(null_output, 1);
  ::dup2(null_output, 2);
  if (options.empty_proc) {
    if (::unshare(CLONE_NEWNS) != 0) ChildFailed(report, kUnshare);
    // Private, so that the tmpfs stays in this namespace: every mount, or,
    // in a chroot, whose root is no mount point, the /proc mounted there.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 &&
        ::mount(nullptr, "/proc", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      ChildFailed(report, kPrivateMounts);
    }
    if (::mount("none", "/proc", "tmpfs", 0, nullptr) != 0) ChildFailed(report, kEmptyProc);
  }
  if (::chdir(dir) != 0) ChildFailed(report, kChangeDirectory);
  ::execv(argv[0], argv);
  ChildFailed(report, kExec);
}

// Starts `argv` (argv[0] an absolute path) in `dir`.
Started Start(const std::vector<std::string>& args, const std::string& dir,
              const StartOptions& options = {}) {
  std::vector<std::string> strings = args;
  std::vector<char*> argv;
  for (std::string& arg : strings) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return {-1, "pipe failed"};
  Started started;
  started.pid = ::fork();
  if (started.pid == 0) RunChild(argv.data(), dir.c_str(), options, report[1]);
  ::close(report[1]);
  ChildFailure failure;
  if (started.pid > 0 && ::read(report[0], &failure, sizeof failure) == sizeof failure) {
    started.failure = std::string(kStepNames[failure.step]) + ": " + std::strerror(failure.error);
    ::waitpid(started.pid, nullptr, 0);
    started.pid = -1;
  }
  ::close(report[0]);
  return started;
}

// The exit status of `pid`, or 128 plus the signal that ended it.
int ExitStatus(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The temporary file of a run: ".t3dconv-" and ten letters or digits, with
// ".partial" where it is named from the start.
bool IsTemporaryName(const std::string& name) { return name.starts_with(".t3dconv-"); }
bool IsPartialName(const std::string& name) {
  return name.size() == 27 && IsTemporaryName(name) && name.ends_with(".partial");
}

// The signals in a mask of /proc/PID/status ("SigIgn:\t0000000000000001").
uint64_t SignalMask(const std::string& status, const std::string& field) {
  const size_t at = status.find("\n" + field + ":\t");
  return at == std::string::npos ? 0 : std::stoull(status.substr(at + field.size() + 3, 16), nullptr, 16);
}

bool InMask(uint64_t mask, int signal_number) { return (mask >> (signal_number - 1)) & 1; }

// Whether `pid` waits in a read of its standard input: /proc/PID/syscall
// starts with the number of read and descriptor 0.
bool ReadsStandardInput(pid_t pid) {
  return ReadWhole("/proc/" + std::to_string(pid) + "/syscall")
      .starts_with(std::to_string(SYS_read) + " 0x0 ");
}

// nohup ignores SIGHUP; a shell ignores SIGINT and SIGQUIT in a job it
// starts in the background. The program must keep them ignored, while it
// catches the signals it may (to remove its temporary file first). It is
// asked while it waits for its standard input, long after it readied
// itself, so the answer is the same on every run.
TEST(Interrupted, SignalsTheCallerIgnoresStayIgnored) {
  if (testing::BinaryIsForWindows()) GTEST_SKIP() << "Windows has no such signals";
  if (::access("/proc/self/syscall", R_OK) != 0) GTEST_SKIP() << "needs /proc/PID/syscall";
  ScratchDir dir;
  int input[2];
  ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
  StartOptions options;
  options.ignored = {SIGHUP, SIGINT, SIGQUIT};
  options.input = input[0];
  const Started child = Start({testing::Binary(), "-q", "-"}, dir.path(), options);
  ::close(input[0]);
  ASSERT_EQ(child.failure, "");
  for (int wait = 0; wait < 60000 && !ReadsStandardInput(child.pid); ++wait) ::usleep(1000);
  const bool waited = ReadsStandardInput(child.pid);
  const std::string status = ReadWhole("/proc/" + std::to_string(child.pid) + "/status");
  ::close(input[1]);
  EXPECT_EQ(ExitStatus(child.pid), 0);
  ASSERT_TRUE(waited) << "the program never read its standard input";
  const uint64_t ignored = SignalMask(status, "SigIgn"), caught = SignalMask(status, "SigCgt");
  for (int signal_number : {SIGHUP, SIGINT, SIGQUIT}) {
    EXPECT_TRUE(InMask(ignored, signal_number))
        << strsignal(signal_number) << " no longer ignored: SigIgn " << std::hex << ignored;
  }
  EXPECT_TRUE(InMask(caught, SIGTERM))
      << "SIGTERM not caught, the test asked too early: SigCgt " << std::hex << caught;
}

// Whether a run in a mount namespace of its own with an empty /proc can be
// had here; otherwise why not.
std::string WhyNoEmptyProc() {
  if (testing::BinaryIsForWindows()) return "runs a Linux binary without /proc";
#if defined(__SANITIZE_ADDRESS__)
  return "AddressSanitizer reads its options and looks for leaks through /proc";
#endif
  if (::geteuid() != 0) return "needs root, to mount an empty /proc in a mount namespace of its own";
  return "";
}

// The lines of strace's log at `path`.
std::vector<std::string> TraceLines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream text(ReadWhole(path));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

// The index of the first line from `from` on that holds every one of
// `parts`, or the number of lines.
size_t FindLine(const std::vector<std::string>& lines, size_t from,
                std::initializer_list<std::string> parts) {
  for (size_t k = from; k < lines.size(); ++k) {
    bool all = true;
    for (const std::string& part : parts) all = all && lines[k].find(part) != std::string::npos;
    if (all) return k;
  }
  return lines.size();
}

// The output reaches the disk before it takes the old one's place, so that
// a power loss leaves the old map or the new one, never an empty file: the
// system calls of a run show the temporary file's descriptor synced before
// it is closed, named (linkat) or renamed over the output. Both kinds of
// temporary file: unnamed until complete, and, without /proc, named from
// the start.
TEST(Interrupted, TheOutputIsSyncedBeforeItReplacesTheOldOne) {
  if (testing::BinaryIsForWindows()) GTEST_SKIP() << "traces Linux system calls";
  if (::access("/usr/bin/strace", X_OK) != 0)
    GTEST_SKIP() << "needs strace (scripts/install-deps installs it)";
  std::string checked;
  for (bool empty_proc : {false, true}) {
    const char* kind = empty_proc ? "without /proc" : "with /proc";
    if (empty_proc && !WhyNoEmptyProc().empty()) continue;
    checked += checked.empty() ? kind : std::string(", ") + kind;
    ScratchDir dir;
    dir.Write("level.t3d", "Begin Map\nEnd Map\n");
    dir.Write("level-Unreal.t3d", "old\n");
    // LeakSanitizer cannot run under strace, which holds the process with
    // ptrace as the sanitizer would.
    StartOptions options;
    options.empty_proc = empty_proc;
    const Started child =
        Start({"/usr/bin/strace", "-f", "-o", dir / "trace", "-E", "ASAN_OPTIONS=detect_leaks=0", "-e",
               "trace=openat,close,fsync,fdatasync,rename,renameat,renameat2,linkat", testing::Binary(), "-q",
               "level.t3d"},
              dir.path(), options);
    if (!child.failure.empty()) GTEST_SKIP() << kind << ": " << child.failure;
    ASSERT_EQ(ExitStatus(child.pid), 0) << kind;
    const std::vector<std::string> lines = TraceLines(dir / "trace");
    std::string trace;
    for (const std::string& line : lines) trace += line + "\n";
    const size_t opened = FindLine(lines, 0, {"openat(", empty_proc ? ".t3dconv-" : "O_TMPFILE"});
    ASSERT_LT(opened, lines.size()) << kind << ": no temporary file opened\n" << trace;
    const std::string fd = lines[opened].substr(lines[opened].rfind("= ") + 2);
    const size_t synced = FindLine(lines, opened, {"fsync(" + fd + ")"});
    const size_t closed = FindLine(lines, opened, {"close(" + fd + ")"});
    const size_t linked = FindLine(lines, opened, {"linkat("});
    const size_t renamed = FindLine(lines, opened, {"rename", "\"level-Unreal.t3d\""});
    ASSERT_LT(renamed, lines.size()) << kind << ": no rename over the output\n" << trace;
    EXPECT_LT(synced, std::min({closed, linked, renamed})) << kind << ": descriptor " << fd << "\n" << trace;
    EXPECT_EQ(dir.Read("level-Unreal.t3d"), "Begin Map\nEnd Map\n") << kind;
  }
  // Seen in the log of a run of scripts/check, as proof that the test ran.
  if (!HasFailure()) std::cout << "synced before the rename: " << checked << "\n";
}

// Whether `pid` has ended, waiting as `options` says (WNOHANG: not at all;
// WSTOPPED: until it ended or stopped). It is left to be reaped.
bool Ended(pid_t pid, int options) {
  siginfo_t info = {};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | options) == 0 &&
         info.si_pid == pid && info.si_code != CLD_STOPPED;
}

// Stops `pid` once a new temporary file (not among `before`) holds some
// bytes in `dir`, and returns its name if it then holds fewer than
// `complete_size`; "" if the run ended first or the file was already whole.
std::string StopWhileWriting(pid_t pid, const ScratchDir& dir, const std::vector<std::string>& before,
                             size_t complete_size) {
  for (int poll = 0; poll < 600000; ++poll) {
    if (Ended(pid, WNOHANG)) return "";
    for (const std::string& name : dir.Entries()) {
      struct stat info;
      if (!IsTemporaryName(name) || std::find(before.begin(), before.end(), name) != before.end() ||
          ::stat((dir / name).c_str(), &info) != 0 || info.st_size == 0) {
        continue;
      }
      ::kill(pid, SIGSTOP);
      Ended(pid, WSTOPPED);
      const bool partial = ::stat((dir / name).c_str(), &info) == 0 && size_t(info.st_size) < complete_size;
      return partial ? name : "";
    }
    ::usleep(100);
  }
  return "";
}

// Without /proc, the temporary file has its name from the start, and a
// SIGKILL gives the program no chance to remove it: what it leaves must be
// named as partial, never as a complete map, and the next run in the
// folder removes it. Each run is stopped once its temporary file holds
// part of the map, and then killed; a large map (written while it is
// converted) makes that moment easy to catch.
TEST(Interrupted, WithoutProcSigkillLeavesOnlyAPartialFileThatTheNextRunRemoves) {
  if (const std::string why = WhyNoEmptyProc(); !why.empty()) GTEST_SKIP() << why;
  ScratchDir dir;
  std::string map;
  for (int i = 0; map.size() < (size_t{40} << 20); ++i) {
    map += "Begin Polygon Flags=8208 Texture=Wall" + std::to_string(i) + "\r\n";
  }
  dir.Write("big.t3d", map);
  ASSERT_EQ(testing::Run(testing::Binary(), {"-q", "big.t3d"}, dir.path()).status, 0);
  const std::string complete = dir.Read("big-Unreal.t3d");
  StartOptions options;
  options.empty_proc = true;
  int killed_while_writing = 0, runs = 0;
  std::string left;
  for (; runs < 10 && killed_while_writing < 3; ++runs) {
    dir.Write("big-Unreal.t3d", "old output\n");
    const std::vector<std::string> before = dir.Entries();
    const Started child = Start({testing::Binary(), "-q", "big.t3d"}, dir.path(), options);
    if (!child.failure.empty()) GTEST_SKIP() << child.failure;
    const std::string stopped_in = StopWhileWriting(child.pid, dir, before, complete.size());
    ::kill(child.pid, SIGKILL);
    ExitStatus(child.pid);
    const std::string output = dir.Read("big-Unreal.t3d");
    EXPECT_TRUE(output == "old output\n" || output == complete) << "run " << runs << ": " << output.size();
    for (const std::string& name : dir.Entries()) {
      if (name == "big.t3d" || name == "big-Unreal.t3d") continue;
      EXPECT_TRUE(IsPartialName(name)) << "run " << runs << " left " << name << ", " << dir.Read(name).size()
                                       << " of " << complete.size() << " bytes";
    }
    if (stopped_in.empty()) continue;
    ++killed_while_writing;
    left = stopped_in + ", " + std::to_string(dir.Read(stopped_in).size()) + " of " +
           std::to_string(complete.size()) + " bytes";
  }
  EXPECT_GT(killed_while_writing, 0) << "no run of " << runs << " was caught writing";

  const Started next = Start({testing::Binary(), "-q", "big.t3d"}, dir.path(), options);
  ASSERT_EQ(next.failure, "");
  EXPECT_EQ(ExitStatus(next.pid), 0);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"big-Unreal.t3d", "big.t3d"}));
  EXPECT_TRUE(dir.Read("big-Unreal.t3d") == complete);
  // Seen in the log of a run of scripts/check, as proof that the test ran.
  if (!HasFailure())
    std::cout << "without /proc: " << killed_while_writing << " of " << runs
              << " runs killed while writing; the last left " << left << ", which the next run removed\n";
}

}  // namespace
}  // namespace t3d
