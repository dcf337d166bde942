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
//     for no object; a texture that names its package,
//     "Texture=PACKAGE.NAME" or "Texture=PACKAGE.GROUP.NAME" (see
//     PolygonTextureReference), counts as a surface texture by its whole
//     value and as a reference of kind "Texture" to its package too.
// Packages are split between Unreal's own, which its editor always has, and
// the others, which the designer ports or replaces.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "converter/flat_map.h"
#include "converter/name_order.h"
#include "converter/references.h"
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

// The actor name of an opening line: the text after the first "Name=" that
// starts the line or follows a blank or tab, up to the next blank, tab or
// the end of the line. Nothing when the line has no such "Name=".
std::optional<std::string_view> ActorNameOf(std::string_view line);

// The texture of a "Begin Polygon" line: the text after the first
// "Texture=" that follows a blank or tab, up to the next blank, tab or the
// end of the line. Nothing when there is none, or it is empty or "None".
std::optional<std::string_view> PolygonTextureOf(std::string_view line);

// Counts the needs of a map from its lines, given one after another, in
// time linear in the lines (but for the sort of the distinct names at the
// end) and memory linear in the distinct names they hold: each distinct
// package and kind of it, texture, actor name, and object of a two-part
// reference takes one entry of a FlatMap.
class NeedsCounter {
 public:
  // Counts what `line` holds. The counter keeps views into the lines: they
  // must stay valid until Result.
  void AddLine(std::string_view line);

  // The needs of the lines counted, packages and textures ordered by
  // NameLess, the kinds of a package by most references first, then by
  // NameLess. The counts are given up as the lists are made.
  t3dconv::MapNeeds Result() &&;

 private:
  // Counts `reference` for its package and kind, but in the map's own.
  void AddReference(const ObjectReference& reference);
  // The packages that hold an object named like an actor of the map.
  FlatMap<std::string_view, NoValue> OwnPackages() const;
  // The needs of the packages but the map's own, `own`; then the textures.
  std::vector<t3dconv::PackageNeed> TakePackages(const FlatMap<std::string_view, NoValue>& own);
  std::vector<t3dconv::TextureUse> TakeTextures();

  // References by package (`first`) and kind (`second`).
  FlatMap<NamePair, size_t> references_;
  // The packages and object names of two-part references, to find the
  // map's own packages once every actor's name is known (a reference may
  // come before the actor).
  FlatMap<NamePair, NoValue> objects_;
  FlatMap<std::string_view, NoValue> actor_names_;
  FlatMap<std::string_view, size_t> textures_;
  size_t untextured_polygons_ = 0;
};

}  // namespace t3d
