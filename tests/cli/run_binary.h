// Runs the real t3dconv binary in a scratch directory and captures what it
// prints and leaves behind, for end-to-end tests.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "scratch_dir.h"

extern char** environ;

namespace t3d::testing {

struct RunResult {
  int status = -1;  // exit status, or -1 when killed by a signal
  std::string out;
  std::string err;
};

inline std::string Slurp(int fd) {
  std::string text;
  char buffer[65536];
  ssize_t got;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  return text;
}

// What the binary's standard output is.
enum class Stdout {
  kCaptured,    // a file, read back into RunResult::out
  kClosedPipe,  // a pipe nobody reads: writing to it fails with EPIPE
  kClosed,      // no descriptor 1 at all
  kFull,        // a device with no room: writing to it fails with ENOSPC
  kPipe,        // a pipe, read into RunResult::out as a script reads a program
};

struct RunOptions {
  std::optional<std::string> input;  // sent through a pipe as standard input; none: /dev/null
  Stdout stdout_kind = Stdout::kCaptured;
  bool stderr_full = false;    // standard error a device with no room, like kFull
  int time_limit_seconds = 0;  // killed after so long (status 137); 0: no limit
};

// Writes all of `text` to `fd` and closes it; the reader may have gone.
inline void Feed(int fd, const std::string& text) {
  struct sigaction ignore = {};
  struct sigaction old = {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  for (size_t done = 0; done < text.size();) {
    ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    done += static_cast<size_t>(written);
  }
  ::close(fd);
  ::sigaction(SIGPIPE, &old, nullptr);
}

// The binary under test and the program that runs it are this build's
// t3dconv, run as it is, unless the environment names others:
//   T3DCONV_CLI_BINARY=build/windows/t3dconv.exe
//   T3DCONV_CLI_EMULATOR=build/windows/wine-run
// run the tests on the Windows build under Wine (which ctest readies and
// stops around them: tests/cli/emulator.cmake).
#ifndef T3DCONV_DEFAULT_BINARY
#error "T3DCONV_DEFAULT_BINARY names the t3dconv this build makes"
#endif

// The value of the environment variable `name` as an absolute path, as the
// binary runs in a scratch directory; `fallback` when it is unset or empty.
inline std::string PathFromEnvironment(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return fallback;
  return std::filesystem::absolute(value).string();
}

// The t3dconv the tests run.
inline const std::string& Binary() {
  static const std::string binary = PathFromEnvironment("T3DCONV_CLI_BINARY", T3DCONV_DEFAULT_BINARY);
  return binary;
}

// The program that runs Binary(), or "" when it runs on its own.
inline const std::string& Emulator() {
  static const std::string emulator = PathFromEnvironment("T3DCONV_CLI_EMULATOR", "");
  return emulator;
}

// Whether the binary under test is a Windows one: such a binary runs under
// an emulator (Wine) here.
inline bool BinaryIsForWindows() { return !Emulator().empty(); }

// Initialises `attributes` so that the child starts with `signals` at their
// default action, whatever this process does with them (a test runner may
// ignore SIGPIPE; a background job ignores SIGINT). The caller destroys them.
inline void InitWithDefaultSignals(posix_spawnattr_t& attributes, std::initializer_list<int> signals) {
  posix_spawnattr_init(&attributes);
  sigset_t default_signals;
  sigemptyset(&default_signals);
  for (int signal_number : signals) sigaddset(&default_signals, signal_number);
  posix_spawnattr_setsigdefault(&attributes, &default_signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
}

// Runs `binary args...` with `dir` as working directory (through
// Emulator(), if there is one), once.
inline RunResult RunOnce(const std::string& binary, const std::vector<std::string>& args,
                         const std::string& dir, const RunOptions& options) {
  std::string out_path = dir + "/.stdout", err_path = dir + "/.stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int input[2] = {-1, -1};
  if (options.input && ::pipe2(input, O_CLOEXEC) == 0) {
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  int unread[2] = {-1, -1};
  int piped[2] = {-1, -1};
  switch (options.stdout_kind) {
    case Stdout::kCaptured:
      posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      break;
    case Stdout::kClosedPipe:
      if (::pipe2(unread, O_CLOEXEC) == 0) {
        ::close(unread[0]);
        posix_spawn_file_actions_adddup2(&actions, unread[1], 1);
      }
      break;
    case Stdout::kClosed:
      posix_spawn_file_actions_addclose(&actions, 1);
      break;
    case Stdout::kFull:
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
      break;
    case Stdout::kPipe:
      if (::pipe2(piped, O_CLOEXEC) == 0) posix_spawn_file_actions_adddup2(&actions, piped[1], 1);
      break;
  }
  if (options.stderr_full) {
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/full", O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  posix_spawnattr_t attributes;
  InitWithDefaultSignals(attributes, {SIGPIPE});
  std::string script = "cd \"$0\" && exec \"$@\"";
  if (options.time_limit_seconds > 0) {
    script = "cd \"$0\" && exec timeout -s KILL " + std::to_string(options.time_limit_seconds) + " \"$@\"";
  }
  std::vector<std::string> argv_strings = {"/bin/sh", "-c", script, dir};
  if (BinaryIsForWindows()) argv_strings.push_back(Emulator());
  argv_strings.push_back(binary);
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid;
  RunResult result;
  int spawned = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (unread[1] >= 0) ::close(unread[1]);
  if (piped[1] >= 0) ::close(piped[1]);
  if (input[0] >= 0) ::close(input[0]);
  if (input[1] >= 0) {
    if (spawned == 0) {
      Feed(input[1], *options.input);
    } else {
      ::close(input[1]);
    }
  }
  std::string from_pipe;
  if (piped[0] >= 0) {
    if (spawned == 0) from_pipe = Slurp(piped[0]);
    ::close(piped[0]);
  }
  if (spawned != 0) return result;
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream out(out_path), err(err_path);
  std::stringstream o, e;
  o << out.rdbuf();
  e << err.rdbuf();
  result.out = options.stdout_kind == Stdout::kPipe ? from_pipe : o.str();
  result.err = e.str();
  ::unlink(out_path.c_str());
  ::unlink(err_path.c_str());
  return result;
}

// RunOnce, and once more when Wine, on a loaded machine, failed to start
// the program: status 1 and nothing said on either captured stream, which
// the program never does (a failure always says why), while Wine keeps its
// reasons to itself (WINEDEBUG=-all).
inline RunResult Run(const std::string& binary, const std::vector<std::string>& args, const std::string& dir,
                     const RunOptions& options = {}) {
  RunResult result = RunOnce(binary, args, dir, options);
  const bool both_captured = options.stdout_kind == Stdout::kCaptured && !options.stderr_full;
  if (BinaryIsForWindows() && both_captured && result.status == 1 && result.out.empty() &&
      result.err.empty()) {
    result = RunOnce(binary, args, dir, options);
  }
  return result;
}

}  // namespace t3d::testing
