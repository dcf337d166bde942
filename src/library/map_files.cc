#include "library/map_files.h"

#include <algorithm>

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
  // The last dot may lie in a folder: "a.b/e1" has it at 1, before the stem at 4, so the whole
  // path is kept. A name made of dots alone has no stem and is kept too.
  if (stem_start != std::string_view::npos && dot != std::string_view::npos && dot > stem_start) {
    stem = input_path.substr(0, dot);
  }
  return std::string(stem) + "-Unreal.t3d";
}

bool IsConvertedMapName(std::string_view path) {
  std::string_view name = path.substr(FileNameStart(path));
  constexpr std::string_view kMark = "-Unreal.t3d";
#ifdef _WIN32
  // Windows opens "E1-UNREAL.T3D" and "e1-Unreal.t3d. " as e1-Unreal.t3d:
  // its names ignore case, and lose their final dots and blanks.
  while (name.ends_with('.') || name.ends_with(' ')) name.remove_suffix(1);
  // Keeps the subtraction below from wrapping around on a short name.
  if (name.size() < kMark.size()) return false;
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::ranges::equal(name.substr(name.size() - kMark.size()), kMark, {}, fold, fold);
#else
  return name.ends_with(kMark);
#endif
}

std::string OutputPathIn(std::string_view directory, std::string_view input_path) {
  const std::string beside = OutputPathFor(input_path);
  const std::string_view name = std::string_view(beside).substr(FileNameStart(beside));
  std::string path(directory);
#ifdef _WIN32
  // Joined the Windows way, with a backslash, however the folder was typed
  // ("out", "out\" or "out/"), so that messages show one kind of path. A
  // bare drive ("D:") stands for the folder in hand on that drive, which a
  // separator would turn into its root.
  const bool bare_drive = path.size() == 2 && path[1] == ':';
  if (!path.empty() && IsPathSeparator(path.back())) path.back() = '\\';
  if (path.empty() || (path.back() != '\\' && !bare_drive)) path.push_back('\\');
#else
  if (path.empty() || !IsPathSeparator(path.back())) path.push_back('/');
#endif
  return path.append(name);
}

}  // namespace t3d
