#include "handlers/scale_steps.h"

#include <cstring>
#include <vector>

#include "converter/numbers.h"

namespace t3d {

namespace {

uint32_t BitsOf(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace

ScaleSteps::ScaleSteps(const ScaleOperation& operation) : operation_(operation) {}

bool ScaleSteps::Shrinks(const ScaleOperation& operation) {
  switch (operation.arithmetic) {
    case ScaleOperation::Arithmetic::kDivideAsFloat:
      return operation.operand > 1;
    case ScaleOperation::Arithmetic::kMultiplyAsDouble:
      return operation.operand > 0 && operation.operand < 1;
  }
  return false;
}

float ScaleSteps::After(float value, int64_t count) {
  while (count > 0) {
    const Known& known = Learn(value);
    if (count >= known.steps_to_end) return known.end;
    value = known.next;
    --count;
  }
  return value;
}

ScaleSteps::Known& ScaleSteps::EntryOf(uint32_t bits) {
  const size_t mask = known_.size() - 1;
  // A 64-bit product on every system, 32-bit ones (WebAssembly) included.
  for (size_t at = static_cast<size_t>((bits * uint64_t{0x9E3779B97F4A7C15}) >> 40) & mask;;
       at = (at + 1) & mask) {
    if (known_[at].value == bits || known_[at].value == kNone) return known_[at];
  }
}

void ScaleSteps::Remember(const Known& known) {
  Known& entry = EntryOf(known.value);
  if (entry.value == kNone) ++known_count_;
  entry = known;
}

const ScaleSteps::Known& ScaleSteps::Learn(float value) {
  if (known_.empty()) known_.resize(1024);
  if (const Known& found = EntryOf(BitsOf(value)); found.value != kNone) return found;
  // Down the steps to their end, or to a value whose end is known.
  std::vector<std::pair<float, float>> path;  // each value and the next
  Known below;
  for (float at = value;;) {
    // A positive float written with "%g" always reads back, as the nearest
    // float to what was written, and is written the same again.
    const float next = ShortFloatReadBack(ScaledFloat(at, operation_));
    if (next == at) {
      below = {BitsOf(at), at, at, 0};
      break;
    }
    path.emplace_back(at, next);
    if (const Known& found = EntryOf(BitsOf(next)); found.value != kNone) {
      below = found;
      break;
    }
    at = next;
  }
  const size_t needed = known_count_ + path.size() + 1;
  if (needed > kKnownLimit) {
    known_.assign(known_.size(), Known{});
    known_count_ = 0;
  }
  while (known_.size() < 2 * (known_count_ + path.size() + 1)) {
    std::vector<Known> held(2 * known_.size());
    held.swap(known_);
    known_count_ = 0;
    for (const Known& known : held) {
      if (known.value != kNone) Remember(known);
    }
  }
  Remember(below);
  // Every value of the path ends where the one below it does, a step later.
  for (auto step = path.rbegin(); step != path.rend(); ++step) {
    below = {BitsOf(step->first), step->second, below.end, below.steps_to_end + 1};
    Remember(below);
  }
  return EntryOf(BitsOf(value));
}

}  // namespace t3d
