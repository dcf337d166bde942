// Progress lines, printed as a walk over the map passes each tenth, and
// progress as numbers for the library's callers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "converter/converter.h"

namespace t3d {

// Where a conversion reports how far it has come, as numbers (the library
// passes them on to its caller's ProgressSink). Either call may end the
// conversion by throwing a ConversionError of kind kCancelled: they are
// made on the converting thread only, at points where the conversion can
// be left, as for an error.
class ProgressHook {
 public:
  virtual ~ProgressHook() = default;
  // `phase` has come to `percent` (0 when it begins, 100 when it ends).
  virtual void Report(t3dconv::Phase phase, int percent) = 0;
  // Between reports, where a long step may stop: ends the conversion if it
  // was cancelled meanwhile.
  virtual void Check() = 0;
};

class Progress {
 public:
  // `label` is the text before the percentage, e.g. "Info: Processing ".
  // With a hook, the walk is `phase` to it: begun now, each new whole
  // percent as it is passed, ended by Finish.
  Progress(std::string_view label, const MessageSink& messages, ProgressHook* hook = nullptr,
           t3dconv::Phase phase = t3dconv::Phase::kConverting)
      : label_(label), messages_(messages), hook_(hook), phase_(phase) {
    if (hook_) hook_->Report(phase_, 0);
  }

  // The walk is over: 100 % to the hook.
  void Finish() {
    if (hook_) hook_->Report(phase_, 100);
  }

  // Reports position `i` of a walk over a buffer of `count` lines.
  //
  // The quotient is taken in single precision and only then widened, so
  // some tenths are never printed: 7/10f is just below 0.7 and gives 69.
  // A multiple of ten is printed whenever it differs from the previous
  // percentage, so it can appear again after insertions pulled it down.
  void Update(size_t i, size_t count) {
    // The percentage never falls while the count stays, so lines before the
    // next change need not be computed again. The pass asks for every line
    // it visits, so this test is kept apart from the rest to be inlined.
    if (count == count_ && i < next_change_) return;
    Recompute(i, count);
  }

  // Update for every position from `from` up to, not including, `to`,
  // while the buffer holds `count` lines throughout.
  void UpdateRange(size_t from, size_t to, size_t count) {
    for (size_t i = from; i < to;) {
      Update(i, count);
      i = next_change_ > i ? next_change_ : i + 1;
    }
  }

  static int32_t Percentage(size_t i, size_t count) {
    float quotient = static_cast<float>(i) / static_cast<float>(count);
    return static_cast<int32_t>(static_cast<double>(quotient) * 100.0);
  }

 private:
  // The percentage at `i`, printed if it is a new tenth, and where it next
  // changes.
  [[gnu::noinline]] void Recompute(size_t i, size_t count) {
    int32_t percentage = Percentage(i, count);
    if (percentage % 10 == 0 && percentage != last_ && messages_) {
      messages_(std::string(label_) + std::to_string(percentage) + "%");
    }
    // The numbers only rise, though insertions may pull the percentage down.
    if (hook_ && percentage > reported_) {
      reported_ = percentage;
      hook_->Report(phase_, percentage);
    }
    last_ = percentage;
    count_ = count;
    next_change_ = NextChange(i, count, percentage);
  }

  // The first position after `i` whose percentage of `count` is above
  // `percentage` (positions past the end count as 100 %).
  static size_t NextChange(size_t i, size_t count, int32_t percentage) {
    if (percentage >= 100) return SIZE_MAX;
    size_t low = i + 1, high = count;
    while (low < high) {
      size_t mid = low + (high - low) / 2;
      if (Percentage(mid, count) > percentage) {
        high = mid;
      } else {
        low = mid + 1;
      }
    }
    return low;
  }

  std::string_view label_;
  const MessageSink& messages_;
  ProgressHook* hook_;
  t3dconv::Phase phase_;
  int32_t reported_ = 0;  // the highest percentage the hook was given
  int32_t last_ = 0;
  size_t count_ = 0;
  size_t next_change_ = 0;
};

}  // namespace t3d
