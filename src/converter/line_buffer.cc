#include "converter/line_buffer.h"

#include <algorithm>
#include <cstring>

namespace t3d {

namespace {

constexpr std::string_view kEndActor = "End Actor";
constexpr std::string_view kBeginActor = "Begin Actor";
constexpr size_t kMinChunk = 64 * 1024;

bool Contains(std::string_view line, std::string_view marker) {
  return line.find(marker) != std::string_view::npos;
}

}  // namespace

void LineBuffer::Assign(const std::vector<std::string_view>& lines) {
  slots_ = lines;
  gap_begin_ = gap_end_ = slots_.size();
  end_known_ = begin_known_ = false;
}

void LineBuffer::Set(size_t pos, std::string_view text) {
  bool has_end = Contains(text, kEndActor);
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
  slots_[Slot(pos)] = Keep(text);
}

void LineBuffer::Insert(size_t pos, std::string_view text) {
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
  MoveGapTo(pos);
  slots_[gap_begin_++] = Keep(text);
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
    if (Contains((*this)[j], kEndActor)) {
      found = j;
      break;
    }
  }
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
  // The gap grows with the map so that reallocations stay rare: each one
  // costs the whole map, and leaves room for an eighth of it.
  size_t extra = std::max<size_t>(64, size() / 8);
  size_t tail = slots_.size() - gap_end_;
  slots_.resize(slots_.size() + extra);
  std::move_backward(slots_.end() - static_cast<ptrdiff_t>(extra + tail),
                     slots_.end() - static_cast<ptrdiff_t>(extra), slots_.end());
  gap_end_ += extra;
}

std::string_view LineBuffer::Keep(std::string_view text) {
  // Each kept text is followed by a line feed, so that writing the map can
  // send a line and its terminator as one piece.
  const size_t needed = text.size() + 1;
  if (needed > chunk_size_ - chunk_used_) {
    chunk_size_ = std::max(kMinChunk, needed);
    chunks_.push_back(std::make_unique_for_overwrite<char[]>(chunk_size_));
    chunk_used_ = 0;
  }
  char* dest = chunks_.back().get() + chunk_used_;
  std::memcpy(dest, text.data(), text.size());
  dest[text.size()] = '\n';
  chunk_used_ += needed;
  return {dest, text.size()};
}

}  // namespace t3d
