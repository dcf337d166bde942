#include "cli/output_checks.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>

#include "library/file_system.h"
#include "library/map_files.h"

namespace t3d {

namespace {

// Where an output goes, however its path is spelled: the identity of its
// directory (the directory's path when it does not exist) and its name.
struct OutputPlace {
  std::optional<FileIdentity> directory;
  std::string directory_path;  // only when the directory has no identity
  std::string name;            // on Windows, which ignores case, in lower case
  auto operator<=>(const OutputPlace&) const = default;
};

OutputPlace PlaceOf(const std::string& output) {
  const size_t name_start = FileNameStart(output);
  OutputPlace place;
  place.name = output.substr(name_start);
#ifdef _WIN32
  // "E1-Unreal.t3d" and "e1-Unreal.t3d" are one file there.
  std::ranges::transform(place.name, place.name.begin(),
                         [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
#endif
  const std::string directory = name_start == 0 ? "." : output.substr(0, name_start);
  place.directory = SystemFileSystem().Identify(directory);
  if (!place.directory) place.directory_path = directory;
  return place;
}

// A map that claimed an output first.
struct OutputClaim {
  std::string map;
  std::string output;
  FileIdentity identity;
};

// Two maps that would write the same output file, one line per pair. Maps
// are told apart by identity, so that a map named twice, however spelled or
// through a link, is the same map converted twice; a map that does not
// exist is skipped later and claims nothing.
std::vector<std::string> CheckCollisions(const std::vector<std::string>& maps,
                                         const t3dconv::FileOptions& options) {
  std::vector<std::string> problems;
  std::map<OutputPlace, OutputClaim> claims;
  for (const std::string& map : maps) {
    if (map == "-") continue;  // goes to standard output
    const std::optional<FileIdentity> identity = SystemFileSystem().Identify(map);
    if (!identity) continue;
    std::string output = t3dconv::OutputPathFor(map, options);
    auto [first, inserted] = claims.emplace(PlaceOf(output), OutputClaim{map, output, *identity});
    if (!inserted && first->second.identity != *identity) {
      problems.push_back("t3dconv: " + first->second.map + " and " + map + " would both be written to " +
                         first->second.output);
    }
  }
  return problems;
}

// Maps whose output another map of the run would read, one line each: the
// output would replace that map before or after it is read, and a map
// fixed by hand be lost. Only maps the run reads count: without `force` a
// map named "*-Unreal.t3d" is skipped and read by nobody. A map whose own
// output is itself under another name loses nothing: its text is read
// before the output replaces that name.
std::vector<std::string> CheckOutputsThatAreRead(const std::vector<std::string>& maps,
                                                 const t3dconv::FileOptions& options) {
  std::vector<std::pair<std::string, FileIdentity>> read;
  for (const std::string& map : maps) {
    if (map == "-" || (!options.force && IsConvertedMapName(map))) continue;
    if (std::optional<FileIdentity> identity = SystemFileSystem().Identify(map))
      read.emplace_back(map, *identity);
  }
  std::vector<std::string> problems;
  for (const auto& [map, identity] : read) {
    const std::string output = t3dconv::OutputPathFor(map, options);
    const std::optional<FileIdentity> written = SystemFileSystem().Identify(output);
    if (!written || *written == identity) continue;
    const auto reader =
        std::ranges::find_if(read, [&](const auto& other) { return other.second == *written; });
    if (reader != read.end()) {
      problems.push_back("t3dconv: " + map + " would be written to " + output +
                         ", which is read as the map " + reader->first);
    }
  }
  return problems;
}

}  // namespace

std::vector<std::string> CheckOutputs(const std::vector<std::string>& maps,
                                      const t3dconv::FileOptions& options) {
  std::vector<std::string> problems;
  const std::string& directory = options.outputDirectory;
  if (!directory.empty()) {
    if (std::string reason = SystemFileSystem().CheckDirectory(directory); !reason.empty()) {
      problems.push_back("t3dconv: output directory '" + directory + "': " + reason);
    }
  }
  std::ranges::move(CheckCollisions(maps, options), std::back_inserter(problems));
  std::ranges::move(CheckOutputsThatAreRead(maps, options), std::back_inserter(problems));
  return problems;
}

}  // namespace t3d
