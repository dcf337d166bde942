// The search for the rules of the conversion pass (rule_table.h) in a
// map's text: which line holds which rule's text, found with few looks at
// each byte.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "converter/big_vector.h"
#include "converter/line_ref.h"
#include "converter/rule_table.h"
#include "converter/simd.h"
#include "converter/text_lines.h"

namespace t3d {

// The first rule whose text `line` contains, or nullptr. Equivalent to
// trying every rule in order, but reads the line once, thirty-two or
// sixteen bytes at a time where `path` allows.
const Rule* FindRule(std::string_view line, ScanPath path = ScanPath::kFastest);

// A line of a map that a rule applies to.
struct RuleLine {
  size_t index;           // its position among the map's lines
  std::string_view text;  // the line
  const Rule* rule;       // the first rule whose text it contains
};

// The lines of a map that some rule applies to, in order.
using RuleLines = BigVector<RuleLine>;

// The lines of a whole map that some rule applies to, in order, each with
// its first rule. `lines` are the map's lines as views into `text`.
//
// Equivalent to FindRule on every line, but a map is mostly short lines
// that hold no rule text at all: one pass over the text notes where rule
// texts occur (they never hold a line terminator, so each lies within one
// line), and only the lines holding one are looked at.
RuleLines FindRuleLines(std::string_view text, std::span<const std::string_view> lines,
                        ScanPath path = ScanPath::kFastest);
RuleLines FindRuleLines(std::string_view text, std::span<const LineRef> lines,
                        ScanPath path = ScanPath::kFastest);

// A map's lines and the lines some rule applies to. The lines come after
// `room` empty ones, left for the caller's own use; the index of a rule
// line counts from the first line, not from the room.
struct ScannedMap {
  BigVector<LineRef> lines;
  LongLines long_lines;  // the records of the lines too long for a LineRef alone
  RuleLines rules;
  size_t room = 0;
  // The walk met only ASCII bytes before this offset of the text, which
  // need no check of their UTF-8. 0 where the walk does not look.
  size_t ascii_end = 0;
};

// SplitLines(text), then FindRuleLines on those lines, in one walk over the
// text where `path` allows thirty-two bytes at a time: each block of the
// text is read once for its line ends and its rule texts together, rather
// than once by each. Other paths take the two steps in turn.
//
// The walk of a text of `split_size` bytes or more is split at a line feed
// near the middle, and the second half is walked on a thread of its own
// while this one walks the first: on a large map the walk is the costliest
// step before the conversion proper, and it needs nothing but the text.
//
// `room` empty lines go before the lines (ScannedMap::room): a buffer that
// keeps the lines in a gap buffer starts with its gap there, where it is
// first needed, rather than moving every line to make one.
ScannedMap ScanMap(std::string_view text, ScanPath path = ScanPath::kFastest,
                   size_t split_size = kSplitScanSize, size_t room = 0);

}  // namespace t3d
