// The conversion pass: one walk over the map, line by line.

#include "converter/converter.h"
#include "converter/patterns.h"
#include "converter/progress.h"
#include "converter/rule_table.h"
#include "converter/text_lines.h"

namespace t3d {

bool Converter::parseT3D() {
  Progress progress("Info: Processing ", messages_);
  RuleMatches rules(input_);
  // The walk visits the lines as they were when it began, split afresh from
  // the input, so lines that handlers insert are never visited and a
  // handler's rewrite of a later line never triggers a rule. View line i
  // stands at i + lineOffset.
  LineSplitter view(input_);
  std::string_view text;
  for (size_t i = 0; view.Next(text); ++i) {
    progress.Update(i, lines.size());
    const Rule* rule = rules.ForLine(text);
    if (!rule) continue;
    const size_t pos = i + static_cast<size_t>(lineOffset);
    switch (rule->action) {
      case Rule::Action::kRename:
        if (!rule->referenceFrom.empty()) {
          SetLine(pos, RenameReference(lines[pos], rule->referenceFrom, rule->referenceTo));
        }
        if (!rule->classFrom.empty()) {
          SetLine(pos, RenameClass(lines[pos], rule->classFrom, rule->classTo));
        }
        break;
      case Rule::Action::kHandler:
        (this->*rule->handler)(pos);
        break;
      case Rule::Action::kItemRename:
        RenameItemClass(pos, text);
        break;
      case Rule::Action::kPolygonFlags:
        if (text.find("Flags=") != std::string_view::npos) HandleFlags(pos);
        break;
    }
  }
  ProcessLightningEvents();
  return true;
}

// A placed item: the item class that stands right after "Class=" becomes
// its target. Item names never begin with one another, so at most one row
// fits a given "Class=".
void Converter::RenameItemClass(size_t pos, std::string_view text) {
  constexpr std::string_view kClassKey = "Class=";
  for (size_t hit = text.find(kClassKey); hit != std::string_view::npos;
       hit = text.find(kClassKey, hit + 1)) {
    std::string_view rest = text.substr(hit + kClassKey.size());
    for (const ItemRow& row : angrealNameMap) {
      if (rest.starts_with(row.source)) {
        SetLine(pos, RenameClass(lines[pos], row.source, row.target));
        return;
      }
    }
  }
}

}  // namespace t3d
