// The project's own files, read by the tests that check them against the
// code: the example map, the golden maps, the manual, the README.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#ifndef T3DCONV_SOURCE_DIR
#error "T3DCONV_SOURCE_DIR names the top folder of the sources"
#endif

namespace t3d::testing {

// The bytes of `name`, a path below the top folder of the sources; empty
// when it cannot be read.
inline std::string ReadSource(const std::string& name) {
  std::ifstream in(std::string(T3DCONV_SOURCE_DIR) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace t3d::testing
