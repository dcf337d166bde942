#include "handlers/property_fixup.h"

#include <optional>
#include <string>

#include "converter/numbers.h"
#include "converter/patterns.h"

namespace t3d {

namespace {

constexpr std::string_view kRotationKey = "Rotation=";
constexpr std::string_view kDrawScaleKey = "DrawScale=";

bool HoldsKey(std::string_view line, const PropertyRule& rule) {
  for (std::string_view key : rule.keys) {
    if (!key.empty() && Contains(line, key)) return true;
  }
  return false;
}

// Angles are 32-bit and are not reduced to one turn: 40000 + 32768 is
// written 72768. A sum beyond the range wraps as in two's complement.
int32_t AddAngles(int32_t angle, int32_t increment) {
  return static_cast<int32_t>(static_cast<uint32_t>(angle) + static_cast<uint32_t>(increment));
}

float Scale(float value, const ScaleOperation& operation) {
  switch (operation.arithmetic) {
    case ScaleOperation::Arithmetic::kDivideAsFloat:
      return value / static_cast<float>(operation.operand);
    case ScaleOperation::Arithmetic::kMultiplyAsDouble:
      return static_cast<float>(static_cast<double>(value) * operation.operand);
  }
  return value;
}

}  // namespace

// Works on one block through the converter's own line and number helpers
// (it is the converter's friend).
class DecorationFixer {
 public:
  explicit DecorationFixer(Converter& converter) : converter_(converter) {}

  // Applies `rule` to line `pos`, which holds one of its keys. Returns
  // whether the line had a value for the rule to work on.
  bool Apply(const PropertyRule& rule, size_t pos) {
    switch (rule.kind) {
      case PropertyRule::Kind::kRotation:
        return AddToAngle(rule, pos);
      case PropertyRule::Kind::kScale:
        return ScaleDrawScale(rule, pos);
      case PropertyRule::Kind::kPresence:
        return true;
    }
    return false;
  }

  void Insert(size_t pos, std::string_view text) { converter_.InsertLine(pos, text); }
  void Set(size_t pos, const std::optional<std::string>& text) { converter_.SetLine(pos, text); }

 private:
  // "(?<=Yaw=)[\d-]+" (or Roll) gets the increment added; without one,
  // "(?<=Rotation=)\(" becomes "(Yaw=<increment>," so that the component
  // leads the list and the others follow.
  bool AddToAngle(const PropertyRule& rule, size_t pos) {
    const std::string_view line = converter_.lines[pos];
    const std::string component_key = std::string(rule.component) + "=";
    if (auto value = FindValueAfter(line, component_key, ValueChars::kDigitsOrMinus)) {
      int32_t angle = converter_.ReadInt32(pos, line.substr(value->pos, value->len));
      converter_.SetLine(pos, ReplaceMatch(line, *value, FormatInt(AddAngles(angle, rule.increment))));
      return true;
    }
    if (auto key = FindFollowedBy(line, kRotationKey, "(")) {
      const Match open_paren{key->end(), 1};
      converter_.SetLine(
          pos, ReplaceMatch(line, open_paren, "(" + component_key + FormatInt(rule.increment) + ","));
      return true;
    }
    return false;
  }

  // "(?<=DrawScale=)[\d\.]+([eE][+-]?\d+)?" is replaced by the scaled value
  // in the short float form. The exponent belongs to the value: a scale
  // written small ("7e-05") is read and replaced whole, so that scaling it
  // again (a block without its own End Actor runs on into the blocks below,
  // whose lines every lamp above rewrites) leaves no exponent behind.
  bool ScaleDrawScale(const PropertyRule& rule, size_t pos) {
    const std::string_view line = converter_.lines[pos];
    auto value = FindValueAfter(line, kDrawScaleKey, ValueChars::kDecimal);
    if (!value) return false;
    float scale = converter_.ReadFloat(pos, line.substr(value->pos, value->len));
    converter_.SetLine(pos, ReplaceMatch(line, *value, FormatShortFloat(Scale(scale, rule.scale))));
    return true;
  }

  Converter& converter_;
};

void FixDecoration(Converter& converter, size_t index, const DecorationFix& fix) {
  DecorationFixer fixer(converter);
  const size_t end = converter.FindActorEnd(index);

  std::array<bool, kMaxDecorationRules> found{};
  auto all_found = [&] {
    for (size_t r = 0; r < fix.rules.size(); ++r) {
      if (fix.rules[r] && !found[r]) return false;
    }
    return true;
  };

  // With no closing line `end` is 0 and nothing is scanned.
  bool stop = false;
  for (size_t pos = index + 1; pos < end && !stop; ++pos) {
    bool line_applied = false;
    for (size_t r = 0; r < fix.rules.size() && fix.rules[r]; ++r) {
      const PropertyRule& rule = *fix.rules[r];
      if (!HoldsKey(converter.lines[pos], rule)) continue;
      line_applied = true;
      const bool had_value = fixer.Apply(rule, pos);
      if (!had_value && rule.valueless == ValuelessLine::kNotFoundSkipsRestOfLine) break;
      found[r] = true;
      if (fix.stop == ScanStop::kWhenAllFound && all_found()) {
        stop = true;
        break;
      }
      if (fix.after_applying == AfterApplying::kSkipRestOfLine) break;
    }
    if (line_applied && fix.stop == ScanStop::kAfterFirstApplyingLine) stop = true;
  }

  for (const PropertyRule* rule : fix.insertion_order) {
    if (!rule) break;
    size_t r = 0;
    while (r < fix.rules.size() && fix.rules[r] != rule) ++r;
    if (r < fix.rules.size() && found[r]) continue;
    for (std::string_view line : rule->defaults) {
      if (!line.empty()) fixer.Insert(index + 1, line);
    }
  }

  for (const ClassRename& rename : fix.renames) {
    if (rename.from.empty()) break;
    const std::string_view opening = converter.lines[index];
    auto renamed = rename.extent == ClassRename::Extent::kNameAndContinuation
                       ? RenameClassWithContinuation(opening, rename.from, rename.to)
                       : RenameClass(opening, rename.from, rename.to);
    fixer.Set(index, renamed);
  }
}

}  // namespace t3d
