// What a converted map still needs from outside it: the packages its object
// references name, and the textures its surfaces are drawn with.
//
// The Unreal editor imports a map whatever it references, and only then
// does the designer find the objects it cannot load and the surfaces drawn
// with its default texture. Counted from the converted map, line by line,
// these tell beforehand what to port:
//   - every object reference (see references.h) counts for its package and
//     its kind, except those of the map's own package: "MyLevel", as the
//     editor calls the map being edited, and every package that holds an
//     object named like an actor of the map ("Begin Actor ... Name=X" and
//     "'Castle.X'" make "Castle" the map's own: a map exported under its
//     own name writes "Level=LevelInfo'Castle.LevelInfo0'");
//   - every "Begin Polygon" line counts its "Texture=NAME" (a name alone:
//     the editor looks it up among the packages it has loaded), or counts
//     as a polygon without a texture when it has none or "None", T3D's word
//     for no object.
// Packages are split between Unreal's own, which its editor always has, and
// the others, which the designer ports or replaces.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "t3dconv/t3dconv.h"

namespace t3d {

// The packages Unreal's editor loads itself.
extern const std::span<const std::string_view> kUnrealPackages;

// The package the editor gives the objects of the map being edited.
inline constexpr std::string_view kMapPackage = "MyLevel";

// Whether `package` is kMapPackage, case ignored as Unreal does.
bool IsMapPackage(std::string_view package);

// Whether `package` is one of kUnrealPackages. Unreal looks names up
// whatever their case, and so does this.
bool IsUnrealPackage(std::string_view package);

// The order of packages, kinds and textures in a summary: by name with case
// ignored, as the editor lists them ("UnrealI", "UnrealShare", "UPak"),
// then byte by byte, so that names differing only in case keep one order.
bool NameLess(std::string_view a, std::string_view b);

// The actor name of an opening line: the text after the first "Name=" that
// starts the line or follows a blank or tab, up to the next blank, tab or
// the end of the line. Nothing when the line has no such "Name=".
std::optional<std::string_view> ActorNameOf(std::string_view line);

// The texture of a "Begin Polygon" line: the text after the first
// "Texture=" that follows a blank or tab, up to the next blank, tab or the
// end of the line. Nothing when there is none, or it is empty or "None".
std::optional<std::string_view> PolygonTextureOf(std::string_view line);

// Counts the needs of a map from its lines, given one after another.
class NeedsCounter {
 public:
  // Counts what `line` holds. The counter keeps views into the lines: they
  // must stay valid until Result.
  void AddLine(std::string_view line);

  // The needs of the lines counted, packages and textures ordered by
  // NameLess, the kinds of a package by most references first, then by
  // NameLess.
  t3dconv::MapNeeds Result() const;

 private:
  struct Package {
    std::unordered_map<std::string_view, size_t> kinds;
    // The names of its two-part references, to find the map's own package
    // once every actor's name is known (a reference may come before the
    // actor). A list, not a set: cheaper to fill, and read once.
    std::vector<std::string_view> objects;
  };
  std::unordered_map<std::string_view, Package> packages_;
  std::unordered_set<std::string_view> actor_names_;
  std::unordered_map<std::string_view, size_t> textures_;
  size_t untextured_polygons_ = 0;
};

}  // namespace t3d
