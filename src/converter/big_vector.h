// Vectors for per-line data of a whole map (millions of elements).
//
// Touching fresh memory costs a page fault per 4 KiB page, and on virtual
// machines a fault is expensive: for a large map the faults of a few
// per-line arrays cost more than the conversion itself. Allocations of
// several megabytes therefore come straight from mmap, aligned and marked
// for transparent huge pages, so that one fault maps 2 MiB. The text a map
// is read or decoded into comes from here too (a ByteBlock, see
// text_buffer.h). That is Linux's; elsewhere (Windows) allocations come
// from malloc and AdviseHugePages does nothing.
#pragma once

#ifdef __linux__
#include <sys/mman.h>
#define T3DCONV_HUGE_PAGES 1
#else
#define T3DCONV_HUGE_PAGES 0
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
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

// Room in `list` for `count` items, a large list in huge pages: a summary
// of a map naming a million packages holds lists of some 70 MB, which 4 KiB
// pages would map in 18,000 faults.
template <typename Item>
void ReserveInHugePages(std::vector<Item>& list, size_t count) {
  list.reserve(count);
  AdviseHugePages(list.data(), list.capacity() * sizeof(Item));
}

// Raw storage for BigVector: `bytes` of memory, uninitialised, that can
// grow or shrink without the old and the new block both being held.
// Blocks of kBigBlock bytes or more are mapped in huge pages (Linux), and
// a change of size remaps their pages rather than copying them, so that
// growing a list of millions of lines costs neither a copy nor address
// space beyond the new size; smaller blocks come from malloc.
inline constexpr size_t kBigBlock = 4 * kHugePage;
void* AllocateBlock(size_t bytes);
// Returns the block, moved or not, now of `new_bytes`; its first
// min(old_bytes, new_bytes) bytes are kept. Throws std::bad_alloc.
void* ResizeBlock(void* data, size_t old_bytes, size_t new_bytes);
void FreeBlock(void* data, size_t bytes);
// Gives back the whole pages of a block of `bytes` that lie in its first
// `upto` bytes past the `released` given back before, when it is a block
// of mapped pages: nothing reads them any more. Returns what is given back
// by now, for FreeBlockRest. A block of malloc's keeps everything.
size_t ReleaseBlockFront(void* data, size_t bytes, size_t released, size_t upto);
// Frees a block of `bytes` whose first `released` bytes were given back.
void FreeBlockRest(void* data, size_t bytes, size_t released);

// A vector of per-line data of a whole map (millions of elements), for
// trivially copyable elements. Unlike std::vector it grows by moving its
// pages (ResizeBlock), and shrink_to_fit gives back what a generous
// reserve did not use; so a list may reserve room as for the worst case
// while it is filled and keep only what it holds.
template <typename T>
class BigVector {
  static_assert(std::is_trivially_copyable_v<T>, "BigVector moves its elements as bytes");

 public:
  BigVector() = default;
  explicit BigVector(size_t count) { resize(count); }
  BigVector(BigVector&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  BigVector& operator=(BigVector&& other) noexcept {
    if (this != &other) {
      Release();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
      capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
  }
  BigVector(const BigVector&) = delete;
  BigVector& operator=(const BigVector&) = delete;
  ~BigVector() { Release(); }

  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  T& back() { return data_[size_ - 1]; }
  const T& back() const { return data_[size_ - 1]; }

  void push_back(const T& value) {
    if (size_ == capacity_) Reallocate(std::max<size_t>(16, 2 * capacity_));
    data_[size_++] = value;
  }
  void reserve(size_t count) {
    if (count > capacity_) Reallocate(count);
  }
  // New elements are value-initialised.
  void resize(size_t count) {
    reserve(count);
    for (size_t i = size_; i < count; ++i) new (data_ + i) T();
    size_ = count;
  }
  void append(const T* first, const T* last) {
    const auto count = static_cast<size_t>(last - first);
    if (size_ + count > capacity_) Reallocate(std::max(size_ + count, 2 * capacity_));
    if (count > 0) std::memcpy(static_cast<void*>(data_ + size_), first, count * sizeof(T));
    size_ += count;
  }
  // Appends the elements of `other` and empties it, in steps, `other`
  // giving back its pages as they are copied: the two hold hardly more
  // than their elements together at any time, where an append would hold
  // `other` whole beside this grown by as much (the two halves of a map's
  // lists, joined).
  void AppendFrom(BigVector& other) {
    const size_t step = std::max<size_t>(1, kHugePage / sizeof(T));
    const size_t other_bytes = other.capacity_ * sizeof(T);
    size_t released = 0;
    for (size_t first = 0; first < other.size_; first += step) {
      const size_t count = std::min(step, other.size_ - first);
      reserve(size_ + count);
      std::memcpy(static_cast<void*>(data_ + size_), other.data_ + first, count * sizeof(T));
      size_ += count;
      released = ReleaseBlockFront(other.data_, other_bytes, released, (first + count) * sizeof(T));
    }
    if (other.data_) FreeBlockRest(other.data_, other_bytes, released);
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
  }
  void clear() { size_ = 0; }
  // Gives back the room beyond size(); a block of mapped pages stays one
  // (kBigBlock at least), as moving it out to a small block would copy it
  // and touch every page again.
  void shrink_to_fit() {
    size_t keep = size_;
    if (capacity_ * sizeof(T) >= kBigBlock) keep = std::max(keep, (kBigBlock + sizeof(T) - 1) / sizeof(T));
    if (capacity_ > keep) Reallocate(keep);
  }

 private:
  void Reallocate(size_t count) {
    if (count == 0) {
      Release();
      return;
    }
    data_ = static_cast<T*>(data_ ? ResizeBlock(data_, capacity_ * sizeof(T), count * sizeof(T))
                                  : AllocateBlock(count * sizeof(T)));
    capacity_ = count;
  }
  void Release() {
    if (data_) FreeBlock(data_, capacity_ * sizeof(T));
    data_ = nullptr;
    size_ = capacity_ = 0;
  }

  T* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// A block of raw bytes (AllocateBlock), for text arenas.
class ByteBlock {
 public:
  explicit ByteBlock(size_t size) : data_(static_cast<char*>(AllocateBlock(size))), size_(size) {}
  ~ByteBlock() {
    if (data_) FreeBlock(data_, size_);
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
