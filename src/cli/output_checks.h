// The checks of a command line's outputs made before any map is touched.
#pragma once

#include <string>
#include <vector>

#include "t3dconv/t3dconv.h"

namespace t3d {

// What stops the run before any map is touched, one line per problem: an
// output directory that is not one, two maps that would write the same
// output file, and a map whose output is another map the run reads. Maps are told apart by identity, so that
// a map named twice, however spelled or through a link, is the same map converted twice; a map that does not
// exist is skipped later and claims nothing.
std::vector<std::string> CheckOutputs(const std::vector<std::string>& maps,
                                      const t3dconv::FileOptions& options);

}  // namespace t3d
