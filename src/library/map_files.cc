#include "library/map_files.h"

namespace t3d {

size_t FileNameStart(std::string_view path) {
  size_t k = path.size();
  while (k > 0 && !IsPathSeparator(path[k - 1])) --k;
  return k;
}

std::string OutputPathFor(std::string_view input_path) {
  size_t name_start = FileNameStart(input_path);
  size_t stem_start = input_path.find_first_not_of('.', name_start);
  size_t dot = input_path.rfind('.');
  std::string_view stem = input_path;
  if (stem_start != std::string_view::npos && dot != std::string_view::npos && dot > stem_start) {
    stem = input_path.substr(0, dot);
  }
  return std::string(stem) + "-Unreal.t3d";
}

bool IsConvertedMapName(std::string_view path) {
  return path.substr(FileNameStart(path)).ends_with("-Unreal.t3d");
}

std::string OutputPathIn(std::string_view directory, std::string_view input_path) {
  std::string beside = OutputPathFor(input_path);
  std::string path(directory);
  if (path.empty() || !IsPathSeparator(path.back())) path.push_back('/');
  return path + beside.substr(FileNameStart(beside));
}

}  // namespace t3d
