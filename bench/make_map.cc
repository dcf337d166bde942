// Writes large T3D maps for benchmarking t3dconv.
//
//   make_map SHAPE SIZE SEED OUT
//
// SHAPE is one of those of map_shapes.h. SIZE is megabytes for `realistic`,
// `linked`, `longlines`, `emptylines` and `charlines`; for the others it counts thousands: of actors for
// `pools`, of lightning/light pairs for `lightning`, of opening lines for
// `unclosed`, of distinct packages for `packages`; of hundreds of lamps for
// `unclosedlamps` and of blocks for `unclosedmix`; and the number of copies
// for `repeat`.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "map_shapes.h"

namespace {

// Writes the shape named `shape`; false when there is no such shape.
bool WriteShape(const std::string& shape, uint64_t size, std::mt19937& random, std::FILE* file) {
  t3d::bench::Writer w(file);
  const uint64_t bytes = size << 20;
  if (shape == "realistic") {
    t3d::bench::Realistic(w, random, bytes);
  } else if (shape == "linked") {
    t3d::bench::Linked(w, random, bytes);
  } else if (shape == "pools") {
    t3d::bench::Pools(w, static_cast<int>(size * 1000));
  } else if (shape == "lightning") {
    t3d::bench::Lightning(w, static_cast<int>(size * 1000));
  } else if (shape == "unclosed") {
    t3d::bench::Unclosed(w, static_cast<int>(size * 1000));
  } else if (shape == "unclosedlamps") {
    t3d::bench::UnclosedLamps(w, static_cast<int>(size * 100));
  } else if (shape == "unclosedmix") {
    t3d::bench::UnclosedMix(w, static_cast<int>(size * 100));
  } else if (shape == "packages") {
    t3d::bench::Packages(w, static_cast<int>(size * 1000));
  } else if (shape == "repeat") {
    t3d::bench::Repeated(w, random, static_cast<int>(size));
  } else if (shape == "longlines") {
    t3d::bench::LongLines(w, random, bytes);
  } else if (shape == "emptylines") {
    t3d::bench::ShortLines(w, "", bytes);
  } else if (shape == "charlines") {
    t3d::bench::ShortLines(w, "x", bytes);
  } else {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: make_map SHAPE SIZE SEED OUT\n");
    return 2;
  }
  std::string shape = argv[1];
  uint64_t size = std::strtoull(argv[2], nullptr, 10);
  std::mt19937 random(static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)));
  std::FILE* file = std::fopen(argv[4], "wb");
  if (!file) {
    std::perror(argv[4]);
    return 1;
  }
  const bool known = WriteShape(shape, size, random, file);
  std::fclose(file);
  if (!known) {
    std::fprintf(stderr, "unknown shape %s\n", shape.c_str());
    return 2;
  }
  return 0;
}
