// Vectors for per-line data of a whole map (millions of elements).
//
// Touching fresh memory costs a page fault per 4 KiB page, and on virtual
// machines a fault is expensive: for a large map the faults of a few
// per-line arrays cost more than the conversion itself. Allocations of
// several megabytes therefore come straight from mmap, aligned and marked
// for transparent huge pages, so that one fault maps 2 MiB. The text a map
// is read or decoded into comes from here too (a ByteBlock, see
// text_buffer.h). That is Linux's; elsewhere (Windows) allocations come
// from the standard allocator and AdviseHugePages does nothing.
#pragma once

#ifdef __linux__
#include <sys/mman.h>
#define T3DCONV_HUGE_PAGES 1
#else
#define T3DCONV_HUGE_PAGES 0
#endif

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace t3d {

inline constexpr size_t kHugePage = size_t{2} << 20;

// Asks for transparent huge pages for the whole 2 MiB pages that lie within
// `size` bytes at `data`; a request the system refuses changes nothing.
inline void AdviseHugePages([[maybe_unused]] void* data, [[maybe_unused]] size_t size) {
#if T3DCONV_HUGE_PAGES
  const auto begin = reinterpret_cast<uintptr_t>(data);
  const uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t last = (begin + size) & ~(kHugePage - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

template <typename T>
struct HugePageAllocator {
  using value_type = T;
  static constexpr size_t kThreshold = 4 * kHugePage;

  HugePageAllocator() = default;
  template <typename U>
  HugePageAllocator(const HugePageAllocator<U>&) {}

  T* allocate(size_t count) {
#if T3DCONV_HUGE_PAGES
    if (count * sizeof(T) >= kThreshold) return MapHugePages(count * sizeof(T));
#endif
    return std::allocator<T>().allocate(count);
  }

  void deallocate(T* data, size_t count) {
#if T3DCONV_HUGE_PAGES
    if (count * sizeof(T) >= kThreshold) {
      ::munmap(data, RoundUp(count * sizeof(T)));
      return;
    }
#endif
    std::allocator<T>().deallocate(data, count);
  }

  template <typename U>
  bool operator==(const HugePageAllocator<U>&) const {
    return true;
  }

 private:
  static size_t RoundUp(size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }

#if T3DCONV_HUGE_PAGES
  static T* MapHugePages(size_t bytes) {
    const size_t mapped = RoundUp(bytes);
    void* data =
        ::mmap(nullptr, mapped + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) throw std::bad_alloc();
    // Trim to a 2 MiB boundary so that whole huge pages fit.
    auto start = reinterpret_cast<uintptr_t>(data);
    uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start) ::munmap(data, aligned - start);
    if (size_t tail = kHugePage - (aligned - start); tail > 0) {
      ::munmap(reinterpret_cast<void*>(aligned + mapped), tail);
    }
    AdviseHugePages(reinterpret_cast<void*>(aligned), mapped);
    return reinterpret_cast<T*>(aligned);
  }
#endif
};

template <typename T>
using BigVector = std::vector<T, HugePageAllocator<T>>;

// A block of raw bytes from HugePageAllocator, for text arenas.
class ByteBlock {
 public:
  explicit ByteBlock(size_t size) : data_(HugePageAllocator<char>().allocate(size)), size_(size) {}
  ~ByteBlock() {
    if (data_) HugePageAllocator<char>().deallocate(data_, size_);
  }
  ByteBlock(ByteBlock&& other) noexcept : data_(other.data_), size_(other.size_) { other.data_ = nullptr; }
  ByteBlock& operator=(ByteBlock&&) = delete;
  ByteBlock(const ByteBlock&) = delete;

  char* data() { return data_; }
  const char* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  char* data_;
  size_t size_;
};

}  // namespace t3d
