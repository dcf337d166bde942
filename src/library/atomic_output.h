// Writing an output that appears whole or not at all.
#pragma once

#include <functional>
#include <string>

#include "library/file_system.h"
#include "library/line_writer.h"

namespace t3d {

// Writes to `path`, through `files`, what `write` hands to the sink it is
// given. The bytes go to a temporary file beside the output, which is
// flushed to disk and then moved over the output; short writes are
// continued. On any failure (of `write` too) the temporary file is removed
// and an existing output keeps its content. Returns an empty string on
// success, otherwise the reason it failed.
std::string WriteAtomically(FileSystem& files, const std::string& path,
                            const std::function<bool(const PieceSink&)>& write);

}  // namespace t3d
