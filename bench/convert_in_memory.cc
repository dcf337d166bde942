// Converts a map held in memory through the library, as a plug-in does, and
// says how long it took and how much memory the process held at most:
//
//   convert_in_memory MAP [result|sink]
//
// MAP is read into memory first (its size counts in the peak); "result"
// (the default) has the converted map come back in the result, "sink" has
// it handed over in pieces, which are counted and dropped.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "t3dconv/t3dconv.h"

namespace {

// The whole file, read into a string of its size: no growth on the way.
std::string ReadWhole(const char* path) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(0, std::ios::end);
  std::string text(static_cast<size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (!in) return {};
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view way = argc > 2 ? argv[2] : "result";
  if (argc < 2 || argc > 3 || (way != "result" && way != "sink")) {
    std::fprintf(stderr, "usage: convert_in_memory MAP [result|sink]\n");
    return 2;
  }
  const std::string map = ReadWhole(argv[1]);
  const auto start = std::chrono::steady_clock::now();
  size_t converted = 0;
  t3dconv::Result result;
  if (way == "sink") {
    result = t3dconv::ConvertMap(map, {}, [&](std::string_view bytes) {
      converted += bytes.size();
      return true;
    });
  } else {
    result = t3dconv::ConvertMap(map);
    converted = result.output.size();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!result.ok()) {
    std::fprintf(stderr, "%s\n", result.error.c_str());
    return 1;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double peak = static_cast<double>(usage.ru_maxrss) * 1024;
  std::printf("%zu bytes converted to %zu into the %s in %.2f s; peak memory %.0f MB, %.2f times the map\n",
              map.size(), converted, std::string(way).c_str(), seconds, peak / 1e6,
              peak / static_cast<double>(map.size()));
}
