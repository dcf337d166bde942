// What became of each map of a run, told at its end: in a console window
// of its own (maps dropped onto the program in Explorer), the messages of
// a dozen maps scroll by, and the window's last lines must say for each
// map whether it was converted, and if not why, without scrolling back.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "t3dconv/t3dconv.h"

namespace t3d {

class MapTally {
 public:
  // `map` as given, and what its conversion gave; on a dry run nothing was
  // written.
  void Add(const std::string& map, const t3dconv::Result& result, bool dry_run);
  // `map` was left alone when the run ended early.
  void AddNotTried(const std::string& map);

  // The tally, one line per map in the order they came, under a heading
  // and above a line of counts:
  //   What became of each map:
  //     converted  maps\a.t3d -> maps\a-Unreal.t3d
  //     skipped    maps\b-Unreal.t3d: already a converted map
  //     failed     maps\c.t3d:2: "1-2" is not a whole number
  //     not tried  maps\d.t3d
  //   1 of 4 maps converted, 1 skipped, 1 failed, 1 not tried.
  // Paths and reasons are as they are: the caller escapes them for the
  // console. Nothing for a run without maps.
  std::vector<std::string> Lines() const;

 private:
  enum class Fate { kConverted, kSkipped, kFailed, kNotTried };
  struct Entry {
    Fate fate;
    std::string text;  // what follows the fate's word
  };
  size_t Count(Fate fate) const;

  std::vector<Entry> entries_;
};

}  // namespace t3d
