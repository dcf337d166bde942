// Runs the real t3dconv binary in a terminal of its own (a pseudo-terminal),
// as a person at a keyboard would, and types a key when it asks for one.
// Under Wine such a terminal is the program's console, which it shares
// with no other Windows process, as a window Explorer opens for it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/run_binary.h"

namespace t3d::testing {

struct TerminalRun {
  int status = -1;     // exit status, or -1 when it had to be killed
  std::string screen;  // what it wrote to the terminal, carriage returns and cursor hiding left out
  // Whether it was still running a while after `prompt` showed, before a
  // key was typed.
  bool waited = false;
  // Whether a pseudo-terminal could be had at all (a minimal chroot may
  // have no /dev/pts); nothing ran when not.
  bool opened = false;
};

// The environment of this process with a UTF-8 locale and a terminal type,
// so that Wine writes what the console shows as UTF-8.
inline std::vector<std::string> TerminalEnvironment() {
  std::vector<std::string> variables;
  for (char** variable = environ; *variable; ++variable) {
    const std::string_view text = *variable;
    if (text.starts_with("LC_ALL=") || text.starts_with("LANG=") || text.starts_with("TERM=")) continue;
    variables.emplace_back(text);
  }
  variables.push_back("LC_ALL=C.UTF-8");
  variables.push_back("TERM=xterm");
  return variables;
}

// Runs `binary args...` in `dir` (through Emulator(), if there is one) on a
// new terminal, and reads what it shows. Once `prompt` shows, waits a
// moment, notes whether the program is still running, and types a key.
// A run that has not ended after `limit` is killed. With `stdout_file`,
// standard output goes to that file (in `dir`) instead, as a shell's
// redirection at a terminal makes it.
inline TerminalRun RunInTerminal(const std::string& binary, const std::vector<std::string>& args,
                                 const std::string& dir, std::string_view prompt,
                                 std::chrono::seconds limit = std::chrono::seconds(120),
                                 const std::string& stdout_file = "") {
  TerminalRun run;
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0 || !::ptsname(terminal) ||
      ::access(::ptsname(terminal), F_OK) != 0) {
    if (terminal >= 0) ::close(terminal);
    return run;
  }
  run.opened = true;
  // Wide enough that no line of the help wraps.
  struct winsize size = {};
  size.ws_row = 60;
  size.ws_col = 200;
  ::ioctl(terminal, TIOCSWINSZ, &size);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, ::ptsname(terminal), O_RDWR, 0);
  if (stdout_file.empty()) {
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
  } else {
    const std::string path = dir + "/" + stdout_file;
    posix_spawn_file_actions_addopen(&actions, 1, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  posix_spawn_file_actions_adddup2(&actions, 0, 2);
  posix_spawnattr_t attributes;
  InitWithDefaultSignals(attributes, {SIGPIPE, SIGINT, SIGHUP});
  // A session of its own, whose controlling terminal is the new one.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

  std::vector<std::string> argv_strings = {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", dir};
  if (BinaryIsForWindows()) argv_strings.push_back(Emulator());
  argv_strings.push_back(binary);
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = TerminalEnvironment();
  std::vector<char*> envp;
  for (std::string& s : environment) envp.push_back(s.data());
  envp.push_back(nullptr);

  pid_t pid;
  const int spawned = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    ::close(terminal);
    return run;
  }

  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + limit;
  std::string shown;
  bool exited = false;
  bool typed = false;
  int status = 0;
  std::optional<Clock::time_point> prompt_seen;
  while (Clock::now() < deadline) {
    pollfd ready = {terminal, POLLIN, 0};
    if (::poll(&ready, 1, 100) > 0) {
      char buffer[4096];
      const ssize_t got = ::read(terminal, buffer, sizeof buffer);
      if (got > 0) {
        shown.append(buffer, static_cast<size_t>(got));
        continue;
      }
      if (got < 0 && errno != EINTR && errno != EAGAIN) break;  // EIO: nobody holds the terminal any more
    }
    if (!exited && ::waitpid(pid, &status, WNOHANG) == pid) exited = true;
    if (exited && !(ready.revents & POLLIN)) break;
    if (!typed && !prompt.empty() && shown.find(prompt) != std::string::npos) {
      if (!prompt_seen) prompt_seen = Clock::now();
      if (Clock::now() - *prompt_seen >= std::chrono::milliseconds(500)) {
        run.waited = !exited;
        typed = ::write(terminal, "x", 1) == 1;
      }
    }
  }
  // The terminal closed as the program ended: it is exiting.
  while (!exited && Clock::now() < deadline) {
    exited = ::waitpid(pid, &status, WNOHANG) == pid;
    if (!exited) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!exited) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    status = -1;
  }
  ::close(terminal);
  run.status = exited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Wine's console hides the cursor around each write it shows: those
  // sequences say nothing of what the program wrote.
  for (std::string_view cursor : {"\x1b[?25l", "\x1b[?25h"}) {
    for (size_t at = shown.find(cursor); at != std::string::npos; at = shown.find(cursor, at)) {
      shown.erase(at, cursor.size());
    }
  }
  for (char c : shown) {
    if (c != '\r') run.screen.push_back(c);
  }
  return run;
}

}  // namespace t3d::testing
