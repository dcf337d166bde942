#include "converter/hash_index.h"

#include <algorithm>
#include <new>

namespace t3d {

HashIndex::HashIndex(const HashIndex& other) : slots_(other.slots_.size()), size_(other.size_) {
  std::copy(other.slots_.begin(), other.slots_.end(), slots_.begin());
}

HashIndex& HashIndex::operator=(const HashIndex& other) {
  if (this != &other) *this = HashIndex(other);
  return *this;
}

void HashIndex::Grow() {
  // The slots keep 32 bits of each hash and 32 of each place: past 2^32
  // slots (some three billion entries, far more than memory holds), a slot
  // could not be found again.
  constexpr uint64_t kMostSlots = uint64_t{1} << 32;
  if (uint64_t{slots_.size()} >= kMostSlots) throw std::bad_alloc();
  BigVector<uint64_t> grown(slots_.empty() ? 16 : slots_.size() * 2);
  const size_t mask = grown.size() - 1;
  for (const uint64_t slot : slots_) {
    if (slot == 0) continue;
    size_t at = TagOf(slot) & mask;
    while (grown[at] != 0) at = (at + 1) & mask;
    grown[at] = slot;
  }
  slots_ = std::move(grown);
}

}  // namespace t3d
