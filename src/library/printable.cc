#include "library/printable.h"

#include <optional>

#include "converter/text_lines.h"

namespace t3d {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendEscape(std::string& out, std::string_view prefix, unsigned char value) {
  out += prefix;
  // The high half comes first: 0x1b splits into 1 and 11, giving "1b".
  out.push_back(kHexDigits[value >> 4]);
  out.push_back(kHexDigits[value & 15]);
}

// Whether the character at `text[i]` is one Printable writes out: a C0
// control or DEL, or a C1 control (U+0080 to U+009F: C2 followed by 80 to
// 9F).
bool IsControlAt(std::string_view text, size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (c < 0x20 || c == 0x7F) return true;
  return c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0;
}

// Appends valid UTF-8, escaping its control characters. The text between
// them goes in one piece: a summary's line may hold a million names.
void AppendValid(std::string& out, std::string_view text) {
  size_t plain = 0;  // text[plain, i) is yet to be copied as it is
  for (size_t i = 0; i < text.size(); ++i) {
    if (!IsControlAt(text, i)) continue;
    out.append(text.substr(plain, i - plain));
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == 0xC2) {
      AppendEscape(out, "\\u00", static_cast<unsigned char>(text[++i]));
    } else {
      AppendEscape(out, "\\x", c);
    }
    plain = i + 1;
  }
  out.append(text.substr(plain));
}

}  // namespace

bool IsPrintable(std::string_view text) {
  if (FindInvalidUtf8(text)) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsControlAt(text, i)) return false;
  }
  return true;
}

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendPrintable(out, text);
  return out;
}

void AppendPrintable(std::string& out, std::string_view text) {
  while (std::optional<Utf8Error> error = FindInvalidUtf8(text)) {
    AppendValid(out, text.substr(0, error->offset));
    AppendEscape(out, "\\x", static_cast<unsigned char>(text[error->offset]));
    text.remove_prefix(error->offset + 1);
  }
  AppendValid(out, text);
}

}  // namespace t3d
