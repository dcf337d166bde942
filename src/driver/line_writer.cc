#include "driver/line_writer.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <vector>

namespace t3d {

namespace {

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// Sends the lines with writev. Long stretches go out straight from where
// they are kept: a line whose line feed follows it in memory goes with it
// (LineBuffer guarantees that the byte after every line can be read),
// and lines that stand next to each other in the input join into one piece,
// so an unchanged part of the map is written without being copied. Short
// scattered pieces (rewritten and inserted lines, the stretches between
// them) are gathered into a staging buffer instead, as the kernel's cost
// per piece would outweigh copying them.
class LineWriter {
 public:
  explicit LineWriter(int fd) : fd_(fd) { staging_.reserve(kStagingSize); }

  void Add(std::string_view line) {
    const char* data = line.data();
    size_t size = line.size();
    bool ends_with_newline = data != nullptr && data[size] == '\n';
    if (ends_with_newline) ++size;
    Append(data, size);
    if (!ends_with_newline) Append(kNewline, 1);
  }

  bool Finish() {
    Flush();
    return ok_;
  }

 private:
  static constexpr char kNewline[] = "\n";
  static constexpr size_t kMaxPieces = 1024;
  static constexpr size_t kStagingSize = size_t{1} << 20;
  static constexpr size_t kDirectPiece = 4096;  // shorter pieces are copied

  void Append(const char* data, size_t size) {
    if (size == 0) return;
    if (!pieces_.empty() && End(pieces_.back()) == data && !InStaging(pieces_.back())) {
      pieces_.back().iov_len += size;  // the next bytes of the same stretch
      return;
    }
    if (!pieces_.empty() && !InStaging(pieces_.back()) && pieces_.back().iov_len < kDirectPiece) {
      // The previous stretch ended short: copy it rather than send it alone.
      iovec last = pieces_.back();
      pieces_.pop_back();
      Stage(static_cast<const char*>(last.iov_base), last.iov_len);
    }
    if (size < kDirectPiece && size <= kStagingSize) {
      Stage(data, size);
    } else {
      Push(data, size);
    }
  }

  void Stage(const char* data, size_t size) {
    // Flushing empties the staging buffer, so it happens before copying.
    if (staging_.size() + size > kStagingSize || pieces_.size() == kMaxPieces) Flush();
    char* dest = staging_.data() + staging_.size();
    staging_.insert(staging_.end(), data, data + size);
    if (!pieces_.empty() && InStaging(pieces_.back()) && End(pieces_.back()) == dest) {
      pieces_.back().iov_len += size;
    } else {
      pieces_.push_back({dest, size});
    }
  }

  void Push(const char* data, size_t size) {
    if (pieces_.size() == kMaxPieces) Flush();
    pieces_.push_back({const_cast<char*>(data), size});
  }

  static const char* End(const iovec& piece) {
    return static_cast<const char*>(piece.iov_base) + piece.iov_len;
  }
  bool InStaging(const iovec& piece) const {
    auto* base = static_cast<const char*>(piece.iov_base);
    return base >= staging_.data() && base < staging_.data() + staging_.capacity();
  }

  void Flush() {
    size_t first = 0;
    while (ok_ && first < pieces_.size()) {
      int count = static_cast<int>(std::min(pieces_.size() - first, kMaxPieces));
      ssize_t written = ::writev(fd_, pieces_.data() + first, count);
      if (written < 0) {
        if (errno == EINTR) continue;
        ok_ = false;
        break;
      }
      // Skip what went out; a short write leaves part of a piece.
      auto left = static_cast<size_t>(written);
      while (first < pieces_.size() && left >= pieces_[first].iov_len) left -= pieces_[first++].iov_len;
      if (left > 0) {
        iovec& partial = pieces_[first];
        ok_ = WriteAll(fd_, static_cast<const char*>(partial.iov_base) + left, partial.iov_len - left);
        ++first;
      }
    }
    pieces_.clear();
    staging_.clear();
  }

  int fd_;
  bool ok_ = true;
  std::vector<iovec> pieces_;
  std::vector<char> staging_;  // never grows past its reserved size
};

}  // namespace

bool WriteAllBytes(int fd, std::string_view bytes) { return WriteAll(fd, bytes.data(), bytes.size()); }

bool WriteLines(int fd, const LineBuffer& lines) {
  LineWriter writer(fd);
  lines.ForEach([&](std::string_view line) { writer.Add(line); });
  return writer.Finish();
}

}  // namespace t3d
