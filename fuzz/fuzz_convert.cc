// libFuzzer target: the whole in-memory conversion of arbitrary bytes.
//
// A fatal conversion error (invalid UTF-8, a bad number) is a normal
// outcome. Beyond crashes, hangs and sanitizer reports, it checks what must
// hold for every map:
//   - conversion never removes a line: the output has at least as many;
//   - converting the same bytes twice gives the same result, and so does
//     converting every block through a run of unclosed blocks and every
//     block line by line;
//   - the bytes split on line feeds alone and given as lines (each keeping
//     any CR or U+2028 of its own) convert as the plain walk converts them:
//     with the text searched before the lightning links, and with every
//     thread the converter may start;
//   - with every size from which a large map takes a path of its own
//     lowered to nothing (the walks in halves, the tag marks' thread),
//     the bytes convert as with the defaults: the same text, error,
//     messages and line count;
//   - handing the lines on while converting (with the lightning links made
//     in them before they go) converts as the plain walk does, and the
//     lines handed on are the first lines of the converted map, with the
//     threads the conversion asks for or with every one refused;
//   - the library's ConvertFile, on a file system in memory, writes and
//     says the same with those sizes lowered (the map then also written
//     while it is converted) as with the defaults, and writes what the
//     converter gives;
//   - a file read in two halves, as every file is with the size lowered,
//     holds the bytes written to it (a file in memory);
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
//   - in every map, closed blocks or not, a number the converter writes
//     after a scale, angle or flags key is read back whole: no exponent is
//     left standing directly behind it ("9.31315e-05e-05") unless the same
//     key had one there in the map as read. (A block without its own end
//     runs on into the blocks below, whose lines every lamp above rewrites
//     again: a scale whose exponent were not read with it would gain one
//     more with each lamp.)

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "converter/converter.h"
#include "converter/finished_lines.h"
#include "converter/large_map.h"
#include "converter/needs.h"
#include "converter/needs_reference.h"
#include "converter/numbers.h"
#include "converter/references.h"
#include "converter/renames.h"
#include "converter/rule_scan.h"
#include "converter/rule_table.h"
#include "converter/text_lines.h"
#include "library/fake_file_system.h"
#include "library/file_conversion.h"
#include "library/file_system_posix.h"
#include "t3dconv/t3dconv.h"

namespace {

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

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

// Every size from which a large map takes a path of its own, lowered so
// that every map takes them all: the walks in halves and the tag marks'
// thread at any size, and the lines handed on after every opening line,
// however dense the links and the lightning actors.
t3d::Tuning EveryLargeMapPath() {
  t3d::Tuning tuning;
  tuning.thread_min_bytes = 0;
  tuning.hand_on_lines = 1;
  tuning.linked_copy_share = 1;
  tuning.lightning_line_share = 1;
  return tuning;
}

// The defaults, but for which blocks go through runs of unclosed blocks.
t3d::Tuning WithRunMinLines(size_t run_min_lines) {
  t3d::Tuning tuning;
  tuning.run_min_lines = run_min_lines;
  return tuning;
}

// Converts `bytes`, then applies `renames` when given.
Outcome ConvertBytes(std::string_view bytes, const t3d::Tuning& tuning = {},
                     const t3d::RenameTable* renames = nullptr) {
  Outcome outcome;
  t3d::Converter converter([&](std::string_view m) { outcome.messages.emplace_back(m); }, tuning);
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

// The bytes cut at every line feed and given as lines, converted with the
// text searched before the links and threads at any size (`fast`), or by
// the plain walk on this thread alone.
Outcome ConvertGivenLines(std::string_view bytes, bool fast) {
  std::vector<std::string> lines;
  for (size_t start = 0;;) {
    const size_t feed = bytes.find('\n', start);
    lines.emplace_back(bytes.substr(start, feed == std::string_view::npos ? feed : feed - start));
    if (feed == std::string_view::npos) break;
    start = feed + 1;
  }
  Outcome outcome;
  t3d::Tuning tuning = t3d::PlainTuning();
  if (fast) {
    tuning = t3d::Tuning();
    tuning.thread_min_bytes = 0;
  }
  t3d::Converter converter([&](std::string_view m) { outcome.messages.emplace_back(m); }, tuning);
  try {
    converter.LoadLines(lines);
    converter.parseT3D();
    outcome.text = converter.OutputText();
    outcome.line_count = converter.lines.size();
  } catch (const t3d::ConversionError& error) {
    outcome.error = std::to_string(error.line()) + ": " + error.what();
  }
  return outcome;
}

// Keeps the lines the pass hands on, as they stood when taken.
class KeptLines : public t3d::FinishedLines {
 public:
  void Take(std::span<const std::span<const t3d::LineRef>> pieces) override {
    for (std::span<const t3d::LineRef> lines : pieces) kept.insert(kept.end(), lines.begin(), lines.end());
  }
  void Stop() override { stopped = true; }
  void Drain() override {}

  std::vector<std::string> kept;
  bool stopped = false;
};

// The bytes converted with every map handing on its lines (the lightning
// links made in them before they go) after every opening line; `handed`
// is false when the lines handed on, unless taken back, are not the first
// lines of the converted map. Without `threads_to_be_had`, every thread
// the conversion asks for is refused, as when the system has none to
// give: each piece of work is then done on this thread, the marks the
// links of each batch need looked for as it goes.
Outcome ConvertHandingOn(std::string_view bytes, bool& handed, bool threads_to_be_had) {
  std::optional<t3d::NoThreadsBeside> no_threads;
  if (!threads_to_be_had) no_threads.emplace();
  Outcome outcome;
  t3d::Converter converter([&](std::string_view m) { outcome.messages.emplace_back(m); },
                           EveryLargeMapPath());
  KeptLines kept;
  handed = true;
  try {
    converter.LoadText(std::string(bytes));
    converter.HandFinishedLinesTo(kept);
    converter.parseT3D();
    outcome.text = converter.OutputText();
    outcome.line_count = converter.lines.size();
    if (!kept.stopped) {
      handed = kept.kept.size() <= converter.lines.size();
      for (size_t pos = 0; handed && pos < kept.kept.size(); ++pos)
        handed = kept.kept[pos] == converter.lines[pos];
    }
  } catch (const t3d::ConversionError& error) {
    outcome.error = std::to_string(error.line()) + ": " + error.what();
  }
  return outcome;
}

// What the library's ConvertFile gave for a map file.
struct FileConversion {
  t3dconv::Outcome outcome = t3dconv::Outcome::kFailed;
  std::string error;
  size_t error_line = 0;
  std::optional<std::string> output;  // nothing when none was written
  std::vector<std::string> messages;

  bool operator==(const FileConversion& other) const = default;
};

// The bytes as a map file on a file system in memory, converted by the
// library with `tuning`.
FileConversion ConvertFileInMemory(std::string_view bytes, const t3d::Tuning& tuning) {
  t3d::testing::FakeFileSystem files;
  files.files["m.t3d"] = std::string(bytes);
  FileConversion outcome;
  t3dconv::FileOptions options;
  options.messages = [&](std::string_view m) { outcome.messages.emplace_back(m); };
  const t3dconv::Result result = t3d::ConvertFile(files, "m.t3d", options, tuning);
  outcome.outcome = result.outcome();
  outcome.error = result.error;
  outcome.error_line = result.errorLine;
  if (auto output = files.files.find("m-Unreal.t3d"); output != files.files.end())
    outcome.output = output->second;
  Check(files.open_temporaries == 0, "no temporary file is left open");
  return outcome;
}

// A file that lives in memory alone, named through the process's
// descriptors, so that the system's own reading of a file can be fuzzed
// without a disk. Made once; every input is written over it.
class MemoryFile {
 public:
  MemoryFile() : fd_(::memfd_create("fuzz-map", MFD_CLOEXEC)) {
    if (fd_ >= 0) {
      path_ = "/proc/self/fd/" + std::to_string(fd_);
    } else {
      std::fprintf(stderr, "no file in memory to be had: the reading of files is not fuzzed\n");
    }
  }
  ~MemoryFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  // Makes `bytes` the whole file; false when the system would not.
  bool Hold(std::string_view bytes) {
    if (fd_ < 0 || ::ftruncate(fd_, 0) != 0) return false;
    for (size_t done = 0; done < bytes.size();) {
      const ssize_t wrote = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      if (wrote <= 0) return false;
      done += static_cast<size_t>(wrote);
    }
    return true;
  }
  const std::string& path() const { return path_; }

 private:
  int fd_;
  std::string path_;
};

// Whether the system's file system, reading every file in two halves at
// once, reads back the bytes; true when no file in memory can be had.
bool ReadInHalvesKeepsTheBytes(std::string_view bytes) {
  static MemoryFile file;
  static t3d::PosixFileSystem in_halves(true, "/proc/self/fd", t3d::PosixFileSystem::kFlushStretch, 0);
  if (!file.Hold(bytes)) return true;
  const t3d::FileContent content = in_halves.ReadFile(file.path());
  return content.status == t3d::FileContent::Status::kRead && content.text.view() == bytes;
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

// The end of an exponent, e[+-]?D+, starting at `i`; `i` when none does.
size_t SkipExponent(std::string_view text, size_t i) {
  if (i >= text.size() || (text[i] != 'e' && text[i] != 'E')) return i;
  size_t digits = i + 1;
  if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) ++digits;
  size_t end = SkipDigits(text, digits);
  return end > digits ? end : i;
}

// The length of the number at the start of `text`: -?D+(.D*)? or -?.D+,
// the form an editor writes, then an exponent when one follows whole; 0
// when the text does not start with a number.
size_t NumberLength(std::string_view text) {
  size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
  size_t digits_end = SkipDigits(text, i);
  bool any = digits_end > i;
  i = digits_end;
  if (i < text.size() && text[i] == '.') {
    size_t fraction_end = SkipDigits(text, i + 1);
    any = any || fraction_end > i + 1;
    i = fraction_end;
  }
  return any ? SkipExponent(text, i) : 0;
}

// The exponent standing directly behind the number a value starts with, as
// in "9.31315e-05e-05" (its "e-05"); empty when there is none.
std::string_view LeftExponent(std::string_view value) {
  size_t number = NumberLength(value);
  if (number == 0) return {};
  return value.substr(number, SkipExponent(value, number) - number);
}

// Calls `fn(key, value)` for every value after a key of kNumberKeys.
template <typename Fn>
void ForEachNumberValue(std::string_view line, Fn fn) {
  for (size_t k = 0; k < std::size(kNumberKeys); ++k) {
    std::string_view key = kNumberKeys[k];
    for (size_t at = line.find(key); at != std::string_view::npos; at = line.find(key, at + 1)) {
      fn(k, ValueAt(line, at + key.size()));
    }
  }
}

// The exponents left behind numbers in the map as read, by key. Quoted
// names lose their double quotes when the converter copies them, which can
// join a value with what followed the quote, so those count too.
using LeftExponents = std::set<std::pair<size_t, std::string>>;

LeftExponents LeftExponentsOf(const t3d::LineViews& lines) {
  LeftExponents found;
  auto note = [&](size_t key, std::string_view value) {
    std::string_view left = LeftExponent(value);
    if (!left.empty()) found.emplace(key, std::string(left));
  };
  for (std::string_view line : lines) {
    ForEachNumberValue(line, note);
    if (line.find('"') == std::string_view::npos) continue;
    std::string unquoted(line);
    std::erase(unquoted, '"');
    ForEachNumberValue(unquoted, note);
  }
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Outcome first = ConvertBytes(bytes);
  Check(first == ConvertBytes(bytes), "converting twice gives the same result");
  Check(ConvertBytes(bytes, WithRunMinLines(0)) == ConvertBytes(bytes, WithRunMinLines(SIZE_MAX)),
        "every block through a run converts as every block line by line");
  Check(ConvertBytes(bytes, EveryLargeMapPath()) == first,
        "a map taking every large map's path converts as with the defaults");
  Check(ConvertGivenLines(bytes, true) == ConvertGivenLines(bytes, false),
        "lines given one by one convert as the plain walk converts them");
  for (bool threads_to_be_had : {true, false}) {
    bool handed = false;
    Check(ConvertHandingOn(bytes, handed, threads_to_be_had) == first,
          "handing the lines on converts as the plain walk does");
    Check(handed, "the lines handed on are the first lines of the converted map");
  }
  const FileConversion file = ConvertFileInMemory(bytes, {});
  Check(ConvertFileInMemory(bytes, EveryLargeMapPath()) == file,
        "a map file taking every large map's path is written as with the defaults");
  Check(file.output == first.text, "the library writes what the converter gives");
  Check(ReadInHalvesKeepsTheBytes(bytes), "a file read in halves holds its bytes");
  if (!first.text) return 0;

  t3d::LineViews input = t3d::SplitLines(bytes);
  // The one-scan rule search agrees with trying every rule on every line,
  // whichever way it reads the text.
  for (t3d::ScanPath path : {t3d::ScanPath::kAvx2, t3d::ScanPath::kSse2, t3d::ScanPath::kPlain}) {
    if (!t3d::CanScan(path)) continue;
    t3d::RuleLines found = t3d::FindRuleLines(bytes, input, path);
    size_t next = 0;
    for (size_t i = 0; i < input.size(); ++i) {
      const t3d::Rule* got = next < found.size() && found[next].index == i ? found[next++].rule : nullptr;
      Check(got == t3d::FindRuleByScanning(input[i]), "rule search agrees with the plain one");
    }
  }
  // The one walk that finds the lines and the rule lines together agrees
  // with the two steps, view for view.
  for (t3d::ScanPath path : {t3d::ScanPath::kAvx2, t3d::ScanPath::kPlain}) {
    if (!t3d::CanScan(path)) continue;
    const t3d::ScannedMap scanned = t3d::ScanMap(bytes, path);
    const t3d::RuleLines found = t3d::FindRuleLines(bytes, input, t3d::ScanPath::kPlain);
    auto same = [](std::string_view a, std::string_view b) {
      return a.data() == b.data() && a.size() == b.size();
    };
    Check(scanned.lines.size() == input.size() && scanned.rules.size() == found.size(),
          "the one-walk scan finds the lines and rule lines of the two steps");
    for (size_t i = 0; i < input.size(); ++i) Check(same(scanned.lines[i], input[i]), "one-walk lines agree");
    for (size_t i = 0; i < found.size(); ++i) {
      Check(scanned.rules[i].index == found[i].index && scanned.rules[i].rule == found[i].rule &&
                same(scanned.rules[i].text, found[i].text),
            "one-walk rule lines agree");
    }
  }
  Check(first.line_count >= input.size(), "no line is removed");
  Check(static_cast<size_t>(std::count(first.text->begin(), first.text->end(), '\n')) == first.line_count,
        "every output line ends with one line feed");

  Outcome renamed = ConvertBytes(bytes, {}, &FuzzRenames());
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

  const LeftExponents as_read = LeftExponentsOf(input);
  for (std::string_view line : plain_lines) {
    ForEachNumberValue(line, [&](size_t key, std::string_view value) {
      std::string_view left = LeftExponent(value);
      Check(left.empty() || as_read.contains({key, std::string(left)}),
            "every number written is read whole: no exponent is left behind it");
    });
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
