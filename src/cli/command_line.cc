/*
 * Turns an argument list into a `CommandLine` value and builds the help and version texts. One
 * option table drives both: the parser looks up names and value rules in it, and the help text is
 * laid out from it. `Run` walks the arguments, sending options through `Long` or `Short` to
 * `Finish` and `Apply`, and the rest to `AddMap`; all of them fill the same `command_`. An engaged
 * optional coming back from an option means that parsing ends with that result. Checks that need
 * the whole line wait until the loop is over. Errors are returned as values too, with the action
 * `kError`.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <optional>

#include "converter/encoding.h"

#ifndef T3DCONV_VERSION
#error "T3DCONV_VERSION must hold the project version (the build passes it)"
#endif

namespace t3d {

namespace {

// A new option needs a row here and a case in `Apply`. `value_name` is more than help text: when
// empty it marks a plain flag, and for an optional value it is the word `Long` accepts after "=".
constexpr OptionSpec kOptionTable[] = {
    {OptionId::kOutputDirectory, 'o', "output-dir", "DIR", false,
     "write the converted maps into DIR (it must exist)"},
    {OptionId::kRenameFile, '\0', "rename-file", "FILE", false,
     "rename by FILE: Source=Target, package Old=New"},
    {OptionId::kKeepGoing, 'k', "keep-going", "", false, "go on after a map that cannot be converted"},
    {OptionId::kQuiet, 'q', "quiet", "", false, "print no Info: lines (errors and skips still show)"},
    {OptionId::kForce, 'f', "force", "", false, "convert *-Unreal.t3d maps too (skipped otherwise)"},
    {OptionId::kSummary, 's', "summary", "json", true, "print what each conversion did (=json: JSON Lines)"},
    {OptionId::kDryRun, 'n', "dry-run", "", false, "convert in memory only: write no file"},
    {OptionId::kRenamesTemplate, '\0', "renames-template", "", false,
     "write no map: print a renames file to fill in"},
    {OptionId::kEncoding, 'e', "encoding", "NAME", false,
     "utf-8 (default), utf-16[le|be], windows-1252, auto"},
    {OptionId::kHelp, 'h', "help", "", false, "print this help and exit"},
    {OptionId::kVersion, '\0', "version", "", false, "print the version and exit"},
};

const OptionSpec* FindShort(char name) {
  for (const OptionSpec& option : kOptionTable) {
    // Rows without a short name hold '\0', so without the first test a NUL character in a bundle
    // would match `--rename-file`.
    if (option.short_name != '\0' && option.short_name == name) return &option;
  }
  return nullptr;
}

// Matches the whole name only, so "--out" does not stand for "--output-dir".
const OptionSpec* FindLong(std::string_view name) {
  for (const OptionSpec& option : kOptionTable) {
    if (option.long_name == name) return &option;
  }
  return nullptr;
}

// Notepad's names for the encodings it saves in, which a Windows user reads
// in its "Save as" dialog and may give to --encoding there. Compared with
// case ignored.
struct NotepadName {
  std::string_view name;
  t3dconv::Encoding encoding;
};
// The names must be in lower case here, since only the user's text is lowered before the
// comparison.
constexpr NotepadName kNotepadNames[] = {
    {"ansi", t3dconv::Encoding::kWindows1252},
    {"unicode", t3dconv::Encoding::kUtf16LittleEndian},
    {"unicode big endian", t3dconv::Encoding::kUtf16BigEndian},
    {"utf-8 with bom", t3dconv::Encoding::kUtf8},
    // As the Notepad of Windows 10 and later names UTF-16.
    {"utf-16 le", t3dconv::Encoding::kUtf16LittleEndian},
    {"utf-16 be", t3dconv::Encoding::kUtf16BigEndian},
};

// Changes only A to Z, whatever the locale; the bytes of non-ASCII UTF-8 characters pass through
// unchanged.
std::string LowerCase(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(),
                         [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return lower;
}

// The encoding `name` names: on Windows, Notepad's names too.
std::optional<t3dconv::Encoding> EncodingNamed(const std::string& name, System system) {
  // The general names are tried first and on every system, so a Notepad name can add to them but
  // never override one.
  if (std::optional<t3dconv::Encoding> encoding = ParseEncoding(name)) return encoding;
  if (system != System::kWindows) return std::nullopt;
  const std::string lower = LowerCase(name);
  for (const NotepadName& notepad : kNotepadNames) {
    if (lower == notepad.name) return notepad.encoding;
  }
  return std::nullopt;
}

// Why --encoding refuses `name`. ISO-8859-1 is named apart: it is often
// taken for Windows-1252, which it is not (0x80 to 0x9F differ).
std::string UnknownEncodingMessage(const std::string& name, System system) {
  const std::string lower = LowerCase(name);
  for (std::string_view latin1 : {"latin1", "latin-1", "iso-8859-1", "iso8859-1"}) {
    if (lower == latin1) {
      return "unknown encoding '" + name +
             "': ISO-8859-1 is not Windows-1252; use windows-1252 for maps saved by Windows editors, or auto";
    }
  }
  std::string message =
      "unknown encoding '" + name + "': utf-8, utf-16, utf-16le, utf-16be, windows-1252 or auto";
  if (system == System::kWindows)
    message += ", or as Notepad names them: ANSI, Unicode, Unicode big endian, UTF-8 with BOM";
  return message;
}

// A wrong command line, and where its user finds the right one: on Windows,
// whose programs all answer it, "/?".
CommandLine Error(const std::string& what, System system) {
  // Starts from a fresh result, so options read before the error do not show in it. The message
  // reads, for instance, "t3dconv: no map given (try 't3dconv --help')".
  CommandLine result;
  result.action = CommandLine::Action::kError;
  result.error =
      "t3dconv: " + what + " (try 't3dconv " + (system == System::kWindows ? "/?" : "--help") + "')";
  return result;
}

// Walks the arguments, consuming an option's value from the next argument
// where it is not attached.
class Parser {
 public:
  // Keeps a view of the arguments and a reference to `expand`, so both must outlive the parser.
  Parser(std::span<const std::string> args, System system, const MapExpander& expand)
      : args_(args), system_(system), expand_(expand) {}

  CommandLine Run() {
    bool options_ended = false;
    // `next_` is the index of the first unread argument. The loop header does not advance it,
    // because `Long` and `Short` also move it when they take a value.
    for (next_ = 0; next_ < args_.size();) {
      const std::string& arg = args_[next_++];
      // The size test sends "-" and the empty argument to the maps, and makes `arg[1]` safe to
      // read below.
      if (options_ended || arg.size() < 2 || arg[0] != '-') {
        if (!options_ended && system_ == System::kWindows && arg == "/?") {
          command_.action = CommandLine::Action::kHelp;
          return command_;
        }
        AddMap(arg);
      } else if (arg == "--") {
        // Has to be tested before `Long`, which would look up an empty name and report an unknown
        // option.
        options_ended = true;
      } else if (std::optional<CommandLine> stop = arg[1] == '-' ? Long(arg) : Short(arg)) {
        return *stop;
      }
    }
    // Waiting until here lets a later option settle the matter: "-e foo -e utf-8 a.t3d" is
    // accepted, and "-e foo --help" gives the help.
    if (unknown_encoding_) return Error(UnknownEncodingMessage(*unknown_encoding_, system_), system_);
    // "-" means standard input even after "--", so those count here as well.
    if (std::count(command_.maps.begin(), command_.maps.end(), "-") > 1) {
      return Error("standard input ('-') can be read only once", system_);
    }
    // Also reached when `expand` returned no path for any of the map arguments.
    if (command_.maps.empty()) return Error("no map given", system_);
    return command_;
  }

 private:
  // "--name", "--name=value" or "--name value". Returns the final result
  // when parsing ends here.
  std::optional<CommandLine> Long(const std::string& arg) {
    // Only the first "=" splits, so "--rename-file=a=b" has the value "a=b". Without one, `substr`
    // takes the whole argument as the name.
    size_t equals = arg.find('=');
    std::string name = arg.substr(0, equals);
    const OptionSpec* option = FindLong(std::string_view(name).substr(2));
    if (!option) return Error("unknown option '" + name + "'", system_);
    std::string value;
    if (option->value_optional) {
      // The next argument is left alone: in "--summary json", "json" is a map. `Apply` reads the
      // empty value as the text summary.
      if (equals == std::string::npos) return Finish(*option, value);
      value = arg.substr(equals + 1);
      if (value != "text" && value != option->value_name) {
        return Error("option '" + name + "' takes 'text' or '" + std::string(option->value_name) +
                         "', not '" + value + "'",
                     system_);
      }
      return Finish(*option, value);
    }
    if (option->value_name.empty()) {
      if (equals != std::string::npos) return Error("option '" + name + "' takes no value", system_);
    } else if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (next_ < args_.size()) {
      // Taken whatever it looks like: "--output-dir -k" names a directory "-k".
      value = args_[next_++];
    }
    // Covers a value left out at the end of the line as well as an empty one, as in "--encoding=".
    if (!option->value_name.empty() && value.empty())
      return Error("option '" + name + "' needs a value", system_);
    return Finish(*option, value);
  }

  // "-k", bundles such as "-kq", and a value attached ("-oout") or in the
  // next argument ("-o out", "-ko out").
  std::optional<CommandLine> Short(const std::string& arg) {
    for (size_t k = 1; k < arg.size(); ++k) {
      const std::string name = {'-', arg[k]};
      const OptionSpec* option = FindShort(arg[k]);
      if (!option) return Error("unknown option '" + name + "'", system_);
      std::string value;
      // An option that needs a value ends the bundle, since the rest of the argument is that
      // value: "-kofq" sets keep-going and the directory "fq". An "=" is not dropped, so "-o=out"
      // gives "=out".
      if (!option->value_name.empty() && !option->value_optional) {
        if (k + 1 < arg.size()) {
          value = arg.substr(k + 1);
        } else if (next_ < args_.size()) {
          value = args_[next_++];
        }
        if (value.empty()) return Error("option '" + name + "' needs a value", system_);
        return Finish(*option, value);
      }
      // Letters after `h` are not looked at: "-hx" gives the help, while "-xh" fails at `x`.
      if (auto stop = Finish(*option, value)) return stop;
    }
    return std::nullopt;
  }

  // The map argument just read, or what it stands for.
  void AddMap(const std::string& arg) {
    if (arg == "-" || !expand_) {
      command_.maps.push_back(arg);
      return;
    }
    // `Run` has already moved `next_` past this argument, so its index is one less.
    for (std::string& map : expand_(next_ - 1)) command_.maps.push_back(std::move(map));
  }

  std::optional<CommandLine> Finish(const OptionSpec& option, const std::string& value) {
    if (Apply(option, value)) return command_;
    return std::nullopt;
  }

  // Applies `option`; true when parsing is over (--help, --version).
  bool Apply(const OptionSpec& option, const std::string& value) {
    switch (option.id) {
      case OptionId::kOutputDirectory:
        command_.output_directory = value;
        return false;
      case OptionId::kRenameFile:
        // Rename files add up, whereas a repeated `-o` replaces the directory given before.
        command_.rename_files.push_back(value);
        return false;
      case OptionId::kKeepGoing:
        command_.keep_going = true;
        return false;
      case OptionId::kQuiet:
        command_.quiet = true;
        return false;
      case OptionId::kForce:
        command_.force = true;
        return false;
      case OptionId::kSummary:
        command_.summary = value == "json" ? CommandLine::Summary::kJson : CommandLine::Summary::kText;
        return false;
      case OptionId::kDryRun:
        command_.dry_run = true;
        return false;
      case OptionId::kRenamesTemplate:
        command_.renames_template = true;
        return false;
      case OptionId::kEncoding:
        // The last one counts: an unknown name is an error only when no
        // other follows it.
        if (std::optional<t3dconv::Encoding> encoding = EncodingNamed(value, system_)) {
          command_.encoding = *encoding;
          // Tells "-e utf-8" apart from the default, which is the same encoding.
          command_.encoding_named = true;
          unknown_encoding_.reset();
        } else {
          unknown_encoding_ = value;
        }
        return false;
      case OptionId::kHelp:
        command_.action = CommandLine::Action::kHelp;
        return true;
      case OptionId::kVersion:
        command_.action = CommandLine::Action::kVersion;
        return true;
    }
    return false;
  }

  std::span<const std::string> args_;
  System system_;
  const MapExpander& expand_;
  size_t next_ = 0;
  CommandLine command_;
  std::optional<std::string> unknown_encoding_;  // the last --encoding value, when no encoding has that name
};

// "-o, --output-dir DIR", or "    --version" for an option without a
// short name.
std::string OptionLabel(const OptionSpec& option) {
  // The six characters are overwritten in place, "    --" becoming "-o, --", so long names line up
  // with or without a short one.
  std::string label = "    --";
  if (option.short_name != '\0') {
    label[0] = '-';
    label[1] = option.short_name;
    label[2] = ',';
  }
  label.append(option.long_name);
  if (option.value_optional) {
    label.append("[=").append(option.value_name).append("]");
  } else if (!option.value_name.empty()) {
    label.append(" ").append(option.value_name);
  }
  return label;
}

}  // namespace

std::span<const OptionSpec> Options() { return kOptionTable; }

CommandLine ParseCommandLine(std::span<const std::string> args, System system, const MapExpander& expand) {
  return Parser(args, system, expand).Run();
}

std::string HelpText(System system) {
  const bool windows = system == System::kWindows;
  // The widest label sets the column: at present 22 characters, as in "    --rename-file FILE".
  size_t width = 0;
  for (const OptionSpec& option : kOptionTable) width = std::max(width, OptionLabel(option).size());
  auto row = [width](std::string_view label, std::string_view help) {
    // The subtraction is unsigned, so a label must not exceed `width + 2`; option labels cannot,
    // and the fixed ones below are at most two characters. "-o, --output-dir DIR" has 20
    // characters and gets 4 spaces.
    return "  " + std::string(label) + std::string(width + 2 - label.size(), ' ') + std::string(help) + "\n";
  };
  std::string text =
      "Usage: t3dconv [OPTION]... MAP...\n"
      "Convert T3D level maps for the Unreal editor. Each MAP is written beside it as\n"
      "MAP-Unreal.t3d, the extension of its file name replaced.\n"
      "\n"
      "Options:\n";
  for (const OptionSpec& option : kOptionTable) {
    text += row(OptionLabel(option), option.help);
    // The empty labels make these two rows continue the help of the encoding option just printed.
    if (windows && option.id == OptionId::kEncoding) {
      text += row("", "or as Notepad names them: ANSI, Unicode,");
      text += row("", "\"Unicode big endian\", \"UTF-8 with BOM\"");
    }
  }
  if (windows) text += row("/?", "the same as --help");
  text += row("--", "end of options: all later arguments are maps");
  text += row("-", "as MAP: read standard input, write the map to");
  text += row("", "standard output and all messages to standard error");
  text +=
      "\n"
      "Exit status:\n"
      "  0  every map was converted\n"
      "  1  a map could not be converted\n"
      "  2  the command line is wrong, or a map was skipped (1 if a map also failed)\n"
      "\n";
  if (!windows) {
    return text +
           "Example: convert a folder into out/, going on past bad maps:\n"
           "  t3dconv -k -o out maps/*.t3d\n";
  }
  return text +
         "Example: convert a folder into out\\, going on past bad maps:\n"
         "  t3dconv -k -o out maps\\*.t3d\n"
         "In Explorer, drop maps onto t3dconv.exe: each is converted beside itself, in\n"
         "the encoding it was saved in, and the window tells what became of each.\n";
}

// Adjacent literals are joined at compile time, so `T3DCONV_VERSION` must be defined as a quoted
// string.
std::string VersionText() { return "t3dconv " T3DCONV_VERSION "\n"; }

}  // namespace t3d
