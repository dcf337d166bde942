#include "handlers/decoration_lines.h"

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <string>

#include "converter/converter.h"
#include "converter/numbers.h"
#include "converter/patterns.h"

namespace t3d {

namespace {

// The one angle whose turns are counted rather than made at once.
constexpr std::string_view kCountedComponent = "Yaw";
constexpr std::string_view kDrawScaleKey = "DrawScale=";

uint8_t Bit(size_t r) { return static_cast<uint8_t>(1u << r); }

// Whether the fix's turns can be counted: its scan may go past its own
// block, and its only rotation rule turns Yaw.
bool CountsTurns(const DecorationFix& fix, int32_t& increment) {
  if (fix.stop == ScanStop::kAfterFirstApplyingLine) return false;
  size_t rotations = 0;
  for (const PropertyRule* rule : fix.rules) {
    if (!rule || rule->kind != PropertyRule::Kind::kRotation) continue;
    ++rotations;
    increment = rule->increment;
    if (rule->component != kCountedComponent) return false;
  }
  return rotations == 1;
}

// Whether the fix's scales can be counted: its scan may go past its own
// block, and some scale rule of it shrinks every value.
bool CountsScales(const DecorationFix& fix) {
  if (fix.stop == ScanStop::kAfterFirstApplyingLine) return false;
  for (const PropertyRule* rule : fix.rules) {
    if (rule && rule->kind == PropertyRule::Kind::kScale && ScaleSteps::Shrinks(rule->scale)) return true;
  }
  return false;
}

}  // namespace

DecorationLines::DecorationLines(UnclosedRun& run) : run_(run), base_(run.swept() + 1), unswept_(base_) {}

DecorationLines::FixLines& DecorationLines::For(const DecorationFix& fix) {
  for (const auto& lines : fixes_) {
    if (lines->fix == &fix) return *lines;
  }
  // The decorations have seven fixes; a line keeps one effect for each.
  if (fixes_.size() == kMaxFixes) throw std::logic_error("more decoration fixes than DecorationLines keeps");
  auto made = std::make_unique<FixLines>();
  FixLines& lines = *made;
  lines.fix = &fix;
  lines.slot = fixes_.size();
  lines.counts_turns = CountsTurns(fix, lines.increment);
  lines.counts_scales = CountsScales(fix);
  if (lines.counts_turns || lines.counts_scales) lines.scans.assign(run_.end() - base_ + 1, 0);
  if (lines.counts_turns) lines.given.assign(run_.end() - base_, 0);
  if (lines.counts_scales) lines.scales_given.assign(run_.end() - base_, 0);
  fixes_.push_back(std::move(made));
  for (size_t view = run_.swept() + 1; view < run_.end(); ++view) {
    const std::string_view text = run_.Line(view);
    const LineEffect effect = DryRun(fix, text);
    if (effect == LineEffect{}) continue;
    auto [at, inserted] = info_.try_emplace(view);
    if (inserted) at->second.read_whole = UnclosedRun::ReadWhole(text);
    File(lines, view, at->second, effect);
  }
  run_.CountVisits(run_.end() - run_.swept() - 1);
  return lines;
}

void DecorationLines::Note(size_t view, std::string_view text) {
  if (fixes_.empty()) return;
  std::string caught_up;
  if (auto known = info_.find(view);
      known != info_.end() && (known->second.counted != 0 || known->second.scales_counted != 0)) {
    // The turns and scales counted so far belong to the line as it was;
    // the rewrite kept the angle and the value they change.
    CatchUp(view);
    caught_up = run_.Line(view);
    text = caught_up;
  }
  LineInfo& info = info_[view];
  info.read_whole = UnclosedRun::ReadWhole(text);
  bool any = false;
  for (const auto& lines : fixes_) {
    const LineEffect effect = DryRun(*lines->fix, text);
    File(*lines, view, info, effect);
    any = any || effect != LineEffect{};
  }
  if (!any) info_.erase(view);
}

void DecorationLines::File(FixLines& lines, size_t view, LineInfo& info, const LineEffect& effect) {
  info.effects[lines.slot] = effect;
  SetMember(lines.holding, view, effect.holds_key);
  for (size_t r = 0; r < lines.finding.size(); ++r)
    SetMember(lines.finding[r], view, (effect.finds & Bit(r)) != 0);
  SetMember(lines.failing, view, effect.fails);
  SetMember(lines.scaling, view, !effect.fails && effect.scales != 0);
  // Filed anew, the line is scaled at once until the fix has scaled it
  // once more (its counted scales were given before).
  info.scales_counted = static_cast<uint8_t>(info.scales_counted & ~Bit(lines.slot));
  const bool counted = lines.counts_turns && !effect.fails && effect.turns != 0 && !info.read_whole;
  SetMember(lines.turning, view, !effect.fails && effect.turns != 0 && !counted);
  const bool was_counted = (info.counted & Bit(lines.slot)) != 0;
  // Turns counted before the line was counted were made at once, or did
  // not apply to it.
  if (counted && !was_counted) lines.given[Offset(view)] = Scans(lines, view);
  info.counted =
      static_cast<uint8_t>(counted ? info.counted | Bit(lines.slot) : info.counted & ~Bit(lines.slot));
  SetMember(counted_, view, info.counted != 0 || info.scales_counted != 0);
}

LineEffect DecorationLines::EffectOf(const FixLines& lines, size_t view) const {
  const auto known = info_.find(view);
  return known == info_.end() ? LineEffect{} : known->second.effects[lines.slot];
}

int32_t DecorationLines::Scans(const FixLines& lines, size_t view) const {
  int32_t sum = 0;
  for (size_t i = Offset(view) + 1; i > 0; i &= i - 1) sum += lines.scans[i];
  return sum;
}

void DecorationLines::CountScans(FixLines& lines, size_t first, size_t end) {
  auto add = [&](size_t offset, int32_t delta) {
    for (size_t i = offset + 1; i < lines.scans.size(); i += i & (~i + 1)) lines.scans[i] += delta;
  };
  if (first >= end) return;
  add(Offset(first), 1);
  if (end < run_.end()) add(Offset(end), -1);
}

void DecorationLines::GiveTurns(size_t view) {
  const auto known = info_.find(view);
  if (known == info_.end() || known->second.counted == 0) return;
  int64_t turns = 0;
  uint32_t sum = 0;  // the increments wrap as the angles do
  for (const auto& lines : fixes_) {
    if ((known->second.counted & Bit(lines->slot)) == 0) continue;
    int32_t& given = lines->given[Offset(view)];
    const int32_t scans = Scans(*lines, view);
    turns += scans - given;
    sum += static_cast<uint32_t>(scans - given) * static_cast<uint32_t>(lines->increment);
    given = scans;
  }
  if (turns == 0) return;
  const std::string_view text = run_.Line(view);
  const std::optional<AngleSpot> spot = FindAngle(text, kCountedComponent);
  const int32_t angle = spot->has_value ? *ParseInt32(text.substr(spot->match.pos, spot->match.len)) : 0;
  run_.SetQuietly(view, TurnAt(text, *spot, kCountedComponent, angle, static_cast<int32_t>(sum)));
}

const std::string& DecorationLines::ScaledBy(FixLines& lines, size_t r, std::string_view value) {
  // Distinct values are few unless the map makes them so; then the memo
  // starts afresh rather than grow with the map.
  constexpr size_t kMemoLimit = 1 << 16;
  auto& memo = lines.scaled[r];
  if (auto known = memo.find(value); known != memo.end()) return known->second;
  if (memo.size() >= kMemoLimit) memo.clear();
  return memo.emplace(value, ScaledValue(*ParseFloat(value), lines.fix->rules[r]->scale)).first->second;
}

void DecorationLines::Scale(FixLines& lines, size_t view) {
  GiveScales(view);  // the scales counted by another fix come first
  LineInfo& info = info_.at(view);
  const LineEffect effect = info.effects[lines.slot];
  const std::string_view text = run_.Line(view);
  std::string scaled(text);
  Match written{};
  for (size_t r = 0; r < lines.finding.size(); ++r) {
    if ((effect.scales & Bit(r)) == 0) continue;
    const std::optional<Match> value = FindValueAfter(scaled, kDrawScaleKey, ValueChars::kDecimal);
    const std::string& replacement =
        ScaledBy(lines, r, std::string_view(scaled).substr(value->pos, value->len));
    scaled = ReplaceMatch(scaled, *value, replacement);
    written = {value->pos, replacement.size()};
  }
  if (scaled == text) {
    // Going line by line, the rule writes the line all the same: it no
    // longer stands as read, and renames of the user's own pass it over.
    if (run_.converter().lines.InInput(text)) run_.SetQuietly(view, text);
    if (!OthersCountingMayChange(lines, view, text)) lines.scaling.erase(view);
    return;
  }
  if (info.read_whole) {
    run_.Rewrite(view, scaled);
    return;
  }
  run_.SetQuietly(view, scaled);
  // A written value is read back whole, and is a number, unless what
  // followed the old value now joins it ("200000" before "e38", "50000"
  // before ".5.5"): then the line is taken anew.
  if (written.end() < scaled.size()) {
    const char next = scaled[written.end()];
    if (IsDigit(next) || next == '.' || next == 'e' || next == 'E') {
      Note(view, scaled);
      return;
    }
  }
  // One fix counts a line's scales at a time, so that the scales of two
  // keep their order: this one takes the counting over if it can, and the
  // fix that counted them scales the line at once again.
  const bool counts = CountedScaleRule(lines, info, effect).has_value();
  if (counts) info.scales_counted = 0;
  // Every other fix that scales the line may change it again.
  for (const auto& other : fixes_) {
    const LineEffect& theirs = info.effects[other->slot];
    if (other.get() != &lines && theirs.scales != 0 && !theirs.fails &&
        (info.scales_counted & Bit(other->slot)) == 0)
      other->scaling.insert(view);
  }
  if (counts) {
    info.scales_counted = Bit(lines.slot);
    lines.scales_given[Offset(view)] = Scans(lines, view);
    lines.scaling.erase(view);
    counted_.insert(view);
  }
}

std::optional<size_t> DecorationLines::CountedScaleRule(const FixLines& lines, const LineInfo& info,
                                                        const LineEffect& effect) const {
  if (!lines.counts_scales || info.read_whole || effect.fails || std::popcount(effect.scales) != 1) {
    return std::nullopt;
  }
  const auto r = static_cast<size_t>(std::countr_zero(effect.scales));
  if (!ScaleSteps::Shrinks(lines.fix->rules[r]->scale)) return std::nullopt;
  return r;
}

ScaleSteps& DecorationLines::StepsOf(FixLines& lines, size_t r) {
  if (!lines.steps[r]) lines.steps[r] = std::make_unique<ScaleSteps>(lines.fix->rules[r]->scale);
  return *lines.steps[r];
}

void DecorationLines::GiveScales(size_t view) {
  const auto known = info_.find(view);
  if (known == info_.end() || known->second.scales_counted == 0) return;
  LineInfo& info = known->second;
  for (const auto& lines : fixes_) {
    if ((info.scales_counted & Bit(lines->slot)) == 0) continue;
    int32_t& given = lines->scales_given[Offset(view)];
    const int32_t scans = Scans(*lines, view);
    const int32_t steps = scans - given;
    given = scans;
    if (steps == 0) continue;
    const std::string_view text = run_.Line(view);
    // The value stands as the fix wrote it: nothing else changes it.
    const std::optional<Match> value = FindValueAfter(text, kDrawScaleKey, ValueChars::kDecimal);
    const std::optional<float> before = ParseFloat(text.substr(value->pos, value->len));
    const auto r = static_cast<size_t>(std::countr_zero(info.effects[lines->slot].scales));
    const float after = StepsOf(*lines, r).After(*before, steps);
    if (after == *before) continue;
    run_.SetQuietly(view, ReplaceMatch(text, *value, FormatShortFloat(after)));
    for (const auto& other : fixes_) {
      const LineEffect& theirs = info.effects[other->slot];
      if (other != lines && theirs.scales != 0 && !theirs.fails) other->scaling.insert(view);
    }
  }
}

bool DecorationLines::OthersCountingMayChange(const FixLines& lines, size_t view, std::string_view text) {
  const LineInfo& info = info_.at(view);
  if ((info.scales_counted & ~Bit(lines.slot)) == 0) return false;
  const std::optional<Match> value = FindValueAfter(text, kDrawScaleKey, ValueChars::kDecimal);
  const std::optional<float> now = ParseFloat(text.substr(value->pos, value->len));
  for (const auto& other : fixes_) {
    if (other.get() == &lines || (info.scales_counted & Bit(other->slot)) == 0) continue;
    const auto r = static_cast<size_t>(std::countr_zero(info.effects[other->slot].scales));
    if (StepsOf(*other, r).After(*now, 1) != *now) return true;
  }
  return false;
}

void DecorationLines::CatchUp(size_t view) {
  GiveTurns(view);
  GiveScales(view);
}

void DecorationLines::SweepTo(size_t view) {
  // Lines join the counted ones only below the pass, so the search starts
  // where the last sweep ended, not at the top of the run.
  for (size_t line = counted_.NextFrom(unswept_); line <= view; line = counted_.NextFrom(line + 1)) {
    CatchUp(line);
    counted_.erase(line);
    info_.erase(line);
  }
  unswept_ = std::max(unswept_, view + 1);
}

}  // namespace t3d
