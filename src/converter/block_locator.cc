/*
 * Answers both block searches from remembered ranges, scanning just the lines that no range
 * covers. The two queries store what they find, and the Note methods shift, narrow or drop it as
 * the buffer changes. A change reported neither to them nor to Reset would leave the answers
 * pointing at the wrong lines.
 */
#include "converter/block_locator.h"

#include "converter/line_buffer.h"
#include "converter/patterns.h"

namespace t3d {

namespace {

constexpr std::string_view kEndActor = "End Actor";
constexpr std::string_view kBeginActor = "Begin Actor";

}  // namespace

void BlockLocator::Reset() {
  end_known_ = begin_known_ = false;
  end_free_from_ = SIZE_MAX;
}

void BlockLocator::NoteRewrite(size_t pos, std::string_view text, size_t size) {
  bool has_end = Contains(text, kEndActor);
  // With 100 as the start of the free tail, an End Actor written at 120 moves the start to 121.
  if (has_end && pos >= end_free_from_) end_free_from_ = pos + 1;
  if (end_known_ && pos >= end_from_ && pos <= end_at_ && pos < size) {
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
}

void BlockLocator::NoteInsertion(size_t pos, std::string_view text) {
  if (end_free_from_ != SIZE_MAX) {
    if (pos < end_free_from_) {
      ++end_free_from_;
    } else if (Contains(text, kEndActor)) {
      end_free_from_ = pos + 1;
    }
  }
  if (end_known_) {
    // A line inserted at end_from_ itself lands in front of the range, so its text does not matter
    // here.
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
      // The search runs upwards, so of two Begin Actor lines the one at the higher position wins.
      if (Contains(text, kBeginActor) && (!begin_found_ || pos > begin_at_)) {
        begin_found_ = true, begin_at_ = pos;
      }
    }
  }
}

size_t BlockLocator::NextEndActor(const LineBuffer& lines, size_t k) {
  if (end_known_ && k >= end_from_ && k <= end_at_) return end_at_;
  const size_t count = lines.size();
  size_t found = count;
  for (size_t j = k; j < count; ++j) {
    if (end_known_ && j == end_from_) {
      found = end_at_;
      break;
    }
    if (j >= end_free_from_) break;  // none from here on
    if (Contains(lines[j], kEndActor)) {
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

size_t BlockLocator::PreviousBeginActor(const LineBuffer& lines, size_t k) {
  if (begin_known_ && k <= begin_to_ && (!begin_found_ || k >= begin_at_)) {
    return begin_found_ ? begin_at_ : k;
  }
  bool found = false;
  size_t at = 0;
  for (size_t j = k; j > 0; --j) {
    // Lines from here up are already answered, so a later k costs just the lines below begin_to_.
    if (begin_known_ && j == begin_to_) {
      found = begin_found_;
      at = begin_at_;
      break;
    }
    if (Contains(lines[j], kBeginActor)) {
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

}  // namespace t3d
