// Maps that come on a descriptor and go to one: the command's "-", standard
// input in and standard output out.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "converter/converter.h"
#include "driver/line_writer.h"

namespace t3d {

void Converter::ReadInput(int fd) {
  // A regular file is read in one go (the byte more lets the read see its
  // end); a pipe gives no size in advance and is read in doubling steps.
  size_t first = 1 << 16;
  struct stat info;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    first = static_cast<size_t>(info.st_size) + 1;
  }
  std::string text;
  size_t used = 0;
  for (;;) {
    if (used == text.size()) text.resize(std::max(first, text.size() * 2));
    ssize_t got = ::read(fd, text.data() + used, text.size() - used);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw ConversionError(0, std::string("cannot read the map: ") + std::strerror(errno));
    if (got == 0) break;
    used += static_cast<size_t>(got);
  }
  text.resize(used);
  LoadBytes(std::move(text));
}

void Converter::WriteOutput(int fd) {
  bool written = form().encoding == Encoding::kUtf8
                     ? WriteLines(fd, lines)
                     : WriteBytes([&](std::string_view bytes) { return WriteAllBytes(fd, bytes); });
  if (!written) {
    throw ConversionError(0, std::string("cannot write the converted map: ") + std::strerror(errno));
  }
  Say("Info: Output file written, proceeding to the next file, if any.");
}

}  // namespace t3d
