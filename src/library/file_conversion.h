// The public ConvertFile and ConvertStandardStreams with the file system
// passed in: the system's own for the public calls, one that fails on
// purpose in tests.
#pragma once

#include <string>

#include "library/file_system.h"
#include "t3dconv/t3dconv.h"

namespace t3d {

t3dconv::Result ConvertFile(FileSystem& files, const std::string& path, const t3dconv::FileOptions& options);

t3dconv::Result ConvertStandardStreams(FileSystem& files, const std::string& name,
                                       const t3dconv::FileOptions& options);

}  // namespace t3d
