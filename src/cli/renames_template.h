// A renames file to start a campaign's from: what the maps of a run left
// unchanged and need, each a commented rename line to fill in.
//
// After a first look at a campaign, the designer decides which of its
// classes and packages to rename. The template lists every class left
// unchanged (but those the built-in conversion handles, which no renames
// file may name) and every package needed, with where they were found:
//   # MyCrate=        (12 actors in e1.t3d, e3.t3d)
//   # package XIIIAmos=        (212 references in e1.t3d)
// Every such line is a comment, so the file is valid as it stands; taking
// away the "# " and writing a name after the "=" makes it a rename, the
// note kept (a renames file ignores a note in parentheses at the end of a
// line).
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "converter/flat_map.h"
#include "t3dconv/t3dconv.h"

namespace t3d {

class RenamesTemplate {
 public:
  // Notes what the converted map `map` left unchanged and needs.
  void Add(const std::string& map, const t3dconv::MapSummary& summary);

  // The renames file.
  std::string Text() const;

 private:
  // A class or package, its actors or references, and the maps (by their
  // place in `maps_`) it was found in, each once.
  struct Use {
    std::string name;
    size_t count = 0;
    std::vector<size_t> maps;
  };
  // Uses by name, in a deque so that the names the index views stay put.
  struct Uses {
    std::deque<Use> uses;
    FlatMap<std::string_view, size_t> index;
    void Add(std::string_view name, size_t count, size_t map);
  };

  void AppendSection(std::string& text, const Uses& uses, std::string_view title, std::string_view prefix,
                     std::string_view one, std::string_view many) const;

  std::vector<std::string> maps_;
  Uses classes_;
  Uses packages_;         // to port
  Uses unreal_packages_;  // Unreal's own
};

}  // namespace t3d
