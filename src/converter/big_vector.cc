#include "converter/big_vector.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace t3d {

namespace {

#if T3DCONV_HUGE_PAGES
bool IsMapped(size_t bytes) { return bytes >= kBigBlock; }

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

// Grows a mapping of huge pages to `new_mapped` bytes without a copy: in
// place where the addresses after it are free, else by moving its pages
// to a new range that starts on a 2 MiB boundary, so that they stay huge
// pages and the new ones come as huge pages too (a range the system picks
// itself may start anywhere, and then every page of it is faulted in
// alone).
void* GrowMapping(void* data, size_t old_mapped, size_t new_mapped) {
  void* grown = ::mremap(data, old_mapped, new_mapped, 0);
  if (grown == MAP_FAILED) {
    void* target = nullptr;
    try {
      target = MapHugePages(new_mapped);
    } catch (const std::bad_alloc&) {
      // No room for both ranges at once (a limit on the address space):
      // wherever the system puts it.
    }
    grown = target ? ::mremap(data, old_mapped, new_mapped, MREMAP_MAYMOVE | MREMAP_FIXED, target)
                   : ::mremap(data, old_mapped, new_mapped, MREMAP_MAYMOVE);
    if (grown == MAP_FAILED) {
      if (target) ::munmap(target, new_mapped);
      throw std::bad_alloc();
    }
  }
  AdviseHugePages(grown, new_mapped);
  return grown;
}
#endif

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
    // The pages move with their mapping; nothing is copied. A mapping
    // shrinks in place.
    if (MappedSize(new_bytes) <= MappedSize(old_bytes)) {
      if (MappedSize(new_bytes) < MappedSize(old_bytes)) {
        ::munmap(static_cast<char*>(data) + MappedSize(new_bytes),
                 MappedSize(old_bytes) - MappedSize(new_bytes));
      }
      return data;
    }
    return GrowMapping(data, MappedSize(old_bytes), MappedSize(new_bytes));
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

size_t ReleaseBlockFront([[maybe_unused]] void* data, [[maybe_unused]] size_t bytes, size_t released,
                         [[maybe_unused]] size_t upto) {
#if T3DCONV_HUGE_PAGES
  if (IsMapped(bytes)) {
    const size_t whole = upto & ~(kHugePage - 1);
    if (whole > released) ::munmap(static_cast<char*>(data) + released, whole - released);
    return std::max(released, whole);
  }
#endif
  return released;
}

void FreeBlockRest(void* data, size_t bytes, size_t released) {
#if T3DCONV_HUGE_PAGES
  if (IsMapped(bytes)) {
    if (MappedSize(bytes) > released)
      ::munmap(static_cast<char*>(data) + released, MappedSize(bytes) - released);
    return;
  }
#endif
  (void)released;
  FreeBlock(data, bytes);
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
