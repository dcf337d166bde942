// The order of names in a summary: packages, kinds and textures by name
// with case ignored, as the editor lists them ("UnrealI", "UnrealShare",
// "UPak"), then byte by byte, so that names differing only in case keep one
// order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "converter/big_vector.h"

namespace t3d {

// <0, 0 or >0 as `a` sorts before, with or after `b`, ASCII letters of
// either case alike.
int CompareIgnoringCase(std::string_view a, std::string_view b);

// Whether `a` comes before `b` in a summary.
bool NameLess(std::string_view a, std::string_view b);

// Eight bytes of `name` from `from` on, in lower case, the first one
// highest, and zeros past its end. Where those of two names differ (from
// the same `from`, the bytes before it alike), they order the names as
// CompareIgnoringCase does: at the first byte that differs both names have
// bytes, compared alike, or the shorter one has ended.
uint64_t LowerCaseBytes(std::string_view name, size_t from);
// The same, the bytes as they are: where those of two names differ, they
// order the names as their bytes do.
uint64_t PlainBytes(std::string_view name, size_t from);

// The places 0 to count - 1 of a list of names, whose name at a place is
// `name_at(place)`, in the order of the names by NameLess; equal names in
// the order of their places. A map may name a million packages: this sorts
// them comparing the first sixteen bytes of each, in lower case, as two
// numbers, and reads the names themselves only where those are alike (in
// huge pages when large: see big_vector.h).
template <typename NameAt>
BigVector<size_t> OrderByName(size_t count, const NameAt& name_at) {
  struct Keyed {
    uint64_t first;
    uint64_t second;
    size_t place;
  };
  BigVector<Keyed> keyed(count);
  for (size_t place = 0; place < count; ++place) {
    const std::string_view name = name_at(place);
    keyed[place] = {LowerCaseBytes(name, 0), LowerCaseBytes(name, 8), place};
  }
  std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
    if (a.first != b.first) return a.first < b.first;
    if (a.second != b.second) return a.second < b.second;
    const std::string_view name_a = name_at(a.place);
    const std::string_view name_b = name_at(b.place);
    if (name_a != name_b) return NameLess(name_a, name_b);
    return a.place < b.place;
  });
  BigVector<size_t> order(count);
  for (size_t i = 0; i < count; ++i) order[i] = keyed[i].place;
  return order;
}

// Calls `fn(start, end)` for each run of equal names in `order`, as
// OrderByName gives it: `order[start]` to `order[end - 1]`.
template <typename NameAt, typename Fn>
void ForEachRunOfNames(std::span<const size_t> order, const NameAt& name_at, Fn fn) {
  // The names stand in no order in memory: each is asked for a few runs
  // before it is read.
  constexpr size_t kAhead = 8;
  for (size_t start = 0, end = 0; start < order.size(); start = end) {
    if (start + kAhead < order.size()) __builtin_prefetch(name_at(order[start + kAhead]).data());
    const std::string_view name = name_at(order[start]);
    for (end = start + 1; end < order.size() && name_at(order[end]) == name;) ++end;
    fn(start, end);
  }
}

}  // namespace t3d
