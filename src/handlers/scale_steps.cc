#include "handlers/scale_steps.h"

#include <cstring>
#include <optional>
#include <string>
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

float ScaleSteps::Step(float value) const {
  // A positive float written with "%g" always reads back (as the nearest
  // float to what was written), and is written the same again.
  return ParseFloat(ScaledValue(value, operation_)).value_or(value);
}

const ScaleSteps::Known& ScaleSteps::Learn(float value) {
  if (auto found = known_.find(BitsOf(value)); found != known_.end()) return found->second;
  // Down the steps to their end, or to a value whose end is known.
  std::vector<std::pair<float, float>> path;  // each value and the next
  Known below{value, value, 0};
  for (float at = value;;) {
    const float next = Step(at);
    if (next == at) {
      below = {at, at, 0};
      known_.insert_or_assign(BitsOf(at), below);
      break;
    }
    path.emplace_back(at, next);
    if (auto found = known_.find(BitsOf(next)); found != known_.end()) {
      below = found->second;
      break;
    }
    at = next;
  }
  if (known_.size() + path.size() > kKnownLimit) {
    known_.clear();
    known_.insert_or_assign(BitsOf(path.empty() ? value : path.back().second), below);
  }
  // Every value of the path ends where the one below it does, a step later.
  for (auto step = path.rbegin(); step != path.rend(); ++step) {
    below = {step->second, below.end, below.steps_to_end + 1};
    known_.insert_or_assign(BitsOf(step->first), below);
  }
  return known_.at(BitsOf(value));
}

}  // namespace t3d
