// The map being converted, as an editable sequence of lines.
//
// Conversion only ever rewrites a line or inserts one, and every insertion
// lands next to the actor block being converted, which moves steadily down
// the map. The buffer is therefore a gap buffer: inserting near the last
// insertion costs O(1), and the gap travels with the conversion instead of
// the rest of the map being shifted for each new line.
//
// Lines are references (LineRef, eight bytes each) into memory the buffer
// owns: lines read from the map point into its text, which the buffer
// keeps, and rewritten and inserted lines are copied into its LineArena. The byte just after every line can
// be read: it is the line's terminator in the text, the NUL that ends the text (a std::string) after its last
// line, or the line feed that the arena puts after each line it keeps. Writing the map relies on this to send
// a line and its line feed together.
//
// The buffer also answers the two block-locator questions of T3D, "where is
// the next End Actor line" and "where is the nearest Begin Actor line above"
// (BlockLocator), so that a map whose blocks are never closed does not make
// each handler scan to the end of the map.
//
// Every line remembers where it came from, at no cost to lines left alone:
// a line never rewritten is a view into the text as read, and the arena
// keeps with each rewritten or inserted line the line as read that it
// replaces. OriginOf reads it back, so a summary of what the conversion did
// can pair output lines with input lines in one walk.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "converter/big_vector.h"
#include "converter/block_locator.h"
#include "converter/line_arena.h"
#include "converter/line_ref.h"
#include "converter/text_buffer.h"

namespace t3d {

class LineBuffer {
 public:
  LineBuffer() = default;
  LineBuffer(const LineBuffer&) = delete;
  LineBuffer& operator=(const LineBuffer&) = delete;

  // Replaces the whole content by the lines of `text`, split by the rules
  // of SplitLines. Returns them as split; the span is valid until the
  // buffer next changes.
  std::span<const LineRef> Assign(TextBuffer text);
  // The same with the lines that `split` finds in the text once the buffer
  // holds it: references into its argument, split by the rules of
  // SplitLines, after `room` empty lines (its second argument) that the
  // buffer keeps for the lines the conversion inserts. The records of long
  // lines go to its third.
  using Splitter =
      std::function<BigVector<LineRef>(std::string_view text, size_t room, LongLines& long_lines)>;
  std::span<const LineRef> Assign(TextBuffer text, const Splitter& split);
  // The same with the lines cut by `line_sizes`: line i is the next
  // line_sizes[i] bytes of `text`, and the one byte after each (its
  // terminator) is skipped. `text` must hold exactly that.
  std::span<const LineRef> AssignLines(TextBuffer text, std::span<const size_t> line_sizes);

  // The text last given to Assign. A line that was never rewritten is a
  // view into it.
  std::string_view input() const { return input_; }

  // Whether `line`, a line of this buffer, is a view into input_ rather
  // than into the arena: still exactly as it was read, neither rewritten
  // nor inserted.
  bool InInput(std::string_view line) const {
    // The arena's chunks and the text are separate allocations, so an
    // address order among them is all that is needed. The end of the text
    // counts: an empty last line may point at the NUL that ends the string.
    const std::less_equal<const char*> at_or_before;
    return at_or_before(input_.data(), line.data()) &&
           at_or_before(line.data(), input_.data() + input_.size());
  }

  size_t size() const { return slots_.size() - GapSize(); }
  std::string_view operator[](size_t pos) const { return slots_[Slot(pos)].view(); }

  // Rewrites the line at `pos` (a copy of `text` is kept). `text` may be
  // a view into the line itself.
  void Set(size_t pos, std::string_view text);

  // Inserts a copy of `text` at `pos`; the line there and all below move
  // down by one. `pos` may equal size() to append.
  void Insert(size_t pos, std::string_view text);

  // The first position at or after `k` whose line contains "End Actor", or
  // size() when there is none.
  size_t NextEndActor(size_t k);

  // Where the line `line` (one of this buffer's lines, as returned by
  // operator[] or ForEach) came from.
  struct Origin {
    bool inserted = false;      // added by the conversion; no input line
    std::string_view original;  // otherwise the input line it stands for, as read
  };
  Origin OriginOf(std::string_view line) const;

  // The nearest position at or above `k`, but above 0, whose line contains
  // "Begin Actor", or `k` itself when there is none. Line 0 is never looked
  // at.
  size_t PreviousBeginActor(size_t k);

  // Calls `fn(line)` for every line in order. The byte after each line can
  // be read (see above); it is a line feed for every rewritten or inserted
  // line.
  template <typename Fn>
  void ForEach(Fn fn) const {
    for (size_t s = 0; s < gap_begin_; ++s) fn(slots_[s].view());
    for (size_t s = gap_end_; s < slots_.size(); ++s) fn(slots_[s].view());
  }

  // The first position in [from, to) whose line `keep_going` refuses, or
  // `to`. A walk that passes over most lines unread reads the slots
  // directly here.
  template <typename Fn>
  size_t SkipWhile(size_t from, size_t to, Fn keep_going) const {
    size_t pos = from;
    for (const size_t below_gap = std::min(gap_begin_, to); pos < below_gap; ++pos) {
      if (!keep_going(slots_[pos].view())) return pos;
    }
    const size_t gap = GapSize();
    for (; pos < to; ++pos) {
      if (!keep_going(slots_[pos + gap].view())) return pos;
    }
    return pos;
  }

  // Marks the lines above `end` as handed out, to be read elsewhere (a
  // thread writing them) while the buffer goes on changing below them, and
  // returns those from `from` on. The lines, and the span itself, stay
  // valid while the buffer lives: their slots stand below the gap from now
  // on, where only a change among them would move them, and a growth of
  // the slots keeps the old ones. Before any of the lines is rewritten, or
  // a line inserted among them, the function given to OnChangeOfHandedOut
  // is called, once: it must see to it that nothing reads them any more.
  // Then nothing is marked.
  std::span<const LineRef> HandOut(size_t from, size_t end);
  void OnChangeOfHandedOut(std::function<void()> before_change) {
    before_change_of_handed_out_ = std::move(before_change);
  }
  // Marks nothing as handed out, with no call.
  void ForgetHandedOut() { handed_out_ = 0; }

  // Calls `fn` with the lines from `from` up to `to` as one span or two
  // (either side of the gap), none empty.
  template <typename Fn>
  void ForEachSpan(size_t from, size_t to, Fn fn) const {
    const size_t split = std::clamp(gap_begin_, from, to);
    if (split > from) fn(std::span<const LineRef>(slots_.data() + from, split - from));
    if (to > split) fn(std::span<const LineRef>(slots_.data() + split + GapSize(), to - split));
  }

  // Bytes taken from the arena since the buffer was made, room left behind
  // by rewrites included.
  size_t arena_bytes() const { return arena_.bytes(); }

  // Calls `fn(bytes)` with the part in use of each chunk of the arena.
  // Every rewritten or inserted line lies in one, followed by its line
  // feed; between them stand headers and room that rewrites left, which
  // may hold anything.
  template <typename Fn>
  void ForEachArenaChunk(Fn fn) const {
    arena_.ForEachChunk(fn);
  }

 private:
  size_t GapSize() const { return gap_end_ - gap_begin_; }
  // Called before `pos` is rewritten or a line inserted there.
  void BeforeChangeAt(size_t pos) {
    if (pos < handed_out_) [[unlikely]] {
      handed_out_ = 0;
      before_change_of_handed_out_();
    }
  }
  size_t Slot(size_t pos) const { return pos < gap_begin_ ? pos : pos + GapSize(); }
  void MoveGapTo(size_t pos);
  void GrowGap();
  // Takes `lines`, references into input_ after `room` empty ones, as the
  // whole content.
  std::span<const LineRef> TakeLines(BigVector<LineRef> lines, size_t room = 0);
  // The reference to keep for `line`, text of input_ or of the arena.
  LineRef Refer(std::string_view line) { return long_lines_.Refer(line); }

  TextBuffer input_;
  BigVector<LineRef> slots_;
  size_t gap_begin_ = 0;
  size_t gap_end_ = 0;
  size_t inserted_ = 0;    // lines inserted since Assign
  size_t handed_out_ = 0;  // lines above it are read elsewhere (HandOut)
  std::function<void()> before_change_of_handed_out_;
  // Slots replaced by a growth while lines were handed out.
  std::vector<BigVector<LineRef>> retired_slots_;
  // The records of the lines too long for a LineRef alone.
  LongLines long_lines_;

  // The text of rewritten and inserted lines.
  LineArena arena_;

  // The remembered answers of NextEndActor and PreviousBeginActor.
  BlockLocator locator_;
};

}  // namespace t3d
