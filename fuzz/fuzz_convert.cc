// libFuzzer target: the whole in-memory conversion of arbitrary bytes.
//
// A fatal conversion error (invalid UTF-8, a bad number) is a normal
// outcome. Beyond crashes, hangs and sanitizer reports, it checks what must
// hold for every map:
//   - conversion never removes a line: the output has at least as many;
//   - converting the same bytes twice gives the same result;
//   - a map none of whose lines holds "=" or "Begin" comes out unchanged;
//   - the rule search finds the same rules by every scan path;
//   - the user's renames (a fixed table here) applied after the conversion
//     change no line count, and no line that holds none of their sources;
//     after them no object reference names a package they rename;
//   - the needs of the summary, taken after the renames, are exactly those
//     a plain count from the output finds (tests/converter/needs_reference.h):
//     no reference, texture or polygon is counted that the output does not
//     hold, none is missed, and the lists are in order;
//   - reading a renames file never fails other than with "NAME:LINE: ...";
//   - in a map where every actor block is closed by its own "End Actor" and
//     every scale, angle and flags value is a plain decimal number, every
//     such value in the output is a valid number. (A block without its own
//     end runs on into the blocks below, whose lines it rewrites once more:
//     a scale already written in exponent form then gets a second exponent,
//     as in "6.985e-05e-05".)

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
#include "converter/needs.h"
#include "converter/needs_reference.h"
#include "converter/numbers.h"
#include "converter/references.h"
#include "converter/renames.h"
#include "converter/rule_table.h"
#include "converter/text_lines.h"

namespace {

struct Outcome {
  std::optional<std::string> text;  // nothing when the conversion failed
  std::string error;
  size_t line_count = 0;
  std::vector<std::string> messages;
  t3dconv::MapNeeds needs;  // the summary's, with renames only

  bool operator==(const Outcome& other) const {
    return text == other.text && error == other.error && line_count == other.line_count &&
           messages == other.messages;
  }
};

// Sources that maps and the dictionary hold, renamed to names of other
// lengths: classes, and packages the conversion writes or maps hold.
constexpr std::string_view kRenamesFile =
    "Light=L\nBrush=BrushOfMyMod\nPlayerStart=PS\nSound=Noise\n"
    "package UnrealShare=Share\npackage Ambient=AmbientSoundsOfMyMod\npackage P=Q\n";
constexpr std::string_view kRenamedSources[] = {"Light",   "Brush", "PlayerStart", "Sound", "UnrealShare",
                                                "Ambient", "P"};
constexpr std::string_view kRenamedPackages[] = {"UnrealShare", "Ambient", "P"};

const t3d::RenameTable& FuzzRenames() {
  static const t3d::RenameTable table = [] {
    t3d::RenameTable renames;
    if (!renames.Add("fuzz", kRenamesFile).empty()) std::abort();
    return renames;
  }();
  return table;
}

// Converts `bytes`, then applies `renames` when given.
Outcome ConvertBytes(std::string_view bytes, const t3d::RenameTable* renames = nullptr) {
  Outcome outcome;
  t3d::Converter converter([&](std::string_view m) { outcome.messages.emplace_back(m); });
  try {
    converter.LoadText(std::string(bytes));
    converter.parseT3D();
    if (renames) {
      converter.ApplyRenames(*renames);
      outcome.needs = converter.Summarize().needs;
    }
    outcome.text = converter.OutputText();
    outcome.line_count = converter.lines.size();
  } catch (const t3d::ConversionError& error) {
    outcome.error = std::to_string(error.line()) + ": " + error.what();
  }
  return outcome;
}

// The keys whose values the converter computes and writes: scales, angles
// and polygon flags. "Flags=" also covers "PolyFlags=" and the like.
constexpr std::string_view kNumberKeys[] = {"DrawScale=", "Yaw=", "Pitch=", "Roll=", "Flags="};

// The value after a key runs to the next blank, comma, parenthesis, quote
// or the end of the line. (A key may stand inside a quoted name the
// converter copies: "ThunderSound=Flags=0" becomes "Sound'Flags=0'".)
std::string_view ValueAt(std::string_view line, size_t start) {
  size_t end = line.find_first_of(" \t,()'\"", start);
  return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

size_t SkipDigits(std::string_view text, size_t i) {
  while (i < text.size() && t3d::IsDigit(text[i])) ++i;
  return i;
}

// -?D+(.D*)? or -?.D+, the form an editor writes.
bool IsPlainNumber(std::string_view text) {
  size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
  size_t digits_end = SkipDigits(text, i);
  bool any = digits_end > i;
  i = digits_end;
  if (i < text.size() && text[i] == '.') {
    size_t fraction_end = SkipDigits(text, i + 1);
    any = any || fraction_end > i + 1;
    i = fraction_end;
  }
  return any && i == text.size();
}

// A plain number, or one followed by a single exponent: e[+-]?D+.
bool IsNumber(std::string_view text) {
  size_t e = text.find_first_of("eE");
  if (e == std::string_view::npos) return IsPlainNumber(text);
  std::string_view exponent = text.substr(e + 1);
  if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) exponent.remove_prefix(1);
  return IsPlainNumber(text.substr(0, e)) && !exponent.empty() && SkipDigits(exponent, 0) == exponent.size();
}

// Whether every value after a key of kNumberKeys in `line` passes `valid`.
template <typename Valid>
bool NumbersAre(std::string_view line, Valid valid) {
  for (std::string_view key : kNumberKeys) {
    for (size_t at = line.find(key); at != std::string_view::npos; at = line.find(key, at + 1)) {
      if (!valid(ValueAt(line, at + key.size()))) return false;
    }
  }
  return true;
}

// Whether every "Begin Actor" line is followed by an "End Actor" line (or
// holds one) before the next "Begin Actor" line and the end of the map.
bool EveryBlockClosed(const t3d::LineViews& lines) {
  bool open = false;
  for (std::string_view line : lines) {
    if (line.find("Begin Actor") != std::string_view::npos) {
      if (open) return false;
      open = true;
    }
    if (line.find("End Actor") != std::string_view::npos) open = false;
  }
  return !open;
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

  Outcome renamed = ConvertBytes(bytes, &FuzzRenames());
  Check(renamed.text.has_value() && renamed.line_count == first.line_count, "renames keep every line");
  const t3d::LineViews plain_lines = t3d::SplitLines(*first.text);
  const t3d::LineViews renamed_lines = t3d::SplitLines(*renamed.text);
  for (size_t i = 0; i < plain_lines.size(); ++i) {
    bool holds_source = false;
    for (std::string_view source : kRenamedSources)
      holds_source = holds_source || plain_lines[i].find(source) != std::string_view::npos;
    Check(holds_source || plain_lines[i] == renamed_lines[i], "renames change only lines holding a source");
  }
  for (std::string_view line : renamed_lines) {
    t3d::ForEachReference(line, [](const t3d::ObjectReference& reference) {
      for (std::string_view old : kRenamedPackages)
        Check(reference.package != old, "no renamed package is left");
    });
  }
  bool consistent = false;
  Check(
      t3d::testing::PlainFormOf(renamed.needs, consistent) == t3d::testing::CountNeedsPlainly(*renamed.text),
      "the needs are those a plain count of the output finds");
  Check(consistent, "each package's references add up to its kinds'");
  const auto by_name = [](const auto& key) {
    return [key](const auto& a, const auto& b) { return t3d::NameLess(a.*key, b.*key); };
  };
  Check(std::is_sorted(renamed.needs.packages.begin(), renamed.needs.packages.end(),
                       by_name(&t3dconv::PackageNeed::package)) &&
            std::is_sorted(renamed.needs.surfaceTextures.begin(), renamed.needs.surfaceTextures.end(),
                           by_name(&t3dconv::TextureUse::name)),
        "packages and textures are in order");
  {
    t3d::RenameTable table;
    const std::string error = table.Add("f", bytes);
    Check(error.empty() || error.starts_with("f:"), "a renames file's errors name the file and line");
  }

  bool plain_numbers = EveryBlockClosed(input);
  for (size_t i = 0; i < input.size() && plain_numbers; ++i)
    plain_numbers = NumbersAre(input[i], IsPlainNumber);
  if (plain_numbers) {
    for (std::string_view line : t3d::SplitLines(*first.text)) {
      Check(NumbersAre(line, IsNumber), "a map of closed blocks and plain numbers gets valid numbers");
    }
  }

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
