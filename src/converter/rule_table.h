// The rules of the conversion pass: for each line of the map, the first
// rule whose text the line contains decides what happens to it.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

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

// The same answer as FindRule (rule_scan.h), the plain way: every rule
// tried in order. A reference for tests and benchmarks.
const Rule* FindRuleByScanning(std::string_view line);

// The vector scans compare every byte of the text with each byte that
// starts a rule text, so they can afford only a few such bytes; the pair
// filter gives each of them one bit of a byte. The table is checked
// against this as it compiles.
inline constexpr size_t kMaxRuleFirstBytes = 8;

}  // namespace t3d
