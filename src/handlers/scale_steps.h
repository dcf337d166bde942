// One scale rule applied to a value again and again, as the lamps of a run
// of unclosed blocks apply theirs to every DrawScale line below them.
//
// Each time, the value is scaled and written with six significant digits
// ("%g"), and the next lamp reads what was written. So a step takes a
// float to a float, and the line's text is always the value it holds
// written so: a run can count the steps a line is due and make them all at
// once, on the float alone, when the line is next read. A rule that
// shrinks every value ends, within some hundreds of steps, at a value the
// next step leaves as it is (0, or the smallest float).
//
// The lines of a run mostly start from a few values and go down the same
// way, so every value met is remembered with the next one, where its steps
// end and after how many: a line due more steps than that takes the end at
// once, and the steps are made only for values not met before.
#pragma once

#include <cstdint>
#include <vector>

#include "handlers/property_fixup.h"

namespace t3d {

class ScaleSteps {
 public:
  explicit ScaleSteps(const ScaleOperation& operation);

  // Whether `operation` makes every positive value smaller (or leaves it,
  // at the end), so that its steps end.
  static bool Shrinks(const ScaleOperation& operation);

  // What `count` steps make of `value`, a value as read back from its
  // text: the rule's scale, written and read again, `count` times.
  float After(float value, int64_t count);

 private:
  struct Known {
    uint32_t value = kNone;    // the value's bits; kNone for a free entry
    float next = 0;            // what one step makes of it
    float end = 0;             // the value its steps end at
    int32_t steps_to_end = 0;  // how many steps it takes to get there
  };
  // The bits of no value read back: a NaN.
  static constexpr uint32_t kNone = 0xFFFFFFFF;

  // What is known of `value`, found by going down its steps to their end
  // or to a value known already.
  const Known& Learn(float value);
  // The entry of `bits`, known or free.
  Known& EntryOf(uint32_t bits);
  void Remember(const Known& known);

  // The values remembered at most: a map of values that all differ goes
  // down many paths of some hundreds of steps each; then the memory starts
  // afresh rather than grow with the map. The table is open addressed and
  // grows to twice the values it holds.
  static constexpr size_t kKnownLimit = size_t{1} << 18;

  ScaleOperation operation_;
  std::vector<Known> known_;
  size_t known_count_ = 0;
};

}  // namespace t3d
