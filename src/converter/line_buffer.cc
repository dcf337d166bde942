#include "converter/line_buffer.h"

#include <algorithm>
#include <functional>

#include "converter/text_lines.h"

namespace t3d {

std::span<const LineRef> LineBuffer::Assign(TextBuffer text) {
  input_ = std::move(text);
  long_lines_.Clear();
  BigVector<LineRef> lines;
  LineSplitter splitter(input_);
  for (std::string_view line; splitter.Next(line);) lines.push_back(Refer(line));
  return TakeLines(std::move(lines));
}

std::span<const LineRef> LineBuffer::Assign(TextBuffer text, const Splitter& split) {
  // The buffer is neither copied nor moved, so views into input_ stay valid
  // even for a short text kept inside the string object itself.
  input_ = std::move(text);
  long_lines_.Clear();
  // Room for the lines a conversion inserts: an eighth of the map's lines,
  // as many as its first 64 KiB suggest. Most maps get far fewer, and more
  // make the gap grow.
  const std::string_view sample = std::string_view(input_).substr(0, 64 << 10);
  const auto feeds = static_cast<size_t>(std::count(sample.begin(), sample.end(), '\n'));
  const size_t lines = sample.empty() ? 0 : input_.size() / sample.size() * feeds;
  const size_t room = std::max<size_t>(1024, lines / 8);
  return TakeLines(split(input_, room, long_lines_), room);
}

std::span<const LineRef> LineBuffer::AssignLines(TextBuffer text, std::span<const size_t> line_sizes) {
  input_ = std::move(text);
  long_lines_.Clear();
  BigVector<LineRef> lines;
  lines.reserve(line_sizes.size());
  size_t start = 0;
  for (size_t size : line_sizes) {
    lines.push_back(Refer(std::string_view(input_).substr(start, size)));
    start += size + 1;
  }
  return TakeLines(std::move(lines));
}

std::span<const LineRef> LineBuffer::TakeLines(BigVector<LineRef> lines, size_t room) {
  const size_t count = lines.size() - room;
  slots_ = std::move(lines);
  if (room > 0) {
    // The gap starts above the first line, where the conversion, which goes
    // down the map, first needs it: it then moves past only the lines the
    // conversion has passed, never the whole map at once.
    gap_begin_ = 0;
    gap_end_ = room;
  } else {
    // The array's spare room becomes the gap, but only part of it: every
    // slot of the gap is written, and a map gets few new lines. GrowGap
    // adds more if needed.
    const size_t gap = std::min(slots_.capacity() - count, std::max<size_t>(1024, count / 8));
    slots_.resize(count + gap);
    gap_begin_ = count;
    gap_end_ = slots_.size();
  }
  inserted_ = 0;
  locator_.Reset();
  arena_.Reset(input_.size());
  return {slots_.data() + room, count};
}

std::span<const LineRef> LineBuffer::HandOut(size_t from, size_t end) {
  if (gap_begin_ < end) MoveGapTo(end);
  handed_out_ = end;
  return {slots_.data() + from, end - from};
}

void LineBuffer::Set(size_t pos, std::string_view text) {
  BeforeChangeAt(pos);
  locator_.NoteRewrite(pos, text, size());
  LineRef& slot = slots_[Slot(pos)];
  const std::string_view old = slot.view();
  slot = Refer(InInput(old) ? arena_.Keep(text, old) : arena_.Rewrite(old, text));
}

void LineBuffer::Insert(size_t pos, std::string_view text) {
  BeforeChangeAt(pos);
  locator_.NoteInsertion(pos, text);
  if (gap_begin_ == gap_end_) GrowGap();
  ++inserted_;
  MoveGapTo(pos);
  slots_[gap_begin_++] = Refer(arena_.Keep(text, std::string_view()));
}

size_t LineBuffer::NextEndActor(size_t k) { return locator_.NextEndActor(*this, k); }

size_t LineBuffer::PreviousBeginActor(size_t k) { return locator_.PreviousBeginActor(*this, k); }

void LineBuffer::MoveGapTo(size_t pos) {
  if (pos < gap_begin_) {
    size_t count = gap_begin_ - pos;
    std::move_backward(slots_.begin() + static_cast<ptrdiff_t>(pos),
                       slots_.begin() + static_cast<ptrdiff_t>(gap_begin_),
                       slots_.begin() + static_cast<ptrdiff_t>(gap_end_));
    gap_begin_ -= count;
    gap_end_ -= count;
  } else if (pos > gap_begin_) {
    size_t count = pos - gap_begin_;
    std::move(slots_.begin() + static_cast<ptrdiff_t>(gap_end_),
              slots_.begin() + static_cast<ptrdiff_t>(gap_end_ + count),
              slots_.begin() + static_cast<ptrdiff_t>(gap_begin_));
    gap_begin_ += count;
    gap_end_ += count;
  }
}

void LineBuffer::GrowGap() {
  // Each growth copies the whole map, so it leaves room for as many lines
  // as were inserted so far (at least an eighth of the map): a map that
  // gets few new lines grows once, one that gets many grows geometrically.
  size_t extra = std::max({size_t{1024}, size() / 8, inserted_});
  BigVector<LineRef> grown(slots_.size() + extra);
  std::copy(slots_.begin(), slots_.begin() + static_cast<ptrdiff_t>(gap_begin_), grown.begin());
  std::copy(slots_.begin() + static_cast<ptrdiff_t>(gap_end_), slots_.end(),
            grown.begin() + static_cast<ptrdiff_t>(gap_end_ + extra));
  // Lines handed out are read from the old slots, perhaps at this moment.
  if (handed_out_ > 0) retired_slots_.push_back(std::move(slots_));
  slots_ = std::move(grown);
  gap_end_ += extra;
}

LineBuffer::Origin LineBuffer::OriginOf(std::string_view line) const {
  if (InInput(line)) return {false, line};
  const std::string_view original = LineArena::OriginalOf(line);
  if (original.data() == nullptr) return {true, {}};
  return {false, original};
}

}  // namespace t3d
