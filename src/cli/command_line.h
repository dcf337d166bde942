// The t3dconv command line: options and map paths, read from the arguments
// alone. Nothing here touches a file or prints anything, so main can
// check the result (and tests and fuzzers can feed it anything).
//
// Options are recognised in arguments that begin with "-", anywhere before
// a "--" argument; every other argument is a map path. Short options may be
// bundled ("-kq") and take their value attached or as the next argument
// ("-oout", "-o out"); long options take it after "=" or as the next
// argument ("--output-dir=out", "--output-dir out"). "-" alone is a map:
// standard input. On Windows "/?" asks for the help as well, as it does of
// every Windows program.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "t3dconv/t3dconv.h"

namespace t3d {

enum class OptionId {
  kOutputDirectory,
  kRenameFile,
  kKeepGoing,
  kQuiet,
  kForce,
  kSummary,
  kDryRun,
  kRenamesTemplate,
  kEncoding,
  kHelp,
  kVersion
};

// One option as the parser knows it and --help shows it.
struct OptionSpec {
  OptionId id;
  char short_name;              // '\0' when the option has only a long name
  std::string_view long_name;   // without the leading "--"
  std::string_view value_name;  // "DIR" for an option that takes a value, else empty
  // The value may be left out, and is then given only after "=" in the long
  // form ("--summary", "--summary=json"); the short form takes none.
  bool value_optional;
  std::string_view help;  // its line in --help
};

// Every option, in the order --help lists them.
std::span<const OptionSpec> Options();

// The systems whose habits the command line follows.
enum class System { kPosix, kWindows };
#ifdef _WIN32
inline constexpr System kThisSystem = System::kWindows;
#else
inline constexpr System kThisSystem = System::kPosix;
#endif

struct CommandLine {
  enum class Action {
    kConvert,  // convert `maps`, of which there is at least one
    kHelp,     // -h, --help
    kVersion,  // --version
    kError,    // the arguments are wrong; `error` says how
  };
  Action action = Action::kConvert;
  // kError: the line to print on standard error, without terminator.
  std::string error;
  std::string output_directory;  // -o; empty: each output beside its map
  bool keep_going = false;       // -k
  bool quiet = false;            // -q
  bool force = false;            // -f
  enum class Summary { kNone, kText, kJson };
  Summary summary = Summary::kNone;                       // -s, --summary[=json]
  bool dry_run = false;                                   // -n
  t3dconv::Encoding encoding = t3dconv::Encoding::kUtf8;  // -e, --encoding
  bool encoding_named = false;                            // whether -e gave it
  // --rename-file, in the order given.
  std::vector<std::string> rename_files;
  // --renames-template: convert nothing, and write on standard output a
  // renames file of the classes and packages of the maps.
  bool renames_template = false;
  // The map paths in the order given; "-" stands for standard input.
  std::vector<std::string> maps;

  bool operator==(const CommandLine&) const = default;
};

// The maps the map argument at index `argument` stands for: on Windows,
// the files its wildcards match.
using MapExpander = std::function<std::vector<std::string>(size_t argument)>;

// Reads the arguments after the program's name, as `system` reads them.
// Parsing stops at the first error and at --help or --version, whatever
// follows them. No map at all is an error: a run that would convert
// nothing was asked for nothing. Each map argument but "-" is replaced by
// what `expand` gives for it, when set; the values of options never are.
CommandLine ParseCommandLine(std::span<const std::string> args, System system = kThisSystem,
                             const MapExpander& expand = {});

// The text --help prints on `system` and the line --version prints, each
// ending in a line feed.
std::string HelpText(System system = kThisSystem);
std::string VersionText();

}  // namespace t3d
