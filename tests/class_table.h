// The conversion's vocabulary as a Markdown table, made from the rule and
// item tables themselves, for the README: its class table must be this one
// (class_table_test), and print_class_table prints it.
#pragma once

#include <string>
#include <string_view>

#include "converter/item_tables.h"
#include "converter/rule_table.h"

namespace t3d::testing {

namespace class_table_internal {

inline std::string Code(std::string_view name) {
  std::string code = "`";
  code.append(name).push_back('`');
  return code;
}

inline std::string Row(const std::string& source, const std::string& target, const std::string& where) {
  return "| " + source + " | " + target + " | " + where + " |\n";
}

}  // namespace class_table_internal

// One row per source class: what it becomes and where the rename applies.
inline std::string ClassTableMarkdown() {
  using class_table_internal::Code;
  using class_table_internal::Row;
  std::string table = "| Source | Target | Where |\n|---|---|---|\n";
  for (const Rule& rule : Rules()) {
    switch (rule.action) {
      case Rule::Action::kRename: {
        std::string where;
        if (rule.rename_class) where = "actor class";
        if (rule.rename_references) where += where.empty() ? "references" : " and references";
        table += Row(Code(rule.source_class), Code(rule.target_class), where);
        break;
      }
      case Rule::Action::kHandler:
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

}  // namespace t3d::testing
