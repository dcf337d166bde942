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
#include <optional>
#include <string>
#include <string_view>

#include "converter/converter.h"
#include "converter/patterns.h"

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

// What the loop over a fix's rules does on one line when no stop cuts it
// short (on every line of a block but the one where a scan stops), read
// without changing the line. Runs of unclosed blocks work out from it where
// a scan stops and which lines it changes (DecorationLines). Bit r of a mask
// stands for rules[r].
struct LineEffect {
  bool holds_key = false;  // the line holds a key of some rule: it counts as applying
  uint8_t finds = 0;       // the rules the loop finds
  uint8_t turns = 0;       // rotation rules that rewrite the line
  uint8_t scales = 0;      // scale rules that rewrite the line
  bool fails = false;      // a value that is not a number ends the run here

  bool operator==(const LineEffect&) const = default;
};
LineEffect DryRun(const DecorationFix& fix, std::string_view line);

// Where a rotation rule works on a line: the value of its component,
// "(?<=Yaw=)[\d-]+" (or Roll), or else the parenthesis that opens the list,
// "(?<=Rotation=)\(". Nothing when the line has neither.
struct AngleSpot {
  Match match;
  bool has_value;  // the component's value; otherwise the parenthesis
};
std::optional<AngleSpot> FindAngle(std::string_view line, std::string_view component);
// The line with `increment` added to `angle`, the component's value at
// `spot`, wrapping as 32-bit integers do; or, at a parenthesis, with
// "(COMPONENT=<increment>," in its place, so that the component leads the
// list.
std::string TurnAt(std::string_view line, const AngleSpot& spot, std::string_view component, int32_t angle,
                   int32_t increment);

// The DrawScale value `scale` scaled by `operation`, in the short float
// form; and the line with the value found at `value` so replaced.
// A scale after `operation`, as a float and as written.
float ScaledFloat(float scale, const ScaleOperation& operation);
std::string ScaledValue(float scale, const ScaleOperation& operation);
std::string ScaleAt(std::string_view line, Match value, float scale, const ScaleOperation& operation);

}  // namespace t3d
