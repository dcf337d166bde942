#include <pthread.h>
#include <signal.h>
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "library/file_system.h"
#include "library/process.h"

namespace t3d {

namespace {

// The stack of each thread the program starts: ample for what they do (the
// sanitizers' builds included), an eighth of the usual size.
[[maybe_unused]] constexpr size_t kThreadStack = size_t{1} << 20;

}  // namespace

void ReadyProcess() {
  // A closed standard output (`| head`) must not end the run: writes to it
  // then fail with EPIPE, which SendToConsole reports as kNobodyReads.
  ::signal(SIGPIPE, SIG_IGN);
  // Past the file-size limit (ulimit -f) a write then fails with EFBIG,
  // which ends the map in hand with an error, rather than the run.
  ::signal(SIGXFSZ, SIG_IGN);
  RemoveTemporaryFilesWhenInterrupted();
#ifdef M_ARENA_MAX
  // The threads of a large map allocate little, and every large block goes
  // straight to mmap; an allocator arena of their own would only add 64 MB
  // of address space apiece, which a limit on it (ulimit -v) counts.
  ::mallopt(M_ARENA_MAX, 1);
#endif
#ifdef __GLIBC__
  // A thread's stack is mapped whole, at the size of the main thread's
  // limit (ulimit -s, mostly 8 MB), which a limit on the address space
  // counts as well; the threads of a large map need a few kilobytes.
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) == 0) {
    if (::pthread_attr_setstacksize(&attributes, kThreadStack) == 0)
      ::pthread_setattr_default_np(&attributes);
    ::pthread_attr_destroy(&attributes);
  }
#endif
}

std::optional<std::string> SystemCommandLine() { return std::nullopt; }

std::vector<WildcardMatch> FindWildcardMatches(const std::string& /*pattern*/) { return {}; }

namespace {

ConsoleWrite Refused(int error) {
  const auto outcome =
      error == EPIPE || error == EBADF ? ConsoleWrite::Outcome::kNobodyReads : ConsoleWrite::Outcome::kFailed;
  return {outcome, std::error_code(error, std::generic_category()).message()};
}

}  // namespace

ConsoleWrite SendToConsole(Console stream, std::string_view text) {
  const int fd = stream == Console::kOut ? STDOUT_FILENO : STDERR_FILENO;
  while (!text.empty()) {
    ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return Refused(errno);
    // No byte taken and no error: the device has no room left.
    if (written == 0) return Refused(ENOSPC);
    text.remove_prefix(static_cast<size_t>(written));
  }
  return {};
}

// A terminal here belongs to the shell that runs the program, or to a
// window that stays open when the program ends: nothing to wait for.
ConsoleState InspectConsole() { return {}; }

bool StandardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

void WaitForKeyPress(std::string_view /*prompt*/) {}

}  // namespace t3d
