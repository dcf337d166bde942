// Naming and writing converted maps on disk.
#pragma once

#include <string>
#include <string_view>

#include "converter/line_buffer.h"

namespace t3d {

// The converted map's path: the input path with its extension replaced by
// "-Unreal.t3d". Only a dot in the file name counts, and not one that starts
// it, so "maps/e1.t3d" gives "maps/e1-Unreal.t3d", "../maps/e1" gives
// "../maps/e1-Unreal.t3d" and ".hidden" gives ".hidden-Unreal.t3d".
std::string OutputPathFor(std::string_view input_path);

// Writes every line followed by a line feed to `path`, atomically: the text
// goes to a temporary file in the same directory that is renamed onto
// `path` only once complete, so an existing file is either replaced whole or
// left as it was. The new file gets mode 0666 less the umask. Returns an
// empty string on success, otherwise the reason it failed.
std::string WriteLinesAtomically(const std::string& path, const LineBuffer& lines);

}  // namespace t3d
