// The two block-locator questions of T3D, "where is the next End Actor
// line" and "where is the nearest Begin Actor line above", for a
// LineBuffer.
//
// The last answer to each is remembered and kept up to date through the
// buffer's rewrites and insertions, so that a map whose blocks are never
// closed does not make each handler scan to the end of the map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace t3d {

class LineBuffer;

class BlockLocator {
 public:
  // Forgets every answer: the buffer holds new lines.
  void Reset();

  // Before line `pos` of a buffer of `size` lines is rewritten to `text`.
  void NoteRewrite(size_t pos, std::string_view text, size_t size);
  // Before `text` is inserted at `pos`.
  void NoteInsertion(size_t pos, std::string_view text);

  // The first position at or after `k` of `lines` whose line contains
  // "End Actor", or lines.size() when there is none.
  size_t NextEndActor(const LineBuffer& lines, size_t k);
  // The nearest position at or above `k`, but above 0, whose line contains
  // "Begin Actor", or `k` itself when there is none. Line 0 is never looked
  // at.
  size_t PreviousBeginActor(const LineBuffer& lines, size_t k);

 private:
  // Remembered "End Actor" answer: no line in [end_from_, end_at_) contains
  // it, and line end_at_ does (or end_at_ == size()).
  bool end_known_ = false;
  size_t end_from_ = 0;
  size_t end_at_ = 0;

  // No line in [end_free_from_, size()) contains "End Actor". Kept apart
  // from the answer above: an "End Actor" line inserted behind the query
  // position (a block added in front of an actor) must not make the next
  // query rescan a long tail already known to hold none.
  size_t end_free_from_ = SIZE_MAX;

  // Remembered "Begin Actor" answer: no line in (begin_at_, begin_to_]
  // contains it, and line begin_at_ does; when begin_found_ is false, no line
  // in [1, begin_to_] does.
  bool begin_known_ = false;
  bool begin_found_ = false;
  size_t begin_at_ = 0;
  size_t begin_to_ = 0;
};

}  // namespace t3d
