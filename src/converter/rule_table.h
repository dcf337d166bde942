// The rules of the conversion pass: for each line of the map, the first
// rule whose text the line contains decides what happens to it.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "converter/big_vector.h"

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
  // kHandler: the target classes the handler produces, as Markdown for the
  // class table of the README.
  std::string_view handlerTargets;
};

// The rules in the order they are tried.
std::span<const Rule> Rules();

// The first rule whose text `line` contains, or nullptr. Equivalent to
// trying every rule in order, but reads the line once.
const Rule* FindRule(std::string_view line);

// The same answer the plain way; a reference for tests and benchmarks.
const Rule* FindRuleByScanning(std::string_view line);

// The first rule of every line of a whole map, from one scan of its text.
// Testing line by line pays a start-up cost per line; a map is mostly short
// lines that hold no rule text at all, so one pass over the text, noting
// where rule texts occur, is much cheaper. Rule texts never hold a line
// terminator, so every occurrence lies within one line.
class RuleMatches {
 public:
  explicit RuleMatches(std::string_view text);

  // The first rule `line` contains. `line` must lie in the scanned text,
  // and lines must be asked for in text order.
  const Rule* ForLine(std::string_view line);

 private:
  struct Hit {
    size_t offset;  // where a rule text starts
    size_t rule;    // the first rule whose text starts there
  };
  const char* base_;
  BigVector<Hit> hits_;
  size_t next_ = 0;
};

}  // namespace t3d
