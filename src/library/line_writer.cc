#include "library/line_writer.h"

#include <string_view>
#include <vector>

namespace t3d {

bool WriteAllPieces(std::span<const std::string_view> pieces, const WriteSomeBytes& write_some) {
  std::vector<std::string_view> rest(pieces.begin(), pieces.end());
  size_t first = 0;
  for (;;) {
    while (first < rest.size() && rest[first].empty()) ++first;
    if (first == rest.size()) return true;
    std::optional<size_t> written = write_some(std::span(rest).subspan(first));
    if (!written) return false;
    // Skip what went out; a short write leaves part of a piece.
    size_t left = *written;
    while (left > 0 && first < rest.size() && left >= rest[first].size()) left -= rest[first++].size();
    if (left > 0 && first < rest.size()) rest[first].remove_prefix(left);
  }
}

namespace {

// Gathers the lines into pieces for a gathering write (writev). Long
// stretches go out straight from where they are kept: a line whose line
// feed follows it in memory goes with it (LineBuffer guarantees that the
// byte after every line can be read), and lines that stand next to each
// other in the input join into one piece, so an unchanged part of the map
// is written without being copied. Every stretch starts as such a piece;
// one that ends short (a rewritten or inserted line, or the few lines
// between two of them) is moved into a staging buffer instead, as the
// system's cost per piece would outweigh copying it.
class LineWriter {
 public:
  explicit LineWriter(const PieceSink& sink) : sink_(sink) { staging_.reserve(kStagingSize); }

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
  // Shorter stretches are copied. A large map has a rewritten line every
  // kilobyte or so; below this size the system's cost per piece is above
  // that of copying it.
  static constexpr size_t kDirectPiece = 512;

  void Append(const char* data, size_t size) {
    if (size == 0) return;
    if (!pieces_.empty() && End(pieces_.back()) == data && !InStaging(pieces_.back())) {
      Extend(pieces_.back(), size);  // the next bytes of the same stretch
      return;
    }
    if (!pieces_.empty() && !InStaging(pieces_.back()) && pieces_.back().size() < kDirectPiece) {
      // The previous stretch ended short: copy it rather than send it alone.
      std::string_view last = pieces_.back();
      pieces_.pop_back();
      Stage(last.data(), last.size());
    }
    Push(data, size);  // a new stretch
  }

  void Stage(const char* data, size_t size) {
    // Flushing empties the staging buffer, so it happens before copying.
    if (staging_.size() + size > kStagingSize || pieces_.size() == kMaxPieces) Flush();
    char* dest = staging_.data() + staging_.size();
    staging_.insert(staging_.end(), data, data + size);
    if (!pieces_.empty() && InStaging(pieces_.back()) && End(pieces_.back()) == dest) {
      Extend(pieces_.back(), size);
    } else {
      pieces_.emplace_back(dest, size);
    }
  }

  void Push(const char* data, size_t size) {
    if (pieces_.size() == kMaxPieces) Flush();
    pieces_.emplace_back(data, size);
  }

  static const char* End(std::string_view piece) { return piece.data() + piece.size(); }
  static void Extend(std::string_view& piece, size_t size) { piece = {piece.data(), piece.size() + size}; }
  bool InStaging(std::string_view piece) const {
    return piece.data() >= staging_.data() && piece.data() < staging_.data() + staging_.capacity();
  }

  void Flush() {
    if (ok_ && !pieces_.empty()) ok_ = sink_(pieces_);
    pieces_.clear();
    staging_.clear();
  }

  const PieceSink& sink_;
  bool ok_ = true;
  std::vector<std::string_view> pieces_;
  std::vector<char> staging_;  // never grows past its reserved size
};

}  // namespace

bool WriteLines(const LineBuffer& lines, const PieceSink& sink) {
  LineWriter writer(sink);
  lines.ForEach([&](std::string_view line) { writer.Add(line); });
  return writer.Finish();
}

bool WriteConvertedMap(const Converter& converter, const PieceSink& sink) {
  if (converter.form().encoding == FormEncoding::kUtf8) return WriteLines(converter.lines, sink);
  return converter.WriteBytes([&](std::string_view bytes) { return sink({&bytes, 1}); });
}

}  // namespace t3d
