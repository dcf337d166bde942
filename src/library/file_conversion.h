// The public ConvertFile and ConvertStandardStreams with the file system
// passed in: the system's own for the public calls, one that fails on
// purpose in tests.
#pragma once

#include <string>

#include "library/file_system.h"
#include "t3dconv/t3dconv.h"

namespace t3d {

t3dconv::FileResult ConvertFile(FileSystem& files, const std::string& path,
                                const t3dconv::FileOptions& options, const t3dconv::MessageSink& messages);

t3dconv::FileResult ConvertStandardStreams(FileSystem& files, const std::string& name,
                                           const t3dconv::FileOptions& options,
                                           const t3dconv::MessageSink& messages);

}  // namespace t3d
