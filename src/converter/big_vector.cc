#include "converter/big_vector.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace t3d {

namespace {

#if T3DCONV_HUGE_PAGES
size_t MappedSize(size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }

// Maps whole huge pages for `bytes`, starting on a 2 MiB boundary.
void* MapHugePages(size_t bytes) {
  const size_t mapped = MappedSize(bytes);
  void* data =
      ::mmap(nullptr, mapped + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (data == MAP_FAILED) throw std::bad_alloc();
  // Trim to a 2 MiB boundary so that whole huge pages fit.
  const auto start = reinterpret_cast<uintptr_t>(data);
  const uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned > start) ::munmap(data, aligned - start);
  if (const size_t tail = kHugePage - (aligned - start); tail > 0) {
    ::munmap(reinterpret_cast<void*>(aligned + mapped), tail);
  }
  AdviseHugePages(reinterpret_cast<void*>(aligned), mapped);
  return reinterpret_cast<void*>(aligned);
}
#endif

bool IsMapped([[maybe_unused]] size_t bytes) { return T3DCONV_HUGE_PAGES && bytes >= kBigBlock; }

void* AllocateSmall(size_t bytes) {
  void* data = std::malloc(bytes == 0 ? 1 : bytes);
  if (data == nullptr) throw std::bad_alloc();
  return data;
}

}  // namespace

void* AllocateBlock(size_t bytes) {
#if T3DCONV_HUGE_PAGES
  if (IsMapped(bytes)) return MapHugePages(bytes);
#endif
  return AllocateSmall(bytes);
}

void* ResizeBlock(void* data, size_t old_bytes, size_t new_bytes) {
#if T3DCONV_HUGE_PAGES
  if (IsMapped(old_bytes) && IsMapped(new_bytes)) {
    // The pages move with their mapping; nothing is copied, and the old
    // range is given back as the new one is taken. A mapping only shrinks
    // in place.
    void* moved = ::mremap(data, MappedSize(old_bytes), MappedSize(new_bytes), MREMAP_MAYMOVE);
    if (moved == MAP_FAILED) throw std::bad_alloc();
    AdviseHugePages(moved, MappedSize(new_bytes));
    return moved;
  }
  if (IsMapped(old_bytes) || IsMapped(new_bytes)) {
    void* resized = AllocateBlock(new_bytes);
    std::memcpy(resized, data, std::min(old_bytes, new_bytes));
    FreeBlock(data, old_bytes);
    return resized;
  }
#endif
  (void)old_bytes;
  void* resized = std::realloc(data, new_bytes == 0 ? 1 : new_bytes);
  if (resized == nullptr) throw std::bad_alloc();
  return resized;
}

void FreeBlock(void* data, size_t bytes) {
#if T3DCONV_HUGE_PAGES
  if (IsMapped(bytes)) {
    ::munmap(data, MappedSize(bytes));
    return;
  }
#endif
  (void)bytes;
  std::free(data);
}

}  // namespace t3d
