#include "converter/line_buffer.h"

#include <algorithm>
#include <functional>

#include "converter/patterns.h"
#include "converter/text_lines.h"

namespace t3d {

namespace {

constexpr std::string_view kEndActor = "End Actor";
constexpr std::string_view kBeginActor = "Begin Actor";

}  // namespace

std::span<const std::string_view> LineBuffer::Assign(TextBuffer text) {
  input_ = std::move(text);
  return TakeLines(SplitLines(input_));
}

std::span<const std::string_view> LineBuffer::Assign(TextBuffer text, const Splitter& split) {
  // The buffer is neither copied nor moved, so views into input_ stay valid
  // even for a short text kept inside the string object itself.
  input_ = std::move(text);
  // Room for the lines a conversion inserts: an eighth of the map's lines,
  // as many as its first 64 KiB suggest. Most maps get far fewer, and more
  // make the gap grow.
  const std::string_view sample = std::string_view(input_).substr(0, 64 << 10);
  const auto feeds = static_cast<size_t>(std::count(sample.begin(), sample.end(), '\n'));
  const size_t lines = sample.empty() ? 0 : input_.size() / sample.size() * feeds;
  const size_t room = std::max<size_t>(1024, lines / 8);
  return TakeLines(split(input_, room), room);
}

std::span<const std::string_view> LineBuffer::AssignLines(TextBuffer text,
                                                          std::span<const size_t> line_sizes) {
  input_ = std::move(text);
  BigVector<std::string_view> lines;
  lines.reserve(line_sizes.size());
  size_t start = 0;
  for (size_t size : line_sizes) {
    lines.push_back(std::string_view(input_).substr(start, size));
    start += size + 1;
  }
  return TakeLines(std::move(lines));
}

std::span<const std::string_view> LineBuffer::TakeLines(BigVector<std::string_view> lines, size_t room) {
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
  end_known_ = begin_known_ = false;
  end_free_from_ = SIZE_MAX;
  arena_.Reset(input_.size());
  return {slots_.data() + room, count};
}

std::span<const std::string_view> LineBuffer::HandOut(size_t from, size_t end) {
  if (gap_begin_ < end) MoveGapTo(end);
  handed_out_ = end;
  return {slots_.data() + from, end - from};
}

void LineBuffer::Set(size_t pos, std::string_view text) {
  BeforeChangeAt(pos);
  bool has_end = Contains(text, kEndActor);
  if (has_end && pos >= end_free_from_) end_free_from_ = pos + 1;
  if (end_known_ && pos >= end_from_ && pos <= end_at_ && pos < size()) {
    if (pos == end_at_ && !has_end) {
      end_known_ = false;
    } else if (pos < end_at_ && has_end) {
      end_at_ = pos;
    }
  }
  bool has_begin = Contains(text, kBeginActor);
  if (begin_known_ && pos >= 1 && pos <= begin_to_) {
    if (!begin_found_) {
      if (has_begin) begin_found_ = true, begin_at_ = pos;
    } else if (pos == begin_at_ && !has_begin) {
      begin_known_ = false;
    } else if (pos > begin_at_ && has_begin) {
      begin_at_ = pos;
    }
  }
  std::string_view& slot = slots_[Slot(pos)];
  slot = InInput(slot) ? arena_.Keep(text, slot) : arena_.Rewrite(slot, text);
}

void LineBuffer::Insert(size_t pos, std::string_view text) {
  BeforeChangeAt(pos);
  if (end_free_from_ != SIZE_MAX) {
    if (pos < end_free_from_) {
      ++end_free_from_;
    } else if (Contains(text, kEndActor)) {
      end_free_from_ = pos + 1;
    }
  }
  if (end_known_) {
    if (pos <= end_from_) {
      ++end_from_, ++end_at_;
    } else if (pos <= end_at_) {
      ++end_at_;
      if (Contains(text, kEndActor)) end_at_ = pos;
    }
  }
  if (begin_known_) {
    if (pos == 0) {
      begin_known_ = false;  // the old line 0 becomes visible at position 1
    } else if (pos <= begin_to_) {
      ++begin_to_;
      if (begin_found_ && pos <= begin_at_) ++begin_at_;
      if (Contains(text, kBeginActor) && (!begin_found_ || pos > begin_at_)) {
        begin_found_ = true, begin_at_ = pos;
      }
    }
  }
  if (gap_begin_ == gap_end_) GrowGap();
  ++inserted_;
  MoveGapTo(pos);
  slots_[gap_begin_++] = arena_.Keep(text, std::string_view());
}

size_t LineBuffer::NextEndActor(size_t k) {
  if (end_known_ && k >= end_from_ && k <= end_at_) return end_at_;
  const size_t count = size();
  size_t found = count;
  for (size_t j = k; j < count; ++j) {
    if (end_known_ && j == end_from_) {
      found = end_at_;
      break;
    }
    if (j >= end_free_from_) break;  // none from here on
    if (Contains((*this)[j], kEndActor)) {
      found = j;
      break;
    }
  }
  if (found == count) end_free_from_ = std::min(end_free_from_, k);
  end_known_ = true;
  end_from_ = k;
  end_at_ = found;
  return found;
}

size_t LineBuffer::PreviousBeginActor(size_t k) {
  if (begin_known_ && k <= begin_to_ && (!begin_found_ || k >= begin_at_)) {
    return begin_found_ ? begin_at_ : k;
  }
  bool found = false;
  size_t at = 0;
  for (size_t j = k; j > 0; --j) {
    if (begin_known_ && j == begin_to_) {
      found = begin_found_;
      at = begin_at_;
      break;
    }
    if (Contains((*this)[j], kBeginActor)) {
      found = true;
      at = j;
      break;
    }
  }
  begin_known_ = true;
  begin_found_ = found;
  begin_at_ = at;
  begin_to_ = k;
  return found ? at : k;
}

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
  BigVector<std::string_view> grown(slots_.size() + extra);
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
