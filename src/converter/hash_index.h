// An index that finds entries by a hash of their key, for tables that count
// names read from a map: the packages, kinds and textures of the needs, the
// renames of a renames file.
//
// The entries stand in a vector of the caller's, in the order they were
// added; the index holds their places only. A map may name a million
// packages: a node-based hash table would make one allocation for each and
// chase a pointer for every lookup, where this keeps one array of slots of
// 8 bytes, at most three quarters full, found by linear probing (in huge
// pages when large: see big_vector.h). Each slot holds the low 32 bits of
// its entry's hash beside the entry's place, so most slots that are not
// the one looked for are passed over without reading their entry, and
// growing needs no hash computed again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "converter/big_vector.h"

namespace t3d {

class HashIndex {
 public:
  static constexpr size_t kNone = SIZE_MAX;

  HashIndex() = default;
  HashIndex(const HashIndex& other);
  HashIndex& operator=(const HashIndex& other);
  HashIndex(HashIndex&&) noexcept = default;
  HashIndex& operator=(HashIndex&&) noexcept = default;
  ~HashIndex() = default;

  // The place of the entry whose hash is `hash` and that `is_key(place)`
  // accepts, or kNone when there is none.
  template <typename IsKey>
  size_t Find(size_t hash, IsKey is_key) const {
    if (slots_.empty()) return kNone;
    for (size_t at = hash & Mask();; at = (at + 1) & Mask()) {
      const uint64_t slot = slots_[at];
      if (slot == 0) return kNone;
      if (TagOf(slot) == Tag(hash) && is_key(PlaceOf(slot))) return PlaceOf(slot);
    }
  }

  // As Find; when there is no such entry, `place` is recorded as that of
  // an entry with the hash `hash` (the caller then adds it there). Returns
  // the place found or recorded, and whether it was recorded.
  template <typename IsKey>
  std::pair<size_t, bool> FindOrAdd(size_t hash, IsKey is_key, size_t place) {
    if (NeedsRoom()) Grow();
    for (size_t at = hash & Mask();; at = (at + 1) & Mask()) {
      const uint64_t slot = slots_[at];
      if (slot == 0) {
        slots_[at] = SlotOf(hash, place);
        ++size_;
        return {place, true};
      }
      if (TagOf(slot) == Tag(hash) && is_key(PlaceOf(slot))) return {PlaceOf(slot), false};
    }
  }

  // Records `place` for an entry with the hash `hash` that Find does not
  // find.
  void Add(size_t hash, size_t place) {
    const auto is_never_key = [](size_t) { return false; };
    FindOrAdd(hash, is_never_key, place);
  }

  size_t size() const { return size_; }

 private:
  // A slot is 0 when empty, else (place + 1) << 32 | the hash's low bits.
  static uint64_t Tag(size_t hash) { return hash & 0xFFFF'FFFFu; }
  static uint64_t TagOf(uint64_t slot) { return slot & 0xFFFF'FFFFu; }
  static size_t PlaceOf(uint64_t slot) { return static_cast<size_t>((slot >> 32) - 1); }
  static uint64_t SlotOf(size_t hash, size_t place) { return (uint64_t{place} + 1) << 32 | Tag(hash); }

  size_t Mask() const { return slots_.size() - 1; }
  bool NeedsRoom() const { return (size_ + 1) * 4 > slots_.size() * 3; }
  // Doubles the slots (or makes the first ones) and places every entry
  // again, from the hash bits its slot keeps.
  void Grow();

  BigVector<uint64_t> slots_;  // a power of two of them, or none
  size_t size_ = 0;
};

// The hash of a name, for a HashIndex.
inline size_t HashOf(std::string_view name) { return std::hash<std::string_view>{}(name); }

// The hash of a pair of names, for a HashIndex: unlike for (b, a).
inline size_t HashOf(std::string_view first, std::string_view second) {
  return HashOf(first) * 0x9E37'79B9'7F4A'7C15u ^ HashOf(second);
}

}  // namespace t3d
