// The names of map files: where a map's conversion goes, and which files
// are conversions already.
#pragma once

#include <string>
#include <string_view>

namespace t3d {

// Whether `c` separates folders in a path: '/' everywhere, '\\' as well on
// Windows.
constexpr bool IsPathSeparator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

// The position after the last folder separator in `path`: where its file
// name starts.
size_t FileNameStart(std::string_view path);

// The converted map's path: the input path with its extension replaced by
// "-Unreal.t3d". Only a dot in the file name counts, and not one that starts
// it, so "maps/e1.t3d" gives "maps/e1-Unreal.t3d", "../maps/e1" gives
// "../maps/e1-Unreal.t3d" and ".hidden" gives ".hidden-Unreal.t3d".
std::string OutputPathFor(std::string_view input_path);

// OutputPathFor's file name in `directory`: "maps/e1.t3d" in "out" gives
// "out/e1-Unreal.t3d", and on Windows "out\e1-Unreal.t3d", whether the
// folder was typed "out", "out\" or "out/" (a bare drive, "D:", takes
// the name as it is: "D:e1-Unreal.t3d").
std::string OutputPathIn(std::string_view directory, std::string_view input_path);

// Whether the file name in `path` (the part after the last folder
// separator) ends in "-Unreal.t3d", the mark of a map this program wrote:
// exactly, or on Windows in any case and with any dots and blanks after
// it, which name the same file there.
bool IsConvertedMapName(std::string_view path);

}  // namespace t3d
