#include "cli/arguments.h"

namespace t3d {

namespace {

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Where the arguments start: after the program's name, which runs to the
// first blank outside quotes; a backslash escapes nothing there.
size_t AfterProgramName(std::string_view line) {
  bool in_quotes = false;
  size_t end = 0;
  for (; end < line.size() && (in_quotes || !IsBlank(line[end])); ++end) {
    if (line[end] == '"') in_quotes = !in_quotes;
  }
  return end;
}

// Reads the word at `pos` up to the blank that ends it, and moves `pos`
// there.
Argument ReadWord(std::string_view line, size_t& pos) {
  Argument word;
  bool in_quotes = false;
  bool quoted = false;
  while (pos < line.size() && (in_quotes || !IsBlank(line[pos]))) {
    const char c = line[pos];
    if (c == '\\') {
      size_t end = line.find_first_not_of('\\', pos);
      if (end == std::string_view::npos) end = line.size();
      const size_t count = end - pos;
      const bool before_quote = end < line.size() && line[end] == '"';
      word.text.append(before_quote ? count / 2 : count, '\\');
      pos = end;
      if (before_quote && count % 2 == 1) {
        word.text.push_back('"');
        quoted = true;
        ++pos;
      }
    } else if (c == '"') {
      quoted = true;
      if (in_quotes && pos + 1 < line.size() && line[pos + 1] == '"') {
        word.text.push_back('"');
        pos += 2;
      } else {
        in_quotes = !in_quotes;
        ++pos;
      }
    } else {
      word.text.push_back(c);
      ++pos;
    }
  }
  word.expand_wildcards = !quoted;
  return word;
}

}  // namespace

std::vector<Argument> SplitWindowsCommandLine(std::string_view line) {
  std::vector<Argument> words;
  size_t pos = AfterProgramName(line);
  for (;;) {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    if (pos == line.size()) break;
    words.push_back(ReadWord(line, pos));
  }
  return words;
}

}  // namespace t3d
