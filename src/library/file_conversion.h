// The public ConvertFile and ConvertStandardStreams with the file system
// passed in: the system's own for the public calls, one that fails on
// purpose in tests.
#pragma once

#include <string>

#include "converter/large_map.h"
#include "library/file_system.h"
#include "t3dconv/t3dconv.h"

namespace t3d {

// `tuning` is the converter's (large_map.h), its threads allowed only when
// `options.useThreads` is: the public call keeps the default; tests and
// the fuzzer lower its sizes to have a small map read, converted and
// written early as a large one is.
t3dconv::Result ConvertFile(FileSystem& files, const std::string& path, const t3dconv::FileOptions& options,
                            const Tuning& tuning = {});

t3dconv::Result ConvertStandardStreams(FileSystem& files, const std::string& name,
                                       const t3dconv::FileOptions& options);

}  // namespace t3d
