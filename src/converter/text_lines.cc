#include "converter/text_lines.h"

#include <cstdint>
#include <cstring>

namespace t3d {

namespace {

constexpr unsigned char kSeparatorLead = 0xE2;  // U+2028 is E2 80 A8, U+2029 E2 80 A9

std::string HexByte(unsigned char byte) {
  static const char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 0xF];
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the terminator starting at `pos`, or 0 when none starts there.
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
  if (text.size() >= 3 && TerminatorLength(text, text.size() - 3) == 3) return 3;
  return 0;
}

// Finds terminators left to right. It remembers where each of the three
// bytes that can begin one was last seen, so a file that uses only one kind
// of terminator is still searched in linear time with memchr.
class TerminatorFinder {
 public:
  explicit TerminatorFinder(std::string_view text) : text_(text) {}

  // The next terminator at or after `pos`: its position, or text size.
  size_t Next(size_t pos) {
    for (;;) {
      size_t lf = Refresh(lf_, '\n', pos);
      size_t cr = Refresh(cr_, '\r', pos);
      size_t lead = Refresh(lead_, kSeparatorLead, pos);
      size_t first = lf < cr ? lf : cr;
      if (lead < first) {
        if (TerminatorLength(text_, lead) == 3) return lead;
        pos = lead + 1;  // an E2 that starts some other character
        continue;
      }
      return first;
    }
  }

 private:
  size_t Refresh(size_t& cached, char byte, size_t pos) {
    if (cached < pos || cached == kUnknown) {
      const void* hit = std::memchr(text_.data() + pos, byte, text_.size() - pos);
      cached = hit ? static_cast<size_t>(static_cast<const char*>(hit) - text_.data()) : text_.size();
    }
    return cached;
  }

  static constexpr size_t kUnknown = SIZE_MAX;
  std::string_view text_;
  size_t lf_ = kUnknown, cr_ = kUnknown, lead_ = kUnknown;
};

}  // namespace

std::optional<Utf8Error> FindInvalidUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  size_t i = 0;
  while (i < size) {
    // Most of a map is ASCII: skip it eight bytes at a time.
    while (i + 8 <= size) {
      uint64_t word;
      std::memcpy(&word, bytes + i, 8);
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= size) break;
    unsigned char lead = bytes[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    size_t length;
    uint32_t min_value;
    uint32_t value;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, min_value = 0x80, value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, min_value = 0x800, value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, min_value = 0x10000, value = lead & 0x07;
    } else if (lead == 0xC0 || lead == 0xC1) {
      return Utf8Error{i, "byte " + HexByte(lead) + " starts an overlong encoding"};
    } else if (IsContinuation(lead)) {
      return Utf8Error{i, "byte " + HexByte(lead) + " continues no character"};
    } else {
      return Utf8Error{i, "byte " + HexByte(lead) + " never occurs in UTF-8"};
    }
    for (size_t k = 1; k < length; ++k) {
      if (i + k >= size) {
        return Utf8Error{i, "byte " + HexByte(lead) + " starts a character cut off by the end of the file"};
      }
      if (!IsContinuation(bytes[i + k])) {
        return Utf8Error{i, "byte " + HexByte(lead) + " is followed by " + HexByte(bytes[i + k]) +
                                ", which does not continue a character"};
      }
      value = (value << 6) | (bytes[i + k] & 0x3F);
    }
    if (value < min_value) {
      return Utf8Error{i, "byte " + HexByte(lead) + " starts an overlong encoding"};
    }
    if (value >= 0xD800 && value <= 0xDFFF) {
      return Utf8Error{i, "byte " + HexByte(lead) + " starts an encoded surrogate"};
    }
    if (value > 0x10FFFF) {
      return Utf8Error{i, "byte " + HexByte(lead) + " starts a code point beyond U+10FFFF"};
    }
    i += length;
  }
  return std::nullopt;
}

size_t LineNumberAt(std::string_view text, size_t offset) {
  TerminatorFinder finder(text.substr(0, offset));
  size_t line = 1;
  for (size_t pos = finder.Next(0); pos < offset; pos = finder.Next(pos)) {
    ++line;
    pos += TerminatorLength(text.substr(0, offset), pos);
  }
  return line;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  text.remove_suffix(TrailingTerminatorLength(text));
  std::vector<std::string_view> lines;
  if (text.empty()) return lines;
  TerminatorFinder finder(text);
  size_t start = 0;
  for (;;) {
    size_t end = finder.Next(start);
    lines.push_back(text.substr(start, end - start));
    if (end == text.size()) break;
    start = end + TerminatorLength(text, end);
    if (start == text.size()) break;  // a final terminator opens no line
  }
  return lines;
}

}  // namespace t3d
