// libFuzzer target: the whole in-memory conversion of arbitrary bytes.
//
// A fatal conversion error (invalid UTF-8, a bad number) is a normal
// outcome. Beyond crashes, hangs and sanitizer reports, it checks what must
// hold for every map:
//   - conversion never removes a line: the output has at least as many;
//   - converting the same bytes twice gives the same result;
//   - a map none of whose lines holds "=" or "Begin" comes out unchanged;
//   - the rule search finds the same rules by every scan path.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "converter/converter.h"
#include "converter/rule_table.h"
#include "converter/text_lines.h"

namespace {

struct Outcome {
  std::optional<std::string> text;  // nothing when the conversion failed
  std::string error;
  size_t line_count = 0;
  std::vector<std::string> messages;

  bool operator==(const Outcome&) const = default;
};

Outcome ConvertBytes(std::string_view bytes) {
  Outcome outcome;
  t3d::Converter converter([&](std::string_view m) { outcome.messages.emplace_back(m); });
  try {
    converter.LoadText(std::string(bytes));
    converter.parseT3D();
    outcome.text = converter.OutputText();
    outcome.line_count = converter.lines.size();
  } catch (const t3d::ConversionError& error) {
    outcome.error = std::to_string(error.line()) + ": " + error.what();
  }
  return outcome;
}

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Outcome first = ConvertBytes(bytes);
  Check(first == ConvertBytes(bytes), "converting twice gives the same result");
  if (!first.text) return 0;

  t3d::LineViews input = t3d::SplitLines(bytes);
  // The one-scan rule search agrees with trying every rule on every line,
  // whichever way it reads the text.
  for (t3d::ScanPath path : {t3d::ScanPath::kAvx2, t3d::ScanPath::kSse2, t3d::ScanPath::kPlain}) {
    if (!t3d::CanScan(path)) continue;
    std::vector<t3d::RuleLine> found = t3d::FindRuleLines(bytes, input, path);
    size_t next = 0;
    for (size_t i = 0; i < input.size(); ++i) {
      const t3d::Rule* got = next < found.size() && found[next].index == i ? found[next++].rule : nullptr;
      Check(got == t3d::FindRuleByScanning(input[i]), "rule search agrees with the plain one");
    }
  }
  Check(first.line_count >= input.size(), "no line is removed");
  Check(static_cast<size_t>(std::count(first.text->begin(), first.text->end(), '\n')) == first.line_count,
        "every output line ends with one line feed");

  bool inert = true;
  for (std::string_view line : input) {
    if (line.find('=') != std::string_view::npos || line.find("Begin") != std::string_view::npos) {
      inert = false;
      break;
    }
  }
  if (inert) {
    std::string expected;
    for (std::string_view line : input) expected.append(line).push_back('\n');
    Check(*first.text == expected, "a map without '=' or 'Begin' is unchanged");
  }
  return 0;
}
