/*
 * Walks the rules in table order and lets each rule's action decide its Markdown rows: a rename, a
 * handler or the polygon flags give one row, the item rename one for each item whose name changes.
 */
#include "converter/class_table.h"

#include "converter/item_tables.h"
#include "converter/rule_table.h"

namespace t3d {

namespace {

std::string Code(std::string_view name) {
  std::string code = "`";
  code.append(name).push_back('`');
  return code;
}

// Cells are joined unescaped, so a '|' or line feed inside one would break the row.
std::string Row(const std::string& source, const std::string& target, const std::string& where) {
  return "| " + source + " | " + target + " | " + where + " |\n";
}

}  // namespace

std::string ClassTableMarkdown() {
  std::string table = "| Source | Target | Where |\n|---|---|---|\n";
  for (const Rule& rule : Rules()) {
    switch (rule.action) {
      case Rule::Action::kRename: {
        std::string where;
        if (rule.rename_class) where = "actor class";
        // Both flags give "actor class and references", this one alone "references".
        if (rule.rename_references) where += where.empty() ? "references" : " and references";
        table += Row(Code(rule.source_class), Code(rule.target_class), where);
        break;
      }
      case Rule::Action::kHandler:
        // The targets skip Code, so any backticks must already be in handler_targets.
        table +=
            Row(Code(rule.source_class), std::string(rule.handler_targets), "actor class and properties");
        break;
      case Rule::Action::kItemRename:
        for (const ItemRow& item : kAngrealNameRows) {
          if (item.source == item.target) continue;
          table += Row(Code(item.source), Code(item.target), "placed item");
        }
        break;
      case Rule::Action::kPolygonFlags:
        table += Row("polygon `Flags=`", "bits 8192 and 16 cleared", "brush polygons");
        break;
    }
  }
  return table;
}

}  // namespace t3d
