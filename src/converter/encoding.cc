/*
 * Turns the bytes of a map into UTF-8 text and back, for UTF-8, UTF-16 of either byte order and
 * Windows-1252. On the way in, Decode settles a TextForm from the asked encoding and the bytes
 * themselves, turns away bytes that contradict the request, and has DecodeTo convert the rest into
 * room got from the caller's `allocate`. The UTF-16 and Windows-1252 decoders pass over the input
 * twice, first to learn the exact size of the UTF-8, then to write it. On the way out, an Encoder
 * built from a TextForm validates each piece of UTF-8 and appends it in that form. The helpers
 * that write characters check no bounds and no validity, so the sizing and validating steps must
 * come before them.
 */
#include "converter/encoding.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "converter/numbers.h"
#include "converter/simd.h"
#include "converter/text_lines.h"

#if T3DCONV_HAVE_SSE2
#include <emmintrin.h>
#endif

namespace t3d {

namespace {

// Windows-1252 bytes 0x80 to 0x9F. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 controls of
// the same value, as the Windows API maps them; every other byte stands for
// the code point of the same value.
constexpr std::array<uint16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool StartsWith(std::string_view bytes, std::string_view prefix) {
  // substr stops at the end of `bytes`, so input shorter than the prefix compares unequal instead
  // of being read past its end.
  return bytes.substr(0, prefix.size()) == prefix;
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kLittleEndianMark = "\xFF\xFE";
constexpr std::string_view kBigEndianMark = "\xFE\xFF";

// An ASCII character other than NUL.
bool IsAsciiCharacter(char c) { return c > 0 && static_cast<unsigned char>(c) < 0x80; }

// A map begins with ASCII text ("Begin Map"), which UTF-16 writes with a
// NUL byte per character.
bool BeginsWithTwoAsciiCharacters(std::string_view bytes) {
  return bytes.size() >= 2 && IsAsciiCharacter(bytes[0]) && IsAsciiCharacter(bytes[1]);
}

bool StartsWithUtf32Mark(std::string_view bytes) {
  // The lengths are given because the NULs would otherwise end the literals early. The
  // little-endian mark begins with the two bytes of the UTF-16 one, so callers must ask this
  // before they look for a UTF-16 mark.
  return StartsWith(bytes, std::string_view("\xFF\xFE\0\0", 4)) ||
         StartsWith(bytes, std::string_view("\0\0\xFE\xFF", 4));
}

bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Writes `c` (a scalar value) as UTF-8 at `out`; returns the end.
char* PutUtf8(char* out, uint32_t c) {
  // For example, U+20AC takes the third branch: 0xE0 | 2, 0x80 | 0x02 and 0x80 | 0x2C give E2 82
  // AC. The branch limits must stay those of Utf8Length, by which the room at `out` is measured.
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (c >> 18));
    *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

size_t Utf8Length(uint32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// Reads the well-formed UTF-8 character at `in`; advances `in` past it.
uint32_t TakeUtf8(const unsigned char*& in) {
  uint32_t lead = *in++;
  if (lead < 0x80) return lead;
  // The lead byte alone tells the length, which holds only for text already found well-formed; a
  // stray continuation byte would be taken for a lead of two.
  size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  // Leaves the payload bits of the lead: the mask is 0x1F, 0x0F or 0x07 for a length of 2, 3 or 4.
  // E2 82 AC gives 2, then 0x82, then 0x20AC.
  uint32_t value = lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) value = (value << 6) | (*in++ & 0x3F);
  return value;
}

// ---- UTF-16 ----

// The code units of UTF-16 bytes in one byte order. Runs of ASCII units
// are read eight at a time with SSE2 when `sse2` is set, four at a time
// otherwise.
class Utf16Units {
 public:
  Utf16Units(std::string_view bytes, bool big_endian, bool sse2)
      : bytes_(reinterpret_cast<const unsigned char*>(bytes.data())),
        size_(bytes.size() / 2),
        big_endian_(big_endian),
        sse2_(sse2) {}

  size_t size() const { return size_; }
  uint32_t operator[](size_t i) const {
    const unsigned char* unit = bytes_ + 2 * i;
    return big_endian_ ? (unit[0] << 8 | unit[1]) : (unit[1] << 8 | unit[0]);
  }
  // Whether units i to i+3 are all ASCII (i + 4 <= size()).
  bool FourAscii(size_t i) const {
    // The bytes may lie at any address, hence the memcpy. The masks are for a little-endian host,
    // where the first byte in memory is the lowest of the word.
    uint64_t word;
    std::memcpy(&word, bytes_ + 2 * i, 8);
    // The high byte of each unit must be 0 and the low one below 0x80.
    const uint64_t mask = big_endian_ ? 0x80FF80FF80FF80FFull : 0xFF80FF80FF80FF80ull;
    return (word & mask) == 0;
  }
  unsigned char LowByte(size_t i) const { return bytes_[2 * i + (big_endian_ ? 1 : 0)]; }

  // Past the ASCII units from `i` on, in steps of eight or four units; the
  // last few ASCII units before `end` or a non-ASCII unit may be left.
  size_t SkipAscii(size_t i, size_t end) const {
#if T3DCONV_HAVE_SSE2
    if (sse2_) {
      const __m128i mask = _mm_set1_epi16(static_cast<int16_t>(big_endian_ ? 0x80FF : 0xFF80));
      for (; i + 8 <= end; i += 8) {
        __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes_ + 2 * i));
        __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(chunk, mask), _mm_setzero_si128());
        // Each unit gives two equal bits here, so 0xFFFF means that all eight passed. After a
        // failure the loop of four below can still take the first half of the chunk.
        if (_mm_movemask_epi8(ascii) != 0xFFFF) break;
      }
    }
#endif
    while (i + 4 <= end && FourAscii(i)) i += 4;
    // With fewer than four units left nothing is skipped: from 0 with an end of 3 this returns 0.
    // Callers must therefore be ready to handle single ASCII units themselves.
    return i;
  }

  // Writes units [i, end), all ASCII, to `out` as bytes; returns the end.
  char* CopyAscii(size_t i, size_t end, char* out) const {
#if T3DCONV_HAVE_SSE2
    for (; sse2_ && i + 8 <= end; i += 8, out += 8) {
      __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes_ + 2 * i));
      // Moves the character from the high half of each lane to the low half, since the lanes are
      // loaded in little-endian order.
      if (big_endian_) chunk = _mm_srli_epi16(chunk, 8);
      // ASCII values are below the limit of the saturating pack, so they come through unchanged.
      // Only the low eight bytes are stored, so nothing is written past the units counted.
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(chunk, chunk));
    }
#endif
    for (; i < end; ++i) *out++ = static_cast<char>(LowByte(i));
    return out;
  }

 private:
  const unsigned char* bytes_;
  size_t size_;
  bool big_endian_;
  [[maybe_unused]] bool sse2_;
};

// The first unit that does not begin a character (an unpaired surrogate),
// and the number of UTF-8 bytes the units before it decode to.
struct Utf16Scan {
  size_t bad = 0;  // units.size() when all are good
  size_t utf8_size = 0;
};

// Measures without writing. The result sizes the buffer for PutUtf16AsUtf8, so both must step
// through the units alike and count the same bytes for each character.
Utf16Scan ScanUtf16(const Utf16Units& units) {
  Utf16Scan scan;
  size_t i = 0;
  const size_t n = units.size();
  while (i < n) {
    size_t ascii_end = units.SkipAscii(i, n);
    scan.utf8_size += ascii_end - i;
    i = ascii_end;
    if (i == n) break;
    uint32_t unit = units[i];
    if (IsHighSurrogate(unit)) {
      // A high surrogate in the last place is tested first, so that the unit after it is not read
      // beyond the end. On a broken pair `i` stays at the high surrogate, which becomes `bad`.
      if (i + 1 >= n || !IsLowSurrogate(units[i + 1])) break;
      scan.utf8_size += 4;
      i += 2;
    } else if (IsLowSurrogate(unit)) {
      break;
    } else {
      // Reached also by ASCII units that SkipAscii left over, which count one byte.
      scan.utf8_size += Utf8Length(unit);
      ++i;
    }
  }
  scan.bad = i;
  return scan;
}

// Decodes units [0, end), which ScanUtf16 found good, to `out`.
char* PutUtf16AsUtf8(const Utf16Units& units, size_t end, char* out) {
  size_t i = 0;
  while (i < end) {
    size_t ascii_end = units.SkipAscii(i, end);
    out = units.CopyAscii(i, ascii_end, out);
    i = ascii_end;
    if (i == end) break;
    uint32_t unit = units[i++];
    // The second unit is read without a check because ScanUtf16 saw the whole pair, and `end`
    // never falls inside one. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (IsHighSurrogate(unit)) unit = 0x10000 + ((unit - 0xD800) << 10) + (units[i++] - 0xDC00);
    out = PutUtf8(out, unit);
  }
  return out;
}

std::string Utf16Problem(const Utf16Units& units, size_t bad) {
  uint32_t unit = units[bad];
  const std::string named = "unit 0x" + FormatHex(unit, 4);
  // The low surrogate of a good pair is consumed together with its high one, so one standing at
  // `bad` has no partner.
  if (IsLowSurrogate(unit)) return named + ", a low surrogate, follows no high surrogate";
  // Has to come before the last case, which reads the unit after `bad`.
  if (bad + 1 >= units.size()) return named + ", a high surrogate, is cut off by the end of the file";
  return named + ", a high surrogate, is followed by 0x" + FormatHex(units[bad + 1], 4) +
         ", which is not a low surrogate";
}

std::optional<EncodingError> DecodeUtf16(std::string_view bytes, const TextForm& form,
                                         const std::function<char*(size_t)>& allocate, ScanPath path) {
  // The mark does not become part of the text; an Encoder given the same form writes it again.
  if (form.byte_order_mark) bytes.remove_prefix(2);
  Utf16Units units(bytes, form.big_endian, TakesSse2(path));
  Utf16Scan scan = ScanUtf16(units);
  const bool odd = bytes.size() % 2 != 0;
  if (scan.bad == units.size() && !odd) {
    // `allocate` is called only once the whole input is known to be good, so on an error the
    // caller's buffer is never asked for.
    PutUtf16AsUtf8(units, scan.bad, allocate(scan.utf8_size));
    return std::nullopt;
  }
  // The character at fault stands on the line where the good text before
  // it ends.
  std::string before(scan.utf8_size, '\0');
  // Decoded only so that its line breaks can be counted for the error.
  PutUtf16AsUtf8(units, scan.bad, before.data());
  std::string reason = std::string("not valid UTF-16 ") + (form.big_endian ? "big" : "little") + "-endian: ";
  // A bad unit stands before an odd last byte, so it is the one reported when the input has both.
  if (scan.bad < units.size()) {
    reason += Utf16Problem(units, scan.bad);
  } else {
    reason += "the file has an odd number of bytes, and its last byte 0x" +
              FormatHex(static_cast<unsigned char>(bytes.back()), 2) + " is half a unit";
  }
  return EncodingError{LineNumberAt(before, before.size()), reason};
}

// ---- Windows-1252 ----

uint32_t Windows1252ToUnicode(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte;
}

// The Windows-1252 byte for `c`, or -1.
int UnicodeToWindows1252(uint32_t c) {
  // 0x80 to 0x9F are left to the table, as they are not their own code points there. U+20AC is
  // found at 0 and gives 0x80, U+0081 gives 0x81, and U+0080 is not in the table and gives -1.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (size_t k = 0; k < kWindows1252High.size(); ++k) {
    if (kWindows1252High[k] == c) return static_cast<int>(0x80 + k);
  }
  return -1;
}

bool EightAscii(const unsigned char* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  // The same bit is tested in each byte, so the byte order of the host does not matter. Eight
  // bytes must be readable at `p`.
  return (word & 0x8080808080808080ull) == 0;
}

void DecodeWindows1252(std::string_view bytes, const std::function<char*(size_t)>& allocate) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  // Every byte from 0x80 up takes two bytes in UTF-8, and those that stand
  // for a character above U+07FF three.
  size_t utf8_size = n;
  for (size_t i = 0; i < n; ++i) {
    if (i + 8 <= n && EightAscii(in + i)) {
      // The loop's own step adds the eighth.
      i += 7;
    } else if (in[i] >= 0x80) {
      // The byte itself is already in `utf8_size`: 0xE9 becomes two bytes and adds 1, 0x80 becomes
      // the three of U+20AC and adds 2.
      utf8_size += Utf8Length(Windows1252ToUnicode(in[i])) - 1;
    }
  }
  // The exact size, called for even when it is 0. The loop below must write just as many bytes as
  // were counted above.
  char* out = allocate(utf8_size);
  size_t i = 0;
  while (i < n) {
    if (i + 8 <= n && EightAscii(in + i)) {
      std::memcpy(out, in + i, 8);
      out += 8, i += 8;
      continue;
    }
    out = PutUtf8(out, Windows1252ToUnicode(in[i++]));
  }
}

// ---- Encoding ----

// Encodes well-formed UTF-8 as UTF-16; `out` has room for twice the input.
// Runs of ASCII are read sixteen bytes at a time with SSE2 when `sse2` is
// set, eight at a time otherwise.
char* PutUtf16(std::string_view text, bool big_endian, [[maybe_unused]] bool sse2, char* out) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = in + text.size();
  // Moves the captured `out` on by two bytes. Units are at most 0xFFFF; larger characters must be
  // split before they come here.
  auto put_unit = [&](uint32_t unit) {
    *out++ = static_cast<char>(big_endian ? unit >> 8 : unit & 0xFF);
    *out++ = static_cast<char>(big_endian ? unit & 0xFF : unit >> 8);
  };
  while (in < end) {
#if T3DCONV_HAVE_SSE2
    if (sse2 && end - in >= 16) {
      __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
      if (_mm_movemask_epi8(chunk) == 0) {
        const __m128i zero = _mm_setzero_si128();
        // Interleaving with zeros widens each byte to a unit: the zero first gives NUL then
        // character, which is big-endian, and the zero second gives little-endian.
        __m128i low = big_endian ? _mm_unpacklo_epi8(zero, chunk) : _mm_unpacklo_epi8(chunk, zero);
        __m128i high = big_endian ? _mm_unpackhi_epi8(zero, chunk) : _mm_unpackhi_epi8(chunk, zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), high);
        in += 16, out += 32;
        continue;
      }
    }
#endif
    if (end - in >= 8 && EightAscii(in)) {
      for (int k = 0; k < 8; ++k) put_unit(in[k]);
      in += 8;
      continue;
    }
    uint32_t c = TakeUtf8(in);
    if (c >= 0x10000) {
      // The reverse of the sum in PutUtf16AsUtf8: for U+1F600 the rest is 0xF600, whose upper bits
      // 0x3D give D83D and whose lower ten, 0x200, give DE00.
      put_unit(0xD800 + ((c - 0x10000) >> 10));
      put_unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put_unit(c);
    }
  }
  return out;
}

// Encodes well-formed UTF-8 as Windows-1252 until a character that has no
// byte there; returns its offset, or text size when all are written.
size_t PutWindows1252(std::string_view text, char*& out) {
  // `out` is taken by reference, so that after an early stop the caller still learns how far the
  // bytes written reach.
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* in = begin;
  const auto* end = in + text.size();
  while (in < end) {
    if (end - in >= 8 && EightAscii(in)) {
      std::memcpy(out, in, 8);
      out += 8, in += 8;
      continue;
    }
    // TakeUtf8 moves `in` past the character, while the offset returned must be that of its first
    // byte.
    const auto* at = in;
    int byte = UnicodeToWindows1252(TakeUtf8(in));
    if (byte < 0) return static_cast<size_t>(at - begin);
    *out++ = static_cast<char>(byte);
  }
  return text.size();
}

}  // namespace

std::optional<Encoding> ParseEncoding(std::string_view name) {
  struct Spelling {
    std::string_view name;
    Encoding encoding;
  };
  static constexpr Spelling kSpellings[] = {
      {"utf-8", Encoding::kUtf8},
      {"utf8", Encoding::kUtf8},
      {"utf-16", Encoding::kUtf16},
      {"utf16", Encoding::kUtf16},
      {"utf-16le", Encoding::kUtf16LittleEndian},
      {"utf16le", Encoding::kUtf16LittleEndian},
      {"utf-16be", Encoding::kUtf16BigEndian},
      {"utf16be", Encoding::kUtf16BigEndian},
      {"windows-1252", Encoding::kWindows1252},
      {"windows1252", Encoding::kWindows1252},
      {"cp1252", Encoding::kWindows1252},
      {"auto", Encoding::kAuto},
  };
  std::string lower(name);
  // Only ASCII letters are folded, which is enough for the spellings above and does not depend on
  // the locale.
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const Spelling& spelling : kSpellings) {
    if (lower == spelling.name) return spelling.encoding;
  }
  return std::nullopt;
}

// The byte order is lost here: both orders of UTF-16 become kUtf16. DescribeForm adds the order
// back in words.
Encoding ToEncoding(FormEncoding encoding) {
  switch (encoding) {
    case FormEncoding::kUtf16:
      return Encoding::kUtf16;
    case FormEncoding::kWindows1252:
      return Encoding::kWindows1252;
    case FormEncoding::kUtf8:
      break;
  }
  return Encoding::kUtf8;
}

// Each name returned is also a spelling ParseEncoding accepts, so a name shown to the user can be
// given back as an option. Keep the two in step.
std::string_view EncodingName(Encoding encoding) {
  switch (encoding) {
    case Encoding::kUtf8:
      return "utf-8";
    case Encoding::kUtf16:
      return "utf-16";
    case Encoding::kUtf16LittleEndian:
      return "utf-16le";
    case Encoding::kUtf16BigEndian:
      return "utf-16be";
    case Encoding::kWindows1252:
      return "windows-1252";
    case Encoding::kAuto:
      break;
  }
  return "auto";
}

std::string DescribeForm(const TextForm& form) {
  std::string text(EncodingName(ToEncoding(form.encoding)));
  if (form.encoding == FormEncoding::kUtf16) text += form.big_endian ? " big-endian" : " little-endian";
  if (form.byte_order_mark) text += " with byte-order mark";
  return text;
}

// Judges by the first two bytes alone: 'B' then NUL is little-endian, NUL then 'B' big-endian.
// Text beginning with a character outside ASCII is not recognised.
std::optional<TextForm> Utf16WithoutMark(std::string_view bytes) {
  if (bytes.size() < 2) return std::nullopt;
  if (IsAsciiCharacter(bytes[0]) && bytes[1] == 0) return TextForm{FormEncoding::kUtf16, false, false};
  if (bytes[0] == 0 && IsAsciiCharacter(bytes[1])) return TextForm{FormEncoding::kUtf16, true, false};
  return std::nullopt;
}

TextForm ResolveForm(std::string_view bytes, Encoding encoding) {
  if (encoding != Encoding::kUtf8 && encoding != Encoding::kWindows1252) {
    // A UTF-16 mark overrules the byte order asked for: FF FE under utf-16be is still read as
    // little-endian. When UTF-8 or Windows-1252 is asked for, the mark is not heeded here.
    if (StartsWith(bytes, kLittleEndianMark)) return {FormEncoding::kUtf16, false, true};
    if (StartsWith(bytes, kBigEndianMark)) return {FormEncoding::kUtf16, true, true};
  }
  switch (encoding) {
    case Encoding::kUtf8:
      break;
    case Encoding::kUtf16:
    case Encoding::kUtf16LittleEndian:
      return {FormEncoding::kUtf16, false, false};
    case Encoding::kUtf16BigEndian:
      return {FormEncoding::kUtf16, true, false};
    case Encoding::kWindows1252:
      return {FormEncoding::kWindows1252, false, false};
    case Encoding::kAuto:
      // Must be tried before the UTF-8 test, because NUL is valid in UTF-8 and ASCII text in
      // unmarked UTF-16 would pass it.
      if (auto form = Utf16WithoutMark(bytes)) return *form;
      // Windows-1252 comes last in the guessing, as its decoder accepts any bytes and so could not
      // rule itself out.
      if (FindInvalidUtf8(bytes)) return {FormEncoding::kWindows1252, false, false};
      break;
  }
  return {FormEncoding::kUtf8, false, StartsWith(bytes, kUtf8Mark)};
}

std::string InvalidUtf8Message(std::string_view bytes, std::string_view reason) {
  // The bytes FE and FF never occur in valid UTF-8, so a map with such a mark is bound to fail as
  // UTF-8, and the mark explains it better than a code page would.
  const bool utf16_mark = StartsWith(bytes, kLittleEndianMark) || StartsWith(bytes, kBigEndianMark);
  return "not valid UTF-8: " + std::string(reason) +
         (utf16_mark ? ". The map begins with a UTF-16 byte-order mark"
                     : ". Maps saved by older editors are often in a Windows code page");
}

std::optional<std::string> FormMismatch(std::string_view bytes, Encoding encoding) {
  // Applies whatever encoding was asked for, and comes first because a little-endian UTF-32 mark
  // would pass below for a UTF-16 one.
  if (StartsWithUtf32Mark(bytes)) {
    return std::string("the map begins with a UTF-32 ") + (bytes[0] == 0 ? "big" : "little") +
           "-endian byte-order mark, and UTF-32 is not supported; save the map as UTF-8 or UTF-16";
  }
  const bool utf16_mark = StartsWith(bytes, kLittleEndianMark) || StartsWith(bytes, kBigEndianMark);
  const std::optional<TextForm> unmarked = Utf16WithoutMark(bytes);
  auto looks_like = [](const TextForm& form) {
    return std::string("the map looks like UTF-16 ") + (form.big_endian ? "big" : "little") +
           "-endian without a byte-order mark";
  };
  switch (encoding) {
    case Encoding::kWindows1252:
      if (utf16_mark) return "the map begins with a UTF-16 byte-order mark, not windows-1252";
      if (unmarked) return looks_like(*unmarked) + ", not windows-1252";
      return std::nullopt;
    case Encoding::kUtf16:
    case Encoding::kUtf16LittleEndian:
    case Encoding::kUtf16BigEndian:
      break;
    case Encoding::kUtf8:
    case Encoding::kAuto:
      // For kUtf8, Decode itself looks for unmarked UTF-16 after this; for kAuto, ResolveForm has
      // already taken it into account.
      return std::nullopt;
  }
  if (utf16_mark) return std::nullopt;  // the mark gives the byte order
  if (StartsWith(bytes, kUtf8Mark)) return "the map begins with a UTF-8 byte-order mark, not UTF-16";
  if (BeginsWithTwoAsciiCharacters(bytes)) {
    return "the map does not look like UTF-16: it begins with two ASCII characters, which UTF-16 writes "
           "with a NUL byte each";
  }
  // Plain kUtf16 counts as little-endian here, as it does in ResolveForm when there is no mark.
  const bool big_endian_asked = encoding == Encoding::kUtf16BigEndian;
  if (unmarked && unmarked->big_endian != big_endian_asked) {
    return looks_like(*unmarked) + ", not " + (big_endian_asked ? "big" : "little") + "-endian";
  }
  return std::nullopt;
}

std::optional<Encoding> SuggestedEncoding(std::string_view bytes, Encoding encoding) {
  if (StartsWithUtf32Mark(bytes)) return std::nullopt;
  const bool utf16_mark = StartsWith(bytes, kLittleEndianMark) || StartsWith(bytes, kBigEndianMark);
  const std::optional<TextForm> unmarked = Utf16WithoutMark(bytes);
  // Reads `unmarked` without a check, so it may be called only where that is known to hold a
  // value.
  auto unmarked_order = [&] {
    return unmarked->big_endian ? Encoding::kUtf16BigEndian : Encoding::kUtf16LittleEndian;
  };
  switch (encoding) {
    case Encoding::kUtf8:
      // The order need not be named, since the mark will settle it.
      if (utf16_mark) return Encoding::kUtf16;
      if (unmarked) return unmarked_order();
      return Encoding::kWindows1252;
    case Encoding::kWindows1252:
      if (utf16_mark) return Encoding::kUtf16;
      if (unmarked) return unmarked_order();
      return std::nullopt;
    case Encoding::kUtf16:
    case Encoding::kUtf16LittleEndian:
    case Encoding::kUtf16BigEndian:
      break;
    case Encoding::kAuto:
      return std::nullopt;
  }
  // As FormMismatch tells them; past the start, a UTF-16 map is at fault
  // in itself.
  if (utf16_mark) return std::nullopt;
  if (StartsWith(bytes, kUtf8Mark)) return Encoding::kUtf8;
  // With two ASCII characters at the start kAuto cannot choose UTF-16, so it ends at UTF-8 or
  // Windows-1252.
  if (BeginsWithTwoAsciiCharacters(bytes)) return Encoding::kAuto;
  if (unmarked && unmarked->big_endian != (encoding == Encoding::kUtf16BigEndian)) return unmarked_order();
  return std::nullopt;
}

std::string Utf16WithoutMarkMessage(const TextForm& form) {
  if (form.big_endian) {
    return "the map looks like UTF-16 big-endian without a byte-order mark (a NUL byte, then a character), "
           "not UTF-8";
  }
  return "the map looks like UTF-16 little-endian without a byte-order mark (a character, then a NUL byte), "
         "not UTF-8";
}

std::optional<EncodingError> DecodeTo(std::string_view bytes, const TextForm& form,
                                      const std::function<char*(size_t)>& allocate, ScanPath path) {
  switch (form.encoding) {
    case FormEncoding::kUtf16:
      return DecodeUtf16(bytes, form, allocate, path);
    case FormEncoding::kWindows1252:
      DecodeWindows1252(bytes, allocate);
      // Every byte has a character in this mapping, so this decoding cannot fail.
      return std::nullopt;
    case FormEncoding::kUtf8:
      break;
  }
  if (auto error = FindInvalidUtf8(bytes, path)) {
    return EncodingError{LineNumberAt(bytes, error->offset), InvalidUtf8Message(bytes, error->reason)};
  }
  // The bytes are copied whole, a UTF-8 byte-order mark included. For an empty map `allocate` is
  // not called at all, unlike in the other two forms.
  if (!bytes.empty()) std::memcpy(allocate(bytes.size()), bytes.data(), bytes.size());
  return std::nullopt;
}

Decoded Decode(std::string_view bytes, Encoding encoding) {
  Decoded decoded;
  // Set before any check, so the caller has the form even when an error is returned.
  decoded.form = ResolveForm(bytes, encoding);
  if (auto mismatch = FormMismatch(bytes, encoding)) {
    decoded.error = EncodingError{1, *mismatch};
    return decoded;
  }
  if (decoded.form.encoding == FormEncoding::kUtf8) {
    // Can only be met when UTF-8 was asked for by name, since kAuto resolves such bytes to UTF-16.
    // Without it the NULs would pass as valid UTF-8 and end up in the text.
    if (auto form = Utf16WithoutMark(bytes)) {
      decoded.error = EncodingError{1, Utf16WithoutMarkMessage(*form)};
      return decoded;
    }
  }
  decoded.error = DecodeTo(bytes, decoded.form, [&](size_t size) {
    decoded.text.resize(size);
    return decoded.text.data();
  });
  return decoded;
}

Encoder::Encoder(const TextForm& form, ScanPath path) : form_(form), path_(path) {
  // Written once here, so that later calls to Append add no further marks. A UTF-8 mark is not
  // written, because DecodeTo leaves it in the text.
  if (form.encoding == FormEncoding::kUtf16 && form.byte_order_mark) {
    std::string_view mark = form.big_endian ? kBigEndianMark : kLittleEndianMark;
    bytes_.push_back(mark[0]);
    bytes_.push_back(mark[1]);
  }
}

std::optional<EncodeFailure> Encoder::Append(std::string_view text) {
  // Each piece is checked alone, so a character must not be split between two calls. A piece that
  // fails here adds nothing, and the offset counts from the start of this piece, not of all the
  // text.
  if (auto error = FindInvalidUtf8(text, path_))
    return EncodeFailure{error->offset, "not valid UTF-8: " + error->reason};
  const size_t start = bytes_.size();
  switch (form_.encoding) {
    case FormEncoding::kUtf16: {
      // A character takes at most twice as many bytes in UTF-16 as in UTF-8.
      bytes_.resize(start + 2 * text.size());
      // The pointer is taken after the resize, which may move the buffer. The resize that follows
      // cuts off the room not used.
      char* end = PutUtf16(text, form_.big_endian, TakesSse2(path_), bytes_.data() + start);
      bytes_.resize(static_cast<size_t>(end - bytes_.data()));
      return std::nullopt;
    }
    case FormEncoding::kWindows1252: {
      // Enough room, as a character takes one byte in Windows-1252 and at least one in UTF-8.
      bytes_.resize(start + text.size());
      char* out = bytes_.data() + start;
      size_t stop = PutWindows1252(text, out);
      // Done before the failure is looked at, so the characters ahead of the one at fault stay in
      // `bytes_`.
      bytes_.resize(static_cast<size_t>(out - bytes_.data()));
      if (stop == text.size()) return std::nullopt;
      const auto* at = reinterpret_cast<const unsigned char*>(text.data() + stop);
      return EncodeFailure{
          stop, "character U+" + FormatHex(TakeUtf8(at), 4) + " cannot be written in windows-1252"};
    }
    case FormEncoding::kUtf8:
      break;
  }
  bytes_.append(text);
  return std::nullopt;
}

Encoded Encode(std::string_view text, const TextForm& form, ScanPath path) {
  Encoder encoder(form, path);
  Encoded encoded;
  if (auto failure = encoder.Append(text)) {
    // The text is passed in one piece, so the offset within the piece is also the offset in the
    // whole text. `bytes` is left empty on failure, even if part was encoded.
    encoded.error = EncodingError{LineNumberAt(text, failure->offset), failure->reason};
    return encoded;
  }
  encoded.bytes = std::move(encoder.bytes());
  return encoded;
}

}  // namespace t3d
