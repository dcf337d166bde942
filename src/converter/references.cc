#include "converter/references.h"

#include <algorithm>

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

// Reads "PACKAGE.NAME" or "PACKAGE.GROUP.NAME" from `line` at `at` into
// `reference`, up to a character in `ends` (the end of the line too when
// `ends` allows it), which `end` is put after.
bool ReadPath(std::string_view line, size_t at, std::string_view ends, bool line_end_ends,
              ObjectReference& reference) {
  std::string_view parts[3];
  size_t count = 0;
  for (;;) {
    const std::string_view part = WordAt(line, at);
    if (part.empty() || count == 3) return false;
    parts[count++] = part;
    at += part.size();
    if (at == line.size()) {
      if (!line_end_ends) return false;
      break;
    }
    if (ends.find(line[at]) != std::string_view::npos) break;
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

// Reads "PACKAGE.NAME'" or "PACKAGE.GROUP.NAME'" from `line` at `at`, just
// after the opening apostrophe, into `reference`.
bool ReadQuotedPath(std::string_view line, size_t at, ObjectReference& reference) {
  return ReadPath(line, at, "'", false, reference);
}

// The start of the value of the first "Texture=" of `line` that starts the
// line or follows a blank or tab (not the end of "BumpTexture=").
std::optional<size_t> TextureValueAt(std::string_view line) {
  constexpr std::string_view kKey = "Texture=";
  for (size_t at = line.find(kKey); at != std::string_view::npos; at = line.find(kKey, at + 1)) {
    if (at == 0 || line[at - 1] == ' ' || line[at - 1] == '\t') return at + kKey.size();
  }
  return std::nullopt;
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

std::optional<ObjectReference> PolygonTextureReference(std::string_view line) {
  if (!Contains(line, "Begin Polygon")) return std::nullopt;
  const std::optional<size_t> value_at = TextureValueAt(line);
  if (!value_at) return std::nullopt;
  ObjectReference reference;
  reference.kind = "Texture";
  reference.package_at = *value_at;
  if (!ReadPath(line, *value_at, " \t", true, reference)) return std::nullopt;
  // `end` stands after the blank or tab that ends the value, or past the
  // end of the line; the value ends before it.
  reference.end = std::min(reference.end - 1, line.size());
  return reference;
}

}  // namespace t3d
