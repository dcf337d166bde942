// Reading, naming and writing map files. Converter::processFile and
// Converter::outputFile, the converter's two operations that touch the file
// system, are defined in map_files.cc on top of these.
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

// OutputPathFor's file name in `directory`: "maps/e1.t3d" in "out" gives
// "out/e1-Unreal.t3d".
std::string OutputPathIn(std::string_view directory, std::string_view input_path);

// Whether the file name in `path` (the part after the last folder
// separator) ends in
// "-Unreal.t3d", the mark of a map this program wrote.
bool IsConvertedMapName(std::string_view path);

// Writes every line followed by a line feed to `path`, atomically: the text
// goes to a temporary file in the same directory that is renamed onto
// `path` only once complete, so an existing file is either replaced whole or
// left as it was (see AtomicFile). Returns an empty string on success,
// otherwise the reason it failed.
std::string WriteLinesAtomically(const std::string& path, const LineBuffer& lines);

}  // namespace t3d
