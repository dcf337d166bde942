#include "converter/name_order.h"

#include <algorithm>
#include <cstdint>

namespace t3d {

namespace {

unsigned char LowerCase(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

// Eight bytes of `name` from `from` on, in lower case, the first one
// highest, and zeros past its end. Where those of two names differ (from
// the same `from`, the bytes before it alike), they order the names as
// CompareIgnoringCase does: at the first byte that differs both names have
// bytes, compared alike, or the shorter one has ended.
uint64_t LowerCaseBytes(std::string_view name, size_t from) {
  uint64_t bytes = 0;
  for (size_t i = from; i < from + 8; ++i) bytes = bytes << 8 | (i < name.size() ? LowerCase(name[i]) : 0);
  return bytes;
}

}  // namespace

int CompareIgnoringCase(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    if (LowerCase(a[i]) != LowerCase(b[i])) return LowerCase(a[i]) < LowerCase(b[i]) ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool NameLess(std::string_view a, std::string_view b) {
  const int order = CompareIgnoringCase(a, b);
  return order != 0 ? order < 0 : a < b;
}

std::vector<size_t> OrderByName(std::span<const std::string_view> names) {
  // The first sixteen bytes, lowered, decide between most names.
  struct Keyed {
    uint64_t first;
    uint64_t second;
    size_t place;
  };
  std::vector<Keyed> keyed(names.size());
  for (size_t i = 0; i < names.size(); ++i)
    keyed[i] = {LowerCaseBytes(names[i], 0), LowerCaseBytes(names[i], 8), i};
  std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
    if (a.first != b.first) return a.first < b.first;
    if (a.second != b.second) return a.second < b.second;
    const std::string_view name_a = names[a.place];
    const std::string_view name_b = names[b.place];
    if (name_a != name_b) return NameLess(name_a, name_b);
    return a.place < b.place;
  });
  std::vector<size_t> order(names.size());
  for (size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].place;
  return order;
}

}  // namespace t3d
