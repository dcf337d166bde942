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
// is written without being copied. A stretch that ends short (a rewritten
// or inserted line, or the few lines between two of them) is copied into a
// staging buffer instead, as the system's cost per piece would outweigh
// copying it.
class LineWriter {
 public:
  explicit LineWriter(const PieceSink& sink) : sink_(sink) { staging_.reserve(kStagingSize); }

  void Add(std::string_view line) {
    const char* data = line.data();
    const size_t size = line.size();
    if (data != nullptr && data[size] == '\n') {
      // Most lines go on from where the stretch in hand ends.
      if (data != stretch_end_) StartStretch(data);
      stretch_end_ = data + size + 1;
      return;
    }
    StartStretch(data);
    stretch_end_ = data + size;
    StartStretch(kNewline);
    stretch_end_ = kNewline + 1;
  }

  bool Finish() {
    EndStretch();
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

  // Ends the stretch in hand and starts an empty one at `data`.
  void StartStretch(const char* data) {
    EndStretch();
    stretch_begin_ = stretch_end_ = data;
  }

  // Hands the stretch in hand on: from where it stands, or copied if short.
  void EndStretch() {
    const auto size = static_cast<size_t>(stretch_end_ - stretch_begin_);
    if (size == 0) return;
    if (size < kDirectPiece) {
      Stage(stretch_begin_, size);
    } else {
      Push(stretch_begin_, size);
    }
    stretch_begin_ = stretch_end_;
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
  // The stretch in hand: bytes that follow each other in memory, not yet
  // among the pieces.
  const char* stretch_begin_ = nullptr;
  const char* stretch_end_ = nullptr;
  std::vector<std::string_view> pieces_;
  std::vector<char> staging_;  // never grows past its reserved size
};

}  // namespace

bool WriteLines(const LineBuffer& lines, const PieceSink& sink) {
  LineWriter writer(sink);
  lines.ForEach([&](std::string_view line) { writer.Add(line); });
  return writer.Finish();
}

bool WriteLineBatches(const NextLines& next, const PieceSink& sink) {
  LineWriter writer(sink);
  for (std::span<const LineRef> lines = next(); !lines.empty(); lines = next()) {
    for (LineRef line : lines) writer.Add(line.view());
  }
  return writer.Finish();
}

bool WriteConvertedMap(const Converter& converter, const PieceSink& sink) {
  if (converter.form().encoding == FormEncoding::kUtf8) return WriteLines(converter.lines, sink);
  return converter.WriteBytes([&](std::string_view bytes) { return sink({&bytes, 1}); });
}

}  // namespace t3d
