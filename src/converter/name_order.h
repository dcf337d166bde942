// The order of names in a summary: packages, kinds and textures by name
// with case ignored, as the editor lists them ("UnrealI", "UnrealShare",
// "UPak"), then byte by byte, so that names differing only in case keep one
// order.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace t3d {

// <0, 0 or >0 as `a` sorts before, with or after `b`, ASCII letters of
// either case alike.
int CompareIgnoringCase(std::string_view a, std::string_view b);

// Whether `a` comes before `b` in a summary.
bool NameLess(std::string_view a, std::string_view b);

// The places of `names`, 0 to names.size() - 1, in the order of their names
// by NameLess; equal names in the order they stand in `names`. A map may
// name a million packages: this sorts them comparing the first sixteen
// bytes of each, in lower case, as two numbers, and reads the names
// themselves only where those are alike.
std::vector<size_t> OrderByName(std::span<const std::string_view> names);

}  // namespace t3d
