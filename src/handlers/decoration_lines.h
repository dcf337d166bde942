// The lines of a run of unclosed blocks that decoration handlers work on.
//
// In a run, a lamp's block holds the lines of every block below it, and its
// fix-up turns and scales them all: the lamps above a line each turn it
// once more. For every fix that meets the run, this index keeps the lines
// its rules act on, by what the loop over the rules does there when no stop
// cuts it short (LineEffect): the lines that hold a key, those on which
// each rule is found, those that end the run, those it scales and those it
// turns. Whether a line holds a key, has a value or is found does not
// change when a lamp turns or scales it, so a handler finds where its scan
// stops by asking for the first line of each kind, and then visits only the
// lines it changes:
//
//   - Scales make the value smaller, until the fix's arithmetic leaves it
//     as it is (0, or the smallest float); from then on the line is dropped
//     from the fix's scaled lines, and taken up again when another fix
//     changes it. So a line is scaled no more often than its value can
//     shrink, however many lamps stand above it. The first scale of a line
//     by a fix is made at once. After it, a fix whose scan may go on past
//     its own block counts its further scales of the line, as it counts
//     turns (below), where it has one scale rule for the line and the
//     value stands alone in it: they are made together (ScaleSteps) when
//     the pass reaches the line, or before anything else reads or changes
//     it, so that scales by different fixes keep their order.
//   - Turns by a fix whose scan may go on past its own block (not one that
//     stops at its first line with a key) add up, whatever their order: the
//     handler counts one turn for the whole stretch it scans, and the sum
//     is written when the pass reaches the line, or before the line is
//     rewritten another way. Only Yaw turns are counted, so the turns put
//     off never need an order among themselves. Lines that other handlers
//     read whole (UnclosedRun::ReadWhole) are turned at once instead.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "converter/unclosed_run.h"
#include "handlers/property_fixup.h"
#include "handlers/scale_steps.h"

namespace t3d {

class DecorationLines : public UnclosedRun::Index {
  // Hashes a key and a view of one alike, so that a view is looked up
  // without a copy.
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };

 public:
  // The lines of one fix, by what its rules do there (LineEffect).
  struct FixLines {
    const DecorationFix* fix = nullptr;
    size_t slot = 0;
    LineSet holding;  // hold a key of one of its rules
    std::array<LineSet, kMaxDecorationRules> finding;
    LineSet failing;
    LineSet scaling;  // scaled, as long as scaling may still change them
    LineSet turning;  // turned at once
    // The turns of lines not turned at once are counted, and so are the
    // scales of lines scaled once: for each line, how many of the fix's
    // scans have held it (a Fenwick tree of the stretches' starts and
    // ends), and how many of those it has been given.
    bool counts_turns = false;
    bool counts_scales = false;
    int32_t increment = 0;
    std::vector<int32_t> scans;
    std::vector<int32_t> given;
    std::vector<int32_t> scales_given;
    // The steps of each scale rule, made when first counted.
    std::array<std::unique_ptr<ScaleSteps>, kMaxDecorationRules> steps;
    // Values met and what each scale rule makes of them: the lines of a run
    // mostly start from a few values and go down the same way.
    std::array<std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>, kMaxDecorationRules>
        scaled;
  };

  explicit DecorationLines(UnclosedRun& run);

  void Note(size_t view, std::string_view text) override;
  void SweepTo(size_t view) override;

  // The lines of `fix`, found on its first use.
  FixLines& For(const DecorationFix& fix);
  LineEffect EffectOf(const FixLines& lines, size_t view) const;

  // A scan of `lines`' fix holds every line from `first` up to `end`: each
  // of those whose turns or scales it counts gets one more.
  void CountScans(FixLines& lines, size_t first, size_t end);
  // Writes the counted turns line `view` has not yet been given.
  void GiveTurns(size_t view);
  // Writes the counted turns and scales line `view` has not yet been
  // given: before a handler reads it.
  void CatchUp(size_t view);
  // Scales line `view` by `lines`' fix once, or drops it from the fix's
  // scaled lines when that leaves the line as it is.
  void Scale(FixLines& lines, size_t view);

 private:
  static constexpr size_t kMaxFixes = 8;
  struct LineInfo {
    bool read_whole = false;
    uint8_t counted = 0;         // the fixes whose turns of the line are counted
    uint8_t scales_counted = 0;  // the fixes whose scales of the line are counted
    std::array<LineEffect, kMaxFixes> effects{};
  };

  size_t Offset(size_t view) const { return view - base_; }
  // What rule `r` of `lines`' fix makes of the value `value`.
  const std::string& ScaledBy(FixLines& lines, size_t r, std::string_view value);
  int32_t Scans(const FixLines& lines, size_t view) const;
  // Writes the counted scales line `view` has not yet been given.
  void GiveScales(size_t view);
  // The one scale rule of `lines`' fix for a line of `effect`, which goes
  // on being scaled by counting from now on; nothing when it does not.
  std::optional<size_t> CountedScaleRule(const FixLines& lines, const LineInfo& info,
                                         const LineEffect& effect) const;
  // Whether a fix other than `lines`' that counts its scales of line
  // `view`, whose text is `text`, would change it still.
  bool OthersCountingMayChange(const FixLines& lines, size_t view, std::string_view text);
  // The steps of rule `r` of `lines`' fix.
  ScaleSteps& StepsOf(FixLines& lines, size_t r);
  // Puts line `view` into the sets of `lines` by `effect`.
  void File(FixLines& lines, size_t view, LineInfo& info, const LineEffect& effect);

  UnclosedRun& run_;
  size_t base_;  // the first line of the run
  std::vector<std::unique_ptr<FixLines>> fixes_;
  std::unordered_map<size_t, LineInfo> info_;
  LineSet counted_;  // lines with counted turns or scales, until the pass reaches them
  size_t unswept_;   // the lines above it were swept
};

}  // namespace t3d
