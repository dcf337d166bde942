// t3dconv MAP...: converts each map and writes MAP-Unreal.t3d beside it.

#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "converter/converter.h"

namespace {

void PrintLine(std::string_view message) {
  std::fwrite(message.data(), 1, message.size(), stdout);
  std::fputc('\n', stdout);
}

// Ends the run: one "Error: " line on the error stream, exit status 1.
int Fail(const std::string& path, size_t line, const char* reason) {
  std::fflush(stdout);
  if (line > 0) {
    std::fprintf(stderr, "Error: %s:%zu: %s\n", path.c_str(), line, reason);
  } else {
    std::fprintf(stderr, "Error: %s: %s\n", path.c_str(), reason);
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  for (int a = 1; a < argc; ++a) {
    const std::string path = argv[a];
    try {
      t3d::Converter converter(PrintLine);
      PrintLine("Info: Processing file " + path);
      if (!converter.processFile(path)) continue;
      if (!converter.parseT3D()) continue;
      converter.outputFile(path);
    } catch (const t3d::ConversionError& error) {
      return Fail(path, error.line(), error.what());
    } catch (const std::bad_alloc&) {
      return Fail(path, 0, "out of memory");
    } catch (const std::exception& error) {
      return Fail(path, 0, error.what());
    }
  }
  std::fflush(stdout);
  return 0;
}
