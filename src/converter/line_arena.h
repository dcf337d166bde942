// Where a map's rewritten and inserted lines keep their text.
//
// Lines read from the map are views into its text; a line the conversion
// rewrites or inserts is copied here. Each kept text is followed by a line
// feed, so that writing the map can send a line and its terminator as one
// piece, and preceded by a header naming the line as read that it replaces
// (none for an inserted line), so that every line can tell where it came
// from at no cost to the lines left alone.
//
// A line rewritten again reuses its room when the new text fits, and
// otherwise moves to room half as large again. So a line that is rewritten
// many times (as the lines of a long unclosed block are, once for every
// actor above them) holds memory in proportion to its longest text, not to
// the number of rewrites.
//
// The memory comes in large chunks, never freed before the arena, so views
// into them stay valid. Chunks double in size (up to a limit), so a map
// that gets millions of new lines keeps them in a few large,
// huge-page-backed blocks.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "converter/big_vector.h"

namespace t3d {

class LineArena {
 public:
  // Sizes the first chunk for a map of `map_bytes`: a large map starts with
  // large chunks, which come in huge pages, rather than faulting the small
  // ones in a page at a time.
  void Reset(size_t map_bytes);

  // A copy of `text`, the new line that stands for `original` (a line as
  // read; a null view for an inserted line).
  std::string_view Keep(std::string_view text, std::string_view original) {
    return Keep(text, text.size() + 1, original);
  }
  // `text` in place of `old`, a line kept here: in its room when it fits.
  // `text` may be a view into `old`.
  std::string_view Rewrite(std::string_view old, std::string_view text);

  // The line as read that `line`, a line kept here, stands for; nothing
  // (a null view) for an inserted line.
  static std::string_view OriginalOf(std::string_view line);

  // Bytes taken since the arena was made, room left behind by rewrites
  // included.
  size_t bytes() const { return bytes_; }

  // Calls `fn(bytes)` with the part in use of each chunk. Every kept line
  // lies in one, followed by its line feed; between them stand headers and
  // room that rewrites left, which may hold anything.
  template <typename Fn>
  void ForEachChunk(Fn fn) const {
    for (const Chunk& chunk : chunks_) fn(std::string_view(chunk.bytes.data(), chunk.used));
  }

 private:
  // Copies `text` into `room` bytes (at least its size + 1), behind a
  // header naming `original`.
  std::string_view Keep(std::string_view text, size_t room, std::string_view original);

  struct Chunk {
    ByteBlock bytes;
    size_t used = 0;
  };
  std::vector<Chunk> chunks_;
  size_t chunk_size_ = 0;
  size_t first_chunk_ = 0;
  size_t bytes_ = 0;
};

}  // namespace t3d
