// Finding every place a short key stands in a text.
//
// The keys searched for in whole maps (" Tag=") are rare, while their first
// bytes are everywhere (blanks), so a search byte by byte, or by the first
// byte, stops at nearly every line. The vector paths test thirty-two or
// sixteen positions at once on the key's first and last bytes together,
// which few positions pass, and compare only those whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "converter/simd.h"

#if T3DCONV_HAVE_SSE2
#include <emmintrin.h>
#endif
#if T3DCONV_HAVE_AVX2
#include <immintrin.h>
#endif

namespace t3d {

#if T3DCONV_HAVE_AVX2
// ForEachOccurrence's widest loop, over the positions from 0 for which
// thirty-two bytes and the rest of the key can be read; returns the first
// position it left.
template <typename Fn>
__attribute__((target("avx2"))) size_t ForEachOccurrenceAvx2(std::string_view text, std::string_view key,
                                                             Fn& fn) {
  const char* data = text.data();
  const size_t last = key.size() - 1;
  const __m256i first = _mm256_set1_epi8(key.front());
  const __m256i final = _mm256_set1_epi8(key.back());
  size_t pos = 0;
  for (; pos + 32 + last <= text.size(); pos += 32) {
    const __m256i starts = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + pos));
    const __m256i ends = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + pos + last));
    auto mask = static_cast<uint32_t>(_mm256_movemask_epi8(
        _mm256_and_si256(_mm256_cmpeq_epi8(starts, first), _mm256_cmpeq_epi8(ends, final))));
    for (; mask != 0; mask &= mask - 1) {
      const size_t at = pos + static_cast<size_t>(__builtin_ctz(mask));
      if (text.substr(at + 1, last - 1) == key.substr(1, last - 1)) fn(at);
    }
  }
  return pos;
}
#endif

// Calls `fn(pos)` for every position of `text` at which `key` (two bytes or
// more) starts, in order, overlapping ones included.
template <typename Fn>
void ForEachOccurrence(std::string_view text, std::string_view key, Fn fn,
                       [[maybe_unused]] ScanPath path = ScanPath::kFastest) {
  const size_t size = text.size();
  if (key.size() < 2 || size < key.size()) return;
  const char* data = text.data();
  size_t pos = 0;  // the next position to test
#if T3DCONV_HAVE_AVX2
  if (ResolveScanPath(path) == ScanPath::kAvx2) pos = ForEachOccurrenceAvx2(text, key, fn);
#endif
#if T3DCONV_HAVE_SSE2
  if (TakesSse2(path)) {
    const size_t last = key.size() - 1;
    const __m128i first = _mm_set1_epi8(key.front());
    const __m128i final = _mm_set1_epi8(key.back());
    // Positions pos..pos+15 need bytes up to pos + 15 + last.
    for (; pos + 16 + last <= size; pos += 16) {
      const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
      const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos + last));
      auto mask = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(starts, first), _mm_cmpeq_epi8(ends, final))));
      for (; mask != 0; mask &= mask - 1) {
        const size_t at = pos + static_cast<size_t>(__builtin_ctz(mask));
        if (text.substr(at + 1, last - 1) == key.substr(1, last - 1)) fn(at);
      }
    }
  }
#endif
  for (; pos + key.size() <= size; ++pos) {
    if (data[pos] == key.front() && text.substr(pos, key.size()) == key) fn(pos);
  }
}

}  // namespace t3d
