// Object references: how a T3D line names an object of some package.
//
// A property whose value is an object is written "=KIND'PACKAGE.NAME'", or
// "=KIND'PACKAGE.GROUP.NAME'" when the object stands in a group of its
// package: "Sounds(0)=Sound'Ambient.Thunder3'",
// "Skin=Texture'JamesT.Walls.Stone2'". KIND is the object's class
// ("Class", "Sound", "Texture"...), PACKAGE the file it is loaded from;
// objects of the map itself stand in the package "MyLevel" (or the map's
// own name). KIND and PACKAGE are words (letters, digits and "_", not
// starting with a digit); GROUP and NAME are runs of letters, digits and
// "_", as the editor writes object names.
//
// Such a reference holds no "=" after its first character, so the
// references of a line never overlap: reading them from left to right
// finds each one whole.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace t3d {

struct ObjectReference {
  std::string_view kind;
  std::string_view package;
  std::string_view group;  // empty when the reference has two parts
  std::string_view name;
  size_t package_at = 0;  // where `package` starts in the line
  size_t end = 0;         // just after the closing apostrophe
};

// The first object reference of `line` whose opening apostrophe stands at
// or after `from`; nothing when there is none.
std::optional<ObjectReference> NextReference(std::string_view line, size_t from = 0);

// The texture of a polygon, on its "Begin Polygon" line, is written
// "Texture=NAME" by editors that look the name up among the packages they
// have loaded, and "Texture=PACKAGE.NAME" or "Texture=PACKAGE.GROUP.NAME"
// by those that name its package, as the references above do but without
// KIND and apostrophes: "Begin Polygon Texture=XIIIAmos.AMbrique Flags=32".
// The reference of such a texture: its kind "Texture", `end` just after
// the value. Nothing when the line opens no polygon, or its texture is a
// name alone or anything but such parts up to the next blank or tab.
std::optional<ObjectReference> PolygonTextureReference(std::string_view line);

// Calls `fn(reference)` for every object reference of `line`, left to right.
template <typename Fn>
void ForEachReference(std::string_view line, Fn fn) {
  for (std::optional<ObjectReference> reference = NextReference(line); reference;
       reference = NextReference(line, reference->end)) {
    fn(*reference);
  }
}

}  // namespace t3d
