#include "converter/references.h"

#include "converter/patterns.h"
#include "converter/renames.h"

namespace t3d {

namespace {

// The run of word characters of `text` that starts at `at`.
std::string_view WordAt(std::string_view text, size_t at) {
  size_t end = at;
  while (end < text.size() && IsWordChar(text[end])) ++end;
  return text.substr(at, end - at);
}

// Reads "PACKAGE.NAME'" or "PACKAGE.GROUP.NAME'" from `line` at `at`, just
// after the opening apostrophe, into `reference`.
bool ReadQuotedPath(std::string_view line, size_t at, ObjectReference& reference) {
  std::string_view parts[3];
  size_t count = 0;
  for (;;) {
    const std::string_view part = WordAt(line, at);
    if (part.empty() || count == 3) return false;
    parts[count++] = part;
    at += part.size();
    if (at == line.size()) return false;
    if (line[at] == '\'') break;
    if (line[at] != '.') return false;
    ++at;
  }
  if (count < 2 || !IsClassWord(parts[0])) return false;
  reference.package = parts[0];
  reference.group = count == 3 ? parts[1] : std::string_view();
  reference.name = parts[count - 1];
  reference.end = at + 1;
  return true;
}

}  // namespace

std::optional<ObjectReference> NextReference(std::string_view line, size_t from) {
  for (size_t quote = line.find('\'', from); quote != std::string_view::npos;
       quote = line.find('\'', quote + 1)) {
    // KIND is the whole run of word characters before the apostrophe, and
    // an equals sign stands before it.
    size_t start = quote;
    while (start > 0 && IsWordChar(line[start - 1])) --start;
    if (start == 0 || line[start - 1] != '=') continue;
    ObjectReference reference;
    reference.kind = line.substr(start, quote - start);
    reference.package_at = quote + 1;
    if (IsClassWord(reference.kind) && ReadQuotedPath(line, quote + 1, reference)) return reference;
  }
  return std::nullopt;
}

}  // namespace t3d
