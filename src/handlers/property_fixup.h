// The property fix-up that turns a decoration of the source game into one of
// the target game whose mesh is turned, sized or lit differently.
//
// A decoration handler walks the property lines of its actor block, lets its
// rules rewrite the Rotation and DrawScale values it meets, adds a default
// line for every property it did not meet, and finally renames the class on
// the opening line. The handlers differ only in data: which rules they have
// and in what order, when the walk stops, and in what order the defaults go
// in. A handler is therefore one DecorationFix below plus a call of
// FixDecoration.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "converter/converter.h"

namespace t3d {

// How a scale rule changes a DrawScale value, which is read as a float. The
// arithmetic is part of the result: the same factor applied in float or in
// double can round to neighbouring floats, and that can show in the six
// significant digits written back.
struct ScaleOperation {
  enum class Arithmetic {
    kDivideAsFloat,     // value / operand, in single precision
    kMultiplyAsDouble,  // float(double(value) * operand)
  };
  Arithmetic arithmetic = Arithmetic::kDivideAsFloat;
  double operand = 1;
};

// What a rule makes of a line that holds its key but no value it can work
// on, such as "DrawScale=-1" (the value pattern takes digits and points,
// and an exponent after them, only) or "Rotation=None".
enum class ValuelessLine {
  // The line stays as it is and stands for the property: no default line.
  kCountsAsFound,
  // The line stays as it is but does not count, so the default line may be
  // added beside it; the line's remaining rules are not tried.
  kNotFoundSkipsRestOfLine,
};

struct PropertyRule {
  enum class Kind {
    // Adds `increment` to the angle `component` ("Yaw", "Roll") of a
    // Rotation=(Pitch=..,Yaw=..,Roll=..) value, or puts the component first
    // in the list when the value lacks it.
    kRotation,
    // Rewrites the number after "DrawScale=" by `scale`.
    kScale,
    // Leaves the line alone; only notes that the property is there.
    kPresence,
  };

  Kind kind;
  // The rule applies to a line containing any of these texts anywhere
  // (unused slots empty). A plain substring test: "Rotation=" also holds
  // for a DesiredRotation line.
  std::array<std::string_view, 2> keys;
  std::string_view component = {};
  int32_t increment = 0;
  ScaleOperation scale = {};
  ValuelessLine valueless = ValuelessLine::kCountsAsFound;
  // Inserted, in this order, each directly below the opening line, when no
  // line of the block counted for the rule; they end up in reverse order.
  std::array<std::string_view, 4> defaults = {};
};

// After a rule has applied to a line, whether the line's later rules are
// tried too.
enum class AfterApplying { kTryNextRules, kSkipRestOfLine };

// When the walk over the block ends before the closing line.
enum class ScanStop {
  kWhenAllFound,            // checked after every rule that applies
  kAfterFirstApplyingLine,  // once a line has had a rule applied to it
  kNever,                   // every line of the block is seen
};

struct ClassRename {
  // How much of the opening line's class name is replaced.
  enum class Extent {
    kNameOnly,             // "(?<=(Class=))FROM": a continuation stays
    kNameAndContinuation,  // "(?<=(Class=))FROM\w*": replaced whole
  };
  std::string_view from;
  std::string_view to;
  Extent extent = Extent::kNameOnly;
};

inline constexpr size_t kMaxDecorationRules = 3;

struct DecorationFix {
  // Tried in this order on every line (unused slots null).
  std::array<const PropertyRule*, kMaxDecorationRules> rules;
  AfterApplying after_applying;
  ScanStop stop;
  // The rules whose defaults are inserted, in this order, when not found.
  // Each of them must be one of `rules`.
  std::array<const PropertyRule*, kMaxDecorationRules> insertion_order;
  // Applied to the opening line in this order, every match replaced
  // (unused slots have an empty `from`).
  std::array<ClassRename, 2> renames;
};

// Fixes up the actor block whose opening line stands at `index`. Ends the
// run through the converter's number readers when a rotation or scale value
// is not a valid number.
void FixDecoration(Converter& converter, size_t index, const DecorationFix& fix);

}  // namespace t3d
