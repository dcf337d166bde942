#include "cli/encoding_advice.h"

namespace t3d {

namespace {

// For a map given as UTF-8 that is not: `how` to convert it first with
// iconv. Windows has none to point to, and --encoding=auto reads both.
std::string UseAutoOr(std::string_view how, System system) {
  if (system == System::kWindows) return "; use --encoding=auto";
  return "; use --encoding=auto, or convert the file to UTF-8 first" + std::string(how);
}

}  // namespace

std::string EncodingAdvice(t3dconv::Encoding asked, std::optional<t3dconv::Encoding> suggested,
                           System system) {
  using t3dconv::Encoding;
  if (!suggested) return {};
  // Another encoding than UTF-8 asked for: auto tells them all apart.
  if (asked != Encoding::kUtf8) return "; try --encoding=auto";
  switch (*suggested) {
    case Encoding::kUtf16:
      return UseAutoOr(" with iconv -f UTF-16 -t UTF-8", system);
    case Encoding::kWindows1252:
      return UseAutoOr(", for example with iconv -f WINDOWS-1252 -t UTF-8", system);
    case Encoding::kUtf16BigEndian:
      return "; use --encoding=auto (--encoding=utf-16 reads little-endian when there is no mark)";
    case Encoding::kUtf16LittleEndian:
      return "; use --encoding=utf-16";
    case Encoding::kUtf8:
    case Encoding::kAuto:
      break;
  }
  return "; try --encoding=auto";
}

void AddEncodingAdvice(t3dconv::Result& result, t3dconv::Encoding asked, System system) {
  if (result.errorKind != t3dconv::ErrorKind::kInvalidEncoding) return;
  result.error += EncodingAdvice(asked, result.suggestedEncoding, system);
}

}  // namespace t3d
