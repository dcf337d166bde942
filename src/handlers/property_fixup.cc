#include "handlers/property_fixup.h"

#include <algorithm>
#include <optional>
#include <string>

#include "converter/numbers.h"
#include "converter/patterns.h"
#include "handlers/decoration_lines.h"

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

std::optional<AngleSpot> FindAngle(std::string_view line, std::string_view component) {
  const std::string component_key = std::string(component) + "=";
  if (auto value = FindValueAfter(line, component_key, ValueChars::kDigitsOrMinus))
    return AngleSpot{*value, true};
  if (auto key = FindFollowedBy(line, kRotationKey, "(")) return AngleSpot{Match{key->end(), 1}, false};
  return std::nullopt;
}

std::string TurnAt(std::string_view line, const AngleSpot& spot, std::string_view component, int32_t angle,
                   int32_t increment) {
  if (spot.has_value) return ReplaceMatch(line, spot.match, FormatInt(AddAngles(angle, increment)));
  // Built by appending: GCC's -O3 warns wrongly (-Wrestrict) about a chain
  // of string concatenations here.
  std::string opened = "(";
  opened.append(component).append("=").append(FormatInt(increment)).append(",");
  return ReplaceMatch(line, spot.match, opened);
}

float ScaledFloat(float scale, const ScaleOperation& operation) { return Scale(scale, operation); }

std::string ScaledValue(float scale, const ScaleOperation& operation) {
  return FormatShortFloat(Scale(scale, operation));
}

std::string ScaleAt(std::string_view line, Match value, float scale, const ScaleOperation& operation) {
  return ReplaceMatch(line, value, ScaledValue(scale, operation));
}

LineEffect DryRun(const DecorationFix& fix, std::string_view line) {
  LineEffect effect;
  for (size_t r = 0; r < fix.rules.size() && fix.rules[r]; ++r) {
    const PropertyRule& rule = *fix.rules[r];
    if (!HoldsKey(line, rule)) continue;
    effect.holds_key = true;
    const auto bit = static_cast<uint8_t>(1u << r);
    bool had_value = true;
    switch (rule.kind) {
      case PropertyRule::Kind::kRotation: {
        const std::optional<AngleSpot> spot = FindAngle(line, rule.component);
        had_value = spot.has_value();
        if (spot && spot->has_value && !ParseInt32(line.substr(spot->match.pos, spot->match.len))) {
          effect.fails = true;
          return effect;
        }
        if (had_value) effect.turns |= bit;
        break;
      }
      case PropertyRule::Kind::kScale: {
        const std::optional<Match> value = FindValueAfter(line, kDrawScaleKey, ValueChars::kDecimal);
        had_value = value.has_value();
        if (value && !ParseFloat(line.substr(value->pos, value->len))) {
          effect.fails = true;
          return effect;
        }
        if (had_value) effect.scales |= bit;
        break;
      }
      case PropertyRule::Kind::kPresence:
        break;
    }
    if (!had_value && rule.valueless == ValuelessLine::kNotFoundSkipsRestOfLine) break;
    effect.finds |= bit;
    if (fix.after_applying == AfterApplying::kSkipRestOfLine) break;
  }
  return effect;
}

using Found = std::array<bool, kMaxDecorationRules>;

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

  // The loop over the fix's rules on line `pos`: each rule whose key the
  // line holds is applied and found, in order, as the fix says. Returns
  // whether the scan stops after this line.
  bool ApplyToLine(const DecorationFix& fix, size_t pos, Found& found) {
    auto all_found = [&] {
      for (size_t r = 0; r < fix.rules.size(); ++r) {
        if (fix.rules[r] && !found[r]) return false;
      }
      return true;
    };
    bool line_applied = false;
    for (size_t r = 0; r < fix.rules.size() && fix.rules[r]; ++r) {
      const PropertyRule& rule = *fix.rules[r];
      if (!HoldsKey(converter_.lines[pos], rule)) continue;
      line_applied = true;
      const bool had_value = Apply(rule, pos);
      if (!had_value && rule.valueless == ValuelessLine::kNotFoundSkipsRestOfLine) break;
      found[r] = true;
      if (fix.stop == ScanStop::kWhenAllFound && all_found()) return true;
      if (fix.after_applying == AfterApplying::kSkipRestOfLine) break;
    }
    return line_applied && fix.stop == ScanStop::kAfterFirstApplyingLine;
  }

  // The block from `index` to `end` through a run of unclosed blocks, as
  // ApplyToLine on each of its lines would leave it; returns the rules
  // found.
  Found ApplyThroughRun(UnclosedRun& run, size_t index, const DecorationFix& fix);

  UnclosedRun* RunFor(size_t index, size_t end) { return converter_.RunFor(index, end); }
  void Insert(size_t pos, std::string_view text) { converter_.InsertLine(pos, text); }
  void Set(size_t pos, const std::optional<std::string>& text) { converter_.SetLine(pos, text); }

 private:
  // "(?<=Yaw=)[\d-]+" (or Roll) gets the increment added; without one,
  // "(?<=Rotation=)\(" becomes "(Yaw=<increment>," so that the component
  // leads the list and the others follow.
  bool AddToAngle(const PropertyRule& rule, size_t pos) {
    const std::string_view line = converter_.lines[pos];
    const std::optional<AngleSpot> spot = FindAngle(line, rule.component);
    if (!spot) return false;
    const int32_t angle =
        spot->has_value ? converter_.ReadInt32(pos, line.substr(spot->match.pos, spot->match.len)) : 0;
    converter_.SetLine(pos, TurnAt(line, *spot, rule.component, angle, rule.increment));
    return true;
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
    converter_.SetLine(pos, ScaleAt(line, *value, scale, rule.scale));
    return true;
  }

  Converter& converter_;
};

// The scan stops where ApplyToLine would stop it: at the first line holding
// a key (kAfterFirstApplyingLine), at the first line where the last rule
// still missing is found (kWhenAllFound), or never. Every line before that
// gets the whole loop, whose effect DecorationLines knows: the first line
// that fails ends the run, the lines to scale are scaled, the turns are
// counted or made; the stop line itself gets the loop as ApplyToLine runs it.
Found DecorationFixer::ApplyThroughRun(UnclosedRun& run, size_t index, const DecorationFix& fix) {
  DecorationLines& index_lines = run.Get<DecorationLines>();
  DecorationLines::FixLines& mine = index_lines.For(fix);
  const size_t first = run.ViewOf(index) + 1;
  const size_t end = run.end();
  std::array<std::optional<size_t>, kMaxDecorationRules> first_found{};
  for (size_t r = 0; r < fix.rules.size() && fix.rules[r]; ++r) {
    first_found[r] = run.First(mine.finding[r], first, end);
  }
  std::optional<size_t> stop;
  if (fix.stop == ScanStop::kAfterFirstApplyingLine) {
    stop = run.First(mine.holding, first, end);
  } else if (fix.stop == ScanStop::kWhenAllFound) {
    size_t last = first;
    bool all = true;
    for (size_t r = 0; r < fix.rules.size() && fix.rules[r]; ++r) {
      all = all && first_found[r].has_value();
      if (first_found[r]) last = std::max(last, *first_found[r]);
    }
    if (all) stop = last;
  }
  const size_t scan_end = stop.value_or(end);

  Found found{};
  if (auto failing = run.First(mine.failing, first, scan_end)) {
    index_lines.CatchUp(*failing);
    ApplyToLine(fix, run.Position(*failing), found);
  }
  if (mine.counts_turns || mine.counts_scales) index_lines.CountScans(mine, first, scan_end);
  for (size_t view : run.Within(mine.turning, first, scan_end)) {
    index_lines.CatchUp(view);
    const LineEffect effect = index_lines.EffectOf(mine, view);
    for (size_t r = 0; r < fix.rules.size() && fix.rules[r]; ++r) {
      if ((effect.turns & (1u << r)) != 0) Apply(*fix.rules[r], run.Position(view));
    }
  }
  run.ForEachWithin(mine.scaling, first, scan_end, [&](size_t view) { index_lines.Scale(mine, view); });
  if (stop) {
    index_lines.CatchUp(*stop);
    if (fix.stop == ScanStop::kWhenAllFound) {
      for (size_t r = 0; r < fix.rules.size(); ++r) found[r] = first_found[r] && *first_found[r] < *stop;
    }
    ApplyToLine(fix, run.Position(*stop), found);
  } else {
    for (size_t r = 0; r < fix.rules.size(); ++r) found[r] = first_found[r].has_value();
  }
  return found;
}

void FixDecoration(Converter& converter, size_t index, const DecorationFix& fix) {
  DecorationFixer fixer(converter);
  const size_t end = converter.FindActorEnd(index);

  Found found{};
  if (UnclosedRun* run = fixer.RunFor(index, end)) {
    found = fixer.ApplyThroughRun(*run, index, fix);
  } else {
    // With no closing line `end` is 0 and nothing is scanned.
    bool stop = false;
    for (size_t pos = index + 1; pos < end && !stop; ++pos) stop = fixer.ApplyToLine(fix, pos, found);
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
