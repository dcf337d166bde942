// The conversion's vocabulary as a Markdown table, made from the rule and
// item tables themselves, for the documentation.
#pragma once

#include <string>

namespace t3d {

// One row per source class: what it becomes and where the rename applies.
std::string ClassTableMarkdown();

}  // namespace t3d
