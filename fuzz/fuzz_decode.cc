// libFuzzer target: the text encodings of maps, on arbitrary bytes.
//
// For each encoding (utf-8, utf-16, windows-1252, auto), beyond crashes and
// sanitizer reports, it checks:
//   - decoding gives valid UTF-8, and encoding that text in the form chosen
//     gives back exactly the bytes (every valid input round-trips);
//   - bytes plainly in another encoding than the one asked for (a UTF-32
//     mark, say) fail at line 1; otherwise auto fails only on what it takes
//     for UTF-16, and Windows-1252 never;
//   - an error names a line of the text, 1 at least;
//   - the converter reads the bytes as Decode does: the same error, or the
//     same lines;
//   - a map that was read can always be written back: converted in that
//     encoding, its output encodes and decodes again.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "converter/converter.h"
#include "converter/encoding.h"
#include "converter/text_lines.h"

namespace {

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

std::string Lines(const t3d::Converter& converter) {
  std::string text;
  converter.lines.ForEach([&](std::string_view line) { text.append(line).push_back('\n'); });
  return text;
}

void CheckEncoding(std::string_view bytes, t3d::Encoding encoding) {
  t3d::Decoded decoded = t3d::Decode(bytes, encoding);
  Check(decoded.form == t3d::ResolveForm(bytes, encoding), "Decode uses the form ResolveForm chose");
  if (decoded.error) {
    Check(decoded.error->line >= 1, "an error names a line");
    Check(!decoded.error->reason.empty(), "an error says why");
    if (auto mismatch = t3d::FormMismatch(bytes, encoding)) {
      Check(decoded.error->line == 1 && decoded.error->reason == *mismatch,
            "bytes plainly in another encoding fail at line 1");
    } else {
      Check(decoded.form.encoding != t3d::FormEncoding::kWindows1252, "Windows-1252 reads any bytes");
      Check(encoding != t3d::Encoding::kAuto || decoded.form.encoding == t3d::FormEncoding::kUtf16,
            "auto fails only on UTF-16");
    }
  } else {
    Check(!t3d::FindInvalidUtf8(decoded.text), "decoded text is UTF-8");
    t3d::Encoded encoded = t3d::Encode(decoded.text, decoded.form);
    Check(!encoded.error, "decoded text encodes again");
    Check(encoded.bytes == bytes, "decoding then encoding gives back the bytes");
  }

  // The converter's reading agrees with Decode.
  t3d::Converter converter;
  converter.SetEncoding(encoding);
  try {
    converter.LoadBytes(std::string(bytes));
  } catch (const t3d::ConversionError& error) {
    Check(decoded.error.has_value(), "the converter fails only where Decode does");
    Check(error.line() == decoded.error->line && error.what() == decoded.error->reason,
          "the converter names the same line and reason as Decode");
    return;
  }
  Check(!decoded.error, "the converter reads what Decode reads");
  Check(converter.form() == decoded.form, "the converter chooses the same form");
  std::string expected;
  for (std::string_view line : t3d::SplitLines(decoded.text)) expected.append(line).push_back('\n');
  Check(Lines(converter) == expected, "the converter holds the decoded lines");

  // Whatever the pass makes of it can be written in the same form.
  try {
    converter.parseT3D();
  } catch (const t3d::ConversionError&) {
    return;  // a bad number: a normal outcome
  }
  std::string output;
  try {
    output = converter.OutputBytes();
  } catch (const t3d::ConversionError&) {
    Check(false, "a converted map can be written back in its form");
  }
  std::string again;
  auto allocate = [&](size_t size) {
    again.resize(size);
    return again.data();
  };
  Check(!t3d::DecodeTo(output, converter.form(), allocate), "the output reads back");
  Check(again == converter.OutputText(), "the output reads back as the converted text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (t3d::Encoding encoding :
       {t3d::Encoding::kUtf8, t3d::Encoding::kUtf16, t3d::Encoding::kWindows1252, t3d::Encoding::kAuto}) {
    CheckEncoding(bytes, encoding);
  }
  return 0;
}
