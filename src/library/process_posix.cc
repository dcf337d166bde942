#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "library/file_system.h"
#include "library/process.h"

namespace t3d {

void ReadyProcess() {
  // A closed standard output (`| head`) must not end the run: writes to it
  // then fail with EPIPE and are dropped, and every map is still converted.
  ::signal(SIGPIPE, SIG_IGN);
  // Past the file-size limit (ulimit -f) a write then fails with EFBIG,
  // which ends the map in hand with an error, rather than the run.
  ::signal(SIGXFSZ, SIG_IGN);
  RemoveTemporaryFilesWhenInterrupted();
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

void SendToConsole(Console stream, std::string_view text) {
  const int fd = stream == Console::kOut ? STDOUT_FILENO : STDERR_FILENO;
  while (!text.empty()) {
    ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<size_t>(written));
  }
}

}  // namespace t3d
