// Text encodings of map files.
//
// The converter works on UTF-8. Level editors save T3D in the system's ANSI
// code page (Windows-1252 in Western Europe and America) or, when a map
// holds characters beyond it, as UTF-16 little-endian with a byte-order
// mark, and they read back only what they write. A map in one of those is
// decoded to UTF-8 before conversion and the result encoded back to the
// same form, byte-order mark included. Line ends are recognised in the
// decoded text (LF, CR, CR LF, U+2028, U+2029), so errors name the same
// line in every encoding.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "converter/simd.h"
#include "t3dconv/t3dconv.h"

namespace t3d {

// The encoding a map is to be read in, as the library's users ask for it:
// one of five (UTF-16 in three: by its mark, or little-endian or big-endian
// without one), or kAuto to have ResolveForm choose.
using t3dconv::Encoding;

// "utf-8", "utf-16", "utf-16le", "utf-16be", "windows-1252" or "auto", in
// any case and with the usual other spellings ("utf8", "UTF16LE", "cp1252",
// "windows1252"); nothing for another name. EncodingName gives the first.
std::optional<Encoding> ParseEncoding(std::string_view name);
std::string_view EncodingName(Encoding encoding);

// The encoding a map is actually read in: what an Encoding resolves to, so
// one of the three and never auto.
enum class FormEncoding { kUtf8, kUtf16, kWindows1252 };

// The Encoding that asks for `encoding` itself.
Encoding ToEncoding(FormEncoding encoding);

// How a map's bytes are laid out: what it was read as and is written back as.
struct TextForm {
  FormEncoding encoding = FormEncoding::kUtf8;
  bool big_endian = false;  // UTF-16 only
  // The bytes begin with a byte-order mark. A UTF-16 mark is dropped when
  // decoding and written again when encoding. A UTF-8 mark (EF BB BF) is
  // text like any other character and stays at the start of the first line.
  bool byte_order_mark = false;

  bool operator==(const TextForm&) const = default;
};

// "utf-8", "utf-16 little-endian with byte-order mark", "windows-1252"...
std::string DescribeForm(const TextForm& form);

// The form `encoding` reads `bytes` in. For the UTF-16 encodings a
// byte-order mark decides the byte order, whichever the encoding names; the
// encoding's own order (little-endian for kUtf16) holds for bytes without
// one. For kAuto, a UTF-16 byte-order mark
// means UTF-16; so do first two bytes that are an ASCII character other than
// NUL and a NUL (little-endian without a mark) or the reverse (big-endian);
// otherwise valid UTF-8, with or without its mark, means UTF-8; otherwise
// Windows-1252.
TextForm ResolveForm(std::string_view bytes, Encoding encoding);

// Whether the first two bytes look like UTF-16 without a byte-order mark,
// as ResolveForm judges them for kAuto; which byte order if so.
std::optional<TextForm> Utf16WithoutMark(std::string_view bytes);

// Why a map's text cannot be read or written in its encoding, and on which
// 1-based line (counted in the decoded text).
struct EncodingError {
  size_t line = 0;
  std::string reason;
};

// Why `bytes` are plainly not in the form `encoding` resolves to, as the
// message of an error on line 1; nothing when they may be. The message
// gives no advice: SuggestedEncoding tells what to read them in instead. Decoding such
// bytes would not fail, or not at once, but would turn every character
// into another: a UTF-32 byte-order mark (for any encoding: UTF-32 is not
// read), a UTF-8 mark or two ASCII characters at the start of a map asked
// for as UTF-16, UTF-16 of the other byte order than the one asked for,
// and UTF-16 asked for as Windows-1252. A map begins with ASCII text
// ("Begin Map"), which UTF-16 writes with a NUL byte per character.
std::optional<std::string> FormMismatch(std::string_view bytes, Encoding encoding);

// The encoding that `bytes`, which failed to read in `encoding`, seem to
// be in, for a caller to read them in instead: for bytes read as UTF-8 that
// are not (a UTF-16 byte-order mark gives kUtf16, a start that looks like
// UTF-16 without one the byte order it looks like, anything else
// kWindows1252, the code page older editors save in), and for those
// FormMismatch refuses (kAuto for text that may be UTF-8 or Windows-1252).
// Nothing where there is no telling: UTF-32, and UTF-16 at fault past its
// start.
std::optional<Encoding> SuggestedEncoding(std::string_view bytes, Encoding encoding);

// The message for bytes read as UTF-8 that are not, with what their start
// tells of them: `reason` is what FindInvalidUtf8 found.
std::string InvalidUtf8Message(std::string_view bytes, std::string_view reason);

// The message for bytes read as UTF-8 whose start looks like UTF-16
// without a byte-order mark (`form` as given by Utf16WithoutMark).
std::string Utf16WithoutMarkMessage(const TextForm& form);

struct Decoded {
  std::string text;  // UTF-8, without a UTF-16 byte-order mark
  TextForm form;
  std::optional<EncodingError> error;
};

// Decodes `bytes` to UTF-8 in the form `encoding` resolves to. UTF-8 is
// checked and copied (the converter itself reads UTF-8 in place).
Decoded Decode(std::string_view bytes, Encoding encoding);

// Decodes `bytes`, which are in `form`, to UTF-8 written where
// `allocate(size)` says, called once with the exact size of the text when
// the bytes are valid. (A map's decoded text is as large as the map: the
// converter puts it on huge pages, see big_vector.h.) UTF-16 is read, and
// UTF-8 checked, sixteen bytes at a time where `path` allows.
std::optional<EncodingError> DecodeTo(std::string_view bytes, const TextForm& form,
                                      const std::function<char*(size_t size)>& allocate,
                                      ScanPath path = ScanPath::kFastest);

// A character that cannot be encoded, at a byte offset of the UTF-8 text.
struct EncodeFailure {
  size_t offset = 0;
  std::string reason;
};

// Appends UTF-8 text, in pieces of whole characters, to bytes in a form.
// The byte-order mark of a UTF-16 form is written first. The text is
// checked, and encoded as UTF-16, sixteen bytes at a time where `path`
// allows.
class Encoder {
 public:
  explicit Encoder(const TextForm& form, ScanPath path = ScanPath::kFastest);
  // Encodes `text` onto bytes(); on failure bytes() keeps what was encoded
  // before the character at fault. The caller may take the bytes out of
  // bytes() between calls.
  std::optional<EncodeFailure> Append(std::string_view text);
  std::string& bytes() { return bytes_; }

 private:
  TextForm form_;
  ScanPath path_;
  std::string bytes_;
};

struct Encoded {
  std::string bytes;
  std::optional<EncodingError> error;  // the line of the character at fault
};

// Encodes UTF-8 `text` in `form`, as Encoder does.
Encoded Encode(std::string_view text, const TextForm& form, ScanPath path = ScanPath::kFastest);

}  // namespace t3d
