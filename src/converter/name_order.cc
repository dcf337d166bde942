/*
 * Folds ASCII case one byte at a time, both for names packed into numbers and for names compared
 * whole, so that sorting by either gives the same order.
 */
#include "converter/name_order.h"

#include <algorithm>

namespace t3d {

namespace {

unsigned char LowerCase(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

}  // namespace

uint64_t LowerCaseBytes(std::string_view name, size_t from) {
  uint64_t bytes = 0;
  // "UPak" from 0 gives 0x7570616B00000000.
  for (size_t i = from; i < from + 8; ++i) bytes = bytes << 8 | (i < name.size() ? LowerCase(name[i]) : 0);
  return bytes;
}

uint64_t PlainBytes(std::string_view name, size_t from) {
  uint64_t bytes = 0;
  // Without the cast, a negative char would sign-extend and set all the higher bits.
  for (size_t i = from; i < from + 8; ++i)
    bytes = bytes << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0);
  return bytes;
}

int CompareIgnoringCase(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    if (LowerCase(a[i]) != LowerCase(b[i])) return LowerCase(a[i]) < LowerCase(b[i]) ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool NameLess(std::string_view a, std::string_view b) {
  const int order = CompareIgnoringCase(a, b);
  // Names differing only in case fall back to their bytes: "UPak" precedes "Upak".
  return order != 0 ? order < 0 : a < b;
}

}  // namespace t3d
