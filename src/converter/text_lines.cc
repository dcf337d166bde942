/*
 * Scans the bytes of a map's text, to check its UTF-8 and to cut it into lines. Both jobs pair a
 * fast skip with an exact look at the place where it stops: SkipAscii leads to DecodeSequence, and
 * NextCandidate to TerminatorLength. A candidate may turn out to end no line, so the walks step
 * one byte past it and search on. The wide loops change only the speed: narrower ones finish what
 * they leave and settle the exact position.
 */
#include "converter/text_lines.h"

#include <cstdint>
#include <cstring>
#include <future>
#include <system_error>

#include "converter/large_map.h"
#include "converter/numbers.h"
#include "converter/simd.h"

#if T3DCONV_HAVE_SSE2
#include <emmintrin.h>
#endif
#if T3DCONV_HAVE_AVX2
#include <immintrin.h>
#endif

namespace t3d {

namespace {

constexpr unsigned char kSeparatorLead = 0xE2;  // U+2028 is E2 80 A8, U+2029 E2 80 A9

// A continuation byte has 10 as its top two bits, so it lies in 0x80 to 0xBF; the six bits below
// carry the value.
bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

#if T3DCONV_HAVE_AVX2
// SkipAscii's widest loop: sixty-four bytes at a time, then thirty-two.
__attribute__((target("avx2"))) size_t SkipAsciiAvx2(const unsigned char* bytes, size_t size, size_t i) {
  auto at = [bytes](size_t offset) { return reinterpret_cast<const __m256i*>(bytes + offset); };
  // movemask gathers the top bit of each byte, which is set just when the byte is not ASCII. The
  // OR tests both halves with one such step but does not tell which half had the hit, so the loop
  // below tries the first half again.
  while (i + 64 <= size && _mm256_movemask_epi8(_mm256_or_si256(_mm256_loadu_si256(at(i)),
                                                                _mm256_loadu_si256(at(i + 32)))) == 0) {
    i += 64;
  }
  while (i + 32 <= size && _mm256_movemask_epi8(_mm256_loadu_si256(at(i))) == 0) i += 32;
  // Not yet the exact position: a non-ASCII byte stands somewhere in the next 32 bytes, or fewer
  // than 32 are left. SkipAscii narrows it down from here.
  return i;
}
#endif

// The first position at or after `i` whose byte is not ASCII, or `size`.
// Most of a map is ASCII: it is skipped sixty-four or thirty-two bytes at a
// time when `avx2` is set, sixteen when `sse2` is, eight otherwise.
size_t SkipAscii(const unsigned char* bytes, size_t size, size_t i, [[maybe_unused]] bool avx2,
                 [[maybe_unused]] bool sse2) {
#if T3DCONV_HAVE_AVX2
  if (avx2) i = SkipAsciiAvx2(bytes, size, i);
#endif
#if T3DCONV_HAVE_SSE2
  while (sse2 && i + 16 <= size &&
         _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i))) == 0) {
    i += 16;
  }
#endif
  while (i + 8 <= size) {
    uint64_t word;
    // Copied, as bytes + i need not be aligned for a uint64_t. The mask tests the top bit of all
    // eight bytes, and the byte loop below then finds which one it was.
    std::memcpy(&word, bytes + i, 8);
    if (word & 0x8080808080808080ull) break;
    i += 8;
  }
  while (i < size && bytes[i] < 0x80) ++i;
  return i;
}

// A character of two to four bytes: its length, or 0 and the reason when
// the bytes are not one.
struct Sequence {
  size_t length = 0;
  std::string problem;
};

// Decodes the sequence whose lead byte, 0x80 or above, stands at `i`.
Sequence DecodeSequence(const unsigned char* bytes, size_t size, size_t i) {
  const unsigned char lead = bytes[i];
  const std::string byte = "byte 0x" + FormatHex(lead, 2);
  size_t length;
  uint32_t min_value;
  uint32_t value;
  // The lead byte fixes the length and gives the top bits of the value. min_value is the smallest
  // value that needs that length, for the overlong check after the loop. C0 and C1 could only
  // encode values below 0x80, and leads from F5 up only values beyond U+10FFFF, so these are
  // refused without reading on.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, min_value = 0x80, value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, min_value = 0x800, value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, min_value = 0x10000, value = lead & 0x07;
  } else if (lead == 0xC0 || lead == 0xC1) {
    return {0, byte + " starts an overlong encoding"};
  } else if (IsContinuation(lead)) {
    return {0, byte + " continues no character"};
  } else {
    return {0, byte + " never occurs in UTF-8"};
  }
  for (size_t k = 1; k < length; ++k) {
    // Tested before the byte is read, so a sequence cut short at the end never reads past the
    // text.
    if (i + k >= size) return {0, byte + " starts a character cut off by the end of the file"};
    if (!IsContinuation(bytes[i + k])) {
      return {0, byte + " is followed by 0x" + FormatHex(bytes[i + k], 2) +
                     ", which does not continue a character"};
    }
    // Each byte adds six bits: E2 80 A8 starts as 0x2, becomes 0x80, then 0x2028.
    value = (value << 6) | (bytes[i + k] & 0x3F);
  }
  // These need the whole value, as the bytes look well formed one by one: E0 80 80 gives 0, below
  // 0x800; ED A0 80 gives 0xD800, a surrogate; F4 90 80 80 gives 0x110000.
  if (value < min_value) return {0, byte + " starts an overlong encoding"};
  if (value >= 0xD800 && value <= 0xDFFF) return {0, byte + " starts an encoded surrogate"};
  if (value > 0x10FFFF) return {0, byte + " starts a code point beyond U+10FFFF"};
  return {length, {}};
}

}  // namespace

// `pos` must lie inside `text`. An E2 alone proves nothing, as many other characters start with
// it: the euro sign, E2 82 AC, gives 0.
size_t TerminatorLength(std::string_view text, size_t pos) {
  unsigned char c = static_cast<unsigned char>(text[pos]);
  if (c == '\n') return 1;
  if (c == '\r') return pos + 1 < text.size() && text[pos + 1] == '\n' ? 2 : 1;
  if (c == kSeparatorLead && pos + 2 < text.size() && static_cast<unsigned char>(text[pos + 1]) == 0x80 &&
      (static_cast<unsigned char>(text[pos + 2]) == 0xA8 ||
       static_cast<unsigned char>(text[pos + 2]) == 0xA9)) {
    return 3;
  }
  return 0;
}

size_t TrailingTerminatorLength(std::string_view text) {
  if (text.empty()) return 0;
  if (text.back() == '\n') return text.size() >= 2 && text[text.size() - 2] == '\r' ? 2 : 1;
  if (text.back() == '\r') return 1;
  // Only a separator gives 3 here; a line feed or carriage return at that place would give 1 or 2.
  if (text.size() >= 3 && TerminatorLength(text, text.size() - 3) == 3) return 3;
  return 0;
}

std::optional<Utf8Error> FindInvalidUtf8(std::string_view text, ScanPath path, size_t split_size) {
  // Without a line feed in the second half, or with nothing after it, the text is walked in one
  // piece. The halves are checked with the default split_size, so they are not split again.
  const size_t feed = text.size() >= split_size ? text.find('\n', text.size() / 2) : std::string_view::npos;
  if (feed != std::string_view::npos && feed + 1 < text.size()) {
    const std::string_view first = text.substr(0, feed + 1), second = text.substr(feed + 1);
    std::future<std::optional<Utf8Error>> second_error =
        StartBeside([=] { return FindInvalidUtf8(second, path); });
    if (!second_error.valid()) return FindInvalidUtf8(text, path);  // no thread to be had
    // The first half is asked first, since an error there comes before whatever the second half
    // holds.
    if (std::optional<Utf8Error> error = FindInvalidUtf8(first, path)) return error;
    std::optional<Utf8Error> error = second_error.get();
    // The second walk counts from its own start, so the length of the first half is added to give
    // an offset into the whole text.
    if (error) error->offset += first.size();
    return error;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  const bool avx2 = ResolveScanPath(path) == ScanPath::kAvx2;
  const bool sse2 = TakesSse2(path);
  for (size_t i = SkipAscii(bytes, size, 0, avx2, sse2); i < size;
       i = SkipAscii(bytes, size, i, avx2, sse2)) {
    Sequence sequence = DecodeSequence(bytes, size, i);
    if (sequence.length == 0) return Utf8Error{i, std::move(sequence.problem)};
    i += sequence.length;
  }
  return std::nullopt;
}

size_t LineNumberAt(std::string_view text, size_t offset) {
  // Lines are counted as the splitter sees them; the final terminator rule
  // does not matter here, as the offset lies inside a line.
  size_t line = 1;
  for (size_t pos = NextCandidate(text, 0); pos < offset; pos = NextCandidate(text, pos)) {
    size_t length = TerminatorLength(text, pos);
    if (length > 0) ++line;
    pos += length > 0 ? length : 1;
  }
  return line;
}

size_t NextCandidate(std::string_view text, size_t from, [[maybe_unused]] ScanPath path) {
  const char* data = text.data();
  const size_t size = text.size();
#if T3DCONV_HAVE_SSE2
  if (TakesSse2(path)) {
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    const __m128i lead = _mm_set1_epi8(static_cast<char>(kSeparatorLead));
    for (; from + 16 <= size; from += 16) {
      __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
      __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, lf), _mm_cmpeq_epi8(chunk, cr)),
                                  _mm_cmpeq_epi8(chunk, lead));
      if (auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits))) {
        // Bit k of the mask stands for byte k of the chunk, so the lowest set bit is the first
        // hit.
        return from + static_cast<size_t>(__builtin_ctz(mask));
      }
    }
  }
#endif
  for (; from < size; ++from) {
    unsigned char c = static_cast<unsigned char>(data[from]);
    if (c == '\n' || c == '\r' || c == kSeparatorLead) return from;
  }
  return size;
}

LineSplitter::LineSplitter(std::string_view text) : text_(text) {
  text_.remove_suffix(TrailingTerminatorLength(text_));
  done_ = text_.empty();
}

bool LineSplitter::Next(std::string_view& line) {
  if (done_) return false;
  for (size_t pos = NextCandidate(text_, start_);; pos = NextCandidate(text_, pos + 1)) {
    // The rest is not empty here: had start_ reached the end, done_ would already be set and the
    // call refused above.
    if (pos == text_.size()) {
      line = text_.substr(start_);
      done_ = true;
      return true;
    }
    // A candidate of length 0 stays part of the line, and the search goes on from the next byte
    // while start_ keeps its place.
    if (size_t length = TerminatorLength(text_, pos)) {
      line = text_.substr(start_, pos - start_);
      start_ = pos + length;
      // A terminator at the very end opens no further line.
      done_ = start_ == text_.size();
      return true;
    }
  }
}

LineViews SplitLines(std::string_view text) {
  LineViews lines;
  // Room for short lines on average; pages that stay unused cost nothing.
  lines.reserve(text.size() / 16 + 16);
  LineSplitter splitter(text);
  for (std::string_view line; splitter.Next(line);) lines.push_back(line);
  return lines;
}

}  // namespace t3d
