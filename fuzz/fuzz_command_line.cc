// libFuzzer target: the command-line parser, as on POSIX systems and as on
// Windows. The input is split on NUL bytes into arguments (the program's
// name not included), as the system would pass them. Beyond crashes and
// sanitizer reports, it checks:
//   - parsing the same arguments twice gives the same result;
//   - an error starts with "t3dconv: " and ends by pointing to --help (it
//     quotes arguments as given, line feeds and all);
//   - a conversion has at least one map, and the maps are arguments, in the
//     order given;
//   - a map that looks like an option ("-x", not "-" alone) comes after a
//     "--" argument.
// The same bytes, read as one Windows command line, are split into words
// too, which must not crash and must give no word for a line of blanks.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "cli/command_line.h"

namespace {

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// The invariants of parsing `args` as `system` does.
void CheckParse(const std::vector<std::string>& args, t3d::System system) {
  const t3d::CommandLine parsed = t3d::ParseCommandLine(args, system);
  Check(parsed == t3d::ParseCommandLine(args, system), "parsing twice gives the same result");

  if (parsed.action == t3d::CommandLine::Action::kError) {
    // Windows users are pointed to "/?", which every Windows program answers.
    const char* hint = system == t3d::System::kWindows ? " (try 't3dconv /?')" : " (try 't3dconv --help')";
    Check(parsed.error.starts_with("t3dconv: ") && parsed.error.ends_with(hint) && parsed.error.size() > 32,
          "an error starts with \"t3dconv: \" and points to the help");
    return;
  }
  Check(parsed.error.empty(), "only an error has a message");
  if (parsed.action != t3d::CommandLine::Action::kConvert) return;
  Check(!parsed.maps.empty(), "a conversion has a map");

  // Each map matches a later argument than the one before it.
  auto next = args.begin();
  for (const std::string& map : parsed.maps) {
    next = std::find(next, args.end(), map);
    Check(next != args.end(), "the maps are arguments, in order");
    ++next;
  }
  const auto end_of_options = std::find(args.begin(), args.end(), "--");
  for (const std::string& map : parsed.maps) {
    if (map.size() < 2 || map[0] != '-') continue;
    Check(std::find(end_of_options, args.end(), map) != args.end(),
          "a map like an option comes after \"--\"");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  if (!bytes.empty()) {
    for (size_t start = 0;;) {
      size_t end = bytes.find('\0', start);
      args.emplace_back(
          bytes.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
  }

  for (t3d::System system : {t3d::System::kPosix, t3d::System::kWindows}) CheckParse(args, system);

  const std::vector<t3d::Argument> words = t3d::SplitWindowsCommandLine("t3dconv " + std::string(bytes));
  if (bytes.find_first_not_of(" \t") == std::string_view::npos) Check(words.empty(), "blanks give no word");
  return 0;
}
