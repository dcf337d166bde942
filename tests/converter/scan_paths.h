// The ways a scan can read a text (see converter/simd.h), for the tests that
// check each vector path against the plain one.
#pragma once

#include <iostream>
#include <vector>

#include "converter/simd.h"

namespace t3d::testing {

struct PathCase {
  ScanPath path;
  const char* name;
};

inline constexpr PathCase kScanPaths[] = {
    {ScanPath::kFastest, "fastest"},
    {ScanPath::kAvx2, "avx2"},
    {ScanPath::kSse2, "sse2"},
    {ScanPath::kPlain, "plain"},
};

// The paths this build, on this processor, can take. Those it cannot take
// are reported, and the test skips them.
inline std::vector<PathCase> AvailablePaths() {
  std::vector<PathCase> paths;
  for (const PathCase& p : kScanPaths) {
    if (CanScan(p.path)) {
      paths.push_back(p);
    } else {
      std::cout << "this build or processor cannot take the " << p.name << " path: not tested\n";
    }
  }
  return paths;
}

}  // namespace t3d::testing
