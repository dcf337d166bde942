// Helpers shared by the converter tests: run the conversion of a map held
// in memory and look at the result.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "converter/converter.h"

namespace t3d::testing {

struct Converted {
  std::string text;                   // the converted map
  std::vector<std::string> messages;  // console lines, in order
};

// Joins lines with a line feed after each, as a converted map is written.
inline std::string Map(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The lines of a converted map in memory (Result::output), each without the
// line feed that ends it.
inline std::vector<std::string> OutputLines(const t3dconv::Result& result) {
  std::vector<std::string> lines;
  std::string_view rest = result.output;
  for (size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
    lines.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
  if (!rest.empty()) lines.emplace_back(rest);
  return lines;
}

inline Converted Convert(std::string_view input) {
  Converted result;
  Converter converter([&](std::string_view m) { result.messages.emplace_back(m); });
  converter.LoadText(std::string(input));
  converter.parseT3D();
  result.text = converter.OutputText();
  return result;
}

// A converter loaded with `input` whose handlers a test calls directly.
struct Loaded {
  explicit Loaded(const std::vector<std::string>& input) { converter.LoadText(Map(input)); }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    converter.lines.ForEach([&](std::string_view l) { out.emplace_back(l); });
    return out;
  }
  Converter converter;
};

}  // namespace t3d::testing
