// Maps that come on standard input and go to standard output: the
// command's "-".

#include "converter/converter.h"
#include "library/file_system.h"
#include "library/line_writer.h"

namespace t3d {

void Converter::ReadStandardInput() {
  FileContent content = t3d::ReadStandardInput();
  if (content.status != FileContent::Status::kRead) {
    throw ConversionError(0, "cannot read the map: " + content.reason);
  }
  LoadBytes(std::move(content.text));
}

void Converter::WriteStandardOutput() {
  std::string reason;
  if (!WriteConvertedMap(*this, [&](std::span<const std::string_view> pieces) {
        return t3d::WriteStandardOutput(pieces, reason);
      })) {
    throw ConversionError(0, "cannot write the converted map: " + reason);
  }
  Say("Info: Output file written, proceeding to the next file, if any.");
}

}  // namespace t3d
