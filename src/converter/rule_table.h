// The rules of the conversion pass: for each line of the map, the first
// rule whose text the line contains decides what happens to it.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "converter/big_vector.h"
#include "converter/simd.h"
#include "converter/text_lines.h"

namespace t3d {

class Converter;

struct Rule {
  enum class Action {
    kRename,        // reference rename, then class rename, on the line itself
    kHandler,       // hand the actor block this line opens to a handler
    kItemRename,    // rename a placed item through the item name table
    kPolygonFlags,  // rewrite a polygon's flag word
  };

  std::string_view contains;  // plain, case-sensitive substring test
  Action action;
  // The class the rule converts, the one `contains` names: the text itself
  // for a bare name, the word after "Actor Class=" otherwise ("Skull" for
  // "Actor Class=Skull "). Empty for kItemRename, whose classes are those of
  // the item table, and kPolygonFlags.
  std::string_view source_class;
  // kRename: the class that `source_class` becomes, in object references
  // ("(?<==)SOURCE(?=')") when `rename_references` is set, then after
  // "Class=" ("(?<=(Class=))SOURCE") when `rename_class` is.
  std::string_view target_class;
  bool rename_references = false;
  bool rename_class = false;
  // kHandler: the Converter operation that converts the block.
  void (Converter::*handler)(size_t) = nullptr;
  // kHandler: the target classes the handler produces, as Markdown for the
  // class table of the README.
  std::string_view handler_targets;
};

// The rules in the order they are tried.
std::span<const Rule> Rules();

// The first rule whose text `line` contains, or nullptr. Equivalent to
// trying every rule in order, but reads the line once, thirty-two or
// sixteen bytes at a time where `path` allows.
const Rule* FindRule(std::string_view line, ScanPath path = ScanPath::kFastest);

// The same answer the plain way; a reference for tests and benchmarks.
const Rule* FindRuleByScanning(std::string_view line);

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

// A map's lines and the lines some rule applies to. The lines come after
// `room` empty views, left for the caller's own use; the index of a rule
// line counts from the first line, not from the room.
struct ScannedMap {
  LineViews lines;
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
// `room` empty views go before the lines (ScannedMap::room): a buffer that
// keeps the lines in a gap buffer starts with its gap there, where it is
// first needed, rather than moving every line to make one.
ScannedMap ScanMap(std::string_view text, ScanPath path = ScanPath::kFastest,
                   size_t split_size = kSplitScanSize, size_t room = 0);

}  // namespace t3d
