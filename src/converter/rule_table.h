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
  // kRename: "(?<==)FROM(?=')" -> TO, then "(?<=(Class=))FROM" -> TO; an
  // empty `from` skips that rename.
  std::string_view referenceFrom, referenceTo;
  std::string_view classFrom, classTo;
  // kHandler: the Converter operation that converts the block.
  void (Converter::*handler)(size_t) = nullptr;
  // kHandler: the target classes the handler produces, for documentation.
  std::string_view handlerTargets;
};

// The rules in the order they are tried.
std::span<const Rule> Rules();

// The first rule whose text `line` contains, or nullptr. Equivalent to
// trying every rule in order, but reads the line once.
const Rule* FindRule(std::string_view line);

// The same answer the plain way; a reference for tests and benchmarks.
const Rule* FindRuleByScanning(std::string_view line);

}  // namespace t3d
