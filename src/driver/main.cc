// t3dconv MAP...: converts each map and writes MAP-Unreal.t3d beside it.
//
// Maps are converted one after another. A path that is not a regular file
// is reported and skipped; the first fatal error (unreadable or non-UTF-8
// input, a property that must be a number and is not, an output that cannot
// be written) ends the run with exit status 1, leaving the outputs already
// written in place.

#include <cstdio>
#include <string>

#include "t3dconv/t3dconv.h"

namespace {

void PrintLine(std::string_view message) {
  std::fwrite(message.data(), 1, message.size(), stdout);
  std::fputc('\n', stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // A map prints a few dozen lines at most; sending each at once keeps
  // them in order with the error stream, even when the run is cut short.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  for (int a = 1; a < argc; ++a) {
    const std::string path = argv[a];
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
