// t3dconv MAP...: converts each map and writes MAP-Unreal.t3d beside it.
//
// Maps are converted one after another. A path that is not a regular file
// is reported and skipped; the first fatal error (unreadable or non-UTF-8
// input, a property that must be a number and is not, an output that cannot
// be written) ends the run with exit status 1, leaving the outputs already
// written in place.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "t3dconv/t3dconv.h"

namespace {

void PrintLine(std::string_view message) {
  std::fwrite(message.data(), 1, message.size(), stdout);
  std::fputc('\n', stdout);
}

// Maps are read by mapping them into memory. Should another program
// truncate a map while it is converted, reading the missing part raises
// SIGBUS; the run then ends like any fatal error, with one line naming the
// map (outputs are written atomically, so nothing partial is left).
char bus_error_message[4096];
size_t bus_error_length = 0;

void OnBusError(int) {
  ssize_t ignored = ::write(STDERR_FILENO, bus_error_message, bus_error_length);
  (void)ignored;
  ::_exit(1);
}

void PrepareBusErrorMessage(const std::string& path) {
  std::string message = "Error: " + path + ": the map changed while it was being converted\n";
  bus_error_length = std::min(message.size(), sizeof bus_error_message);
  std::memcpy(bus_error_message, message.data(), bus_error_length);
}

}  // namespace

int main(int argc, char** argv) {
  struct sigaction action {};
  action.sa_handler = OnBusError;
  ::sigaction(SIGBUS, &action, nullptr);
  // A map prints a few dozen lines at most; sending each at once keeps
  // them in order with the error stream, even when the run is cut short.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  for (int a = 1; a < argc; ++a) {
    const std::string path = argv[a];
    PrepareBusErrorMessage(path);
    t3dconv::FileResult result = t3dconv::ConvertFile(path, PrintLine);
    if (result.outcome != t3dconv::FileOutcome::kFailed) continue;
    std::fflush(stdout);
    if (result.errorLine > 0) {
      std::fprintf(stderr, "Error: %s:%zu: %s\n", path.c_str(), result.errorLine, result.error.c_str());
    } else {
      std::fprintf(stderr, "Error: %s: %s\n", path.c_str(), result.error.c_str());
    }
    return 1;
  }
  std::fflush(stdout);
  return 0;
}
