#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "source_file.h"

namespace t3d {
namespace {

using Action = CommandLine::Action;

struct ParseCase {
  std::vector<std::string> args;
  Action action;
  std::vector<std::string> maps = {};
  std::string output_directory = {};
  std::string flags = {};  // "k", "q", "f", "n" for the flags set; "s" or "j" for the summary
  std::string error = {};  // kError: the message between "t3dconv: " and the hint
};

std::string Flags(const CommandLine& command) {
  const char* summary[] = {"", "s", "j"};
  return std::string(command.keep_going ? "k" : "") + (command.quiet ? "q" : "") +
         (command.force ? "f" : "") + (command.dry_run ? "n" : "") +
         summary[static_cast<int>(command.summary)];
}

// The command line a conversion case describes: every other field keeps its
// default.
CommandLine Want(const ParseCase& c) {
  auto has = [&](char flag) { return c.flags.find(flag) != std::string::npos; };
  CommandLine want;
  want.maps = c.maps;
  want.output_directory = c.output_directory;
  want.keep_going = has('k');
  want.quiet = has('q');
  want.force = has('f');
  want.dry_run = has('n');
  want.summary = has('j')   ? CommandLine::Summary::kJson
                 : has('s') ? CommandLine::Summary::kText
                            : CommandLine::Summary::kNone;
  return want;
}

// A command line as a failed check shows it.
std::string Show(const CommandLine& command) {
  std::string text = "action " + std::to_string(static_cast<int>(command.action)) + ", error '" +
                     command.error + "', output directory '" + command.output_directory + "', flags '" +
                     Flags(command) + "', encoding " +
                     (command.encoding == CommandLine().encoding ? "default" : "other") + ", maps";
  for (const std::string& map : command.maps) text += " [" + map + "]";
  text += ", rename files";
  for (const std::string& file : command.rename_files) text += " [" + file + "]";
  return text;
}

TEST(ParseCommandLine, Table) {
  const ParseCase cases[] = {
      {{}, Action::kError, {}, "", "", "no map given"},
      {{"e1.t3d", "maps/e2.t3d"}, Action::kConvert, {"e1.t3d", "maps/e2.t3d"}},
      {{"-k", "-q", "-f", "e1.t3d"}, Action::kConvert, {"e1.t3d"}, "", "kqf"},
      {{"--keep-going", "--quiet", "--force", "e1"}, Action::kConvert, {"e1"}, "", "kqf"},
      {{"-kqf", "e1"}, Action::kConvert, {"e1"}, "", "kqf"},
      {{"-q", "-q", "a"}, Action::kConvert, {"a"}, "", "q"},
      // Options anywhere before "--", between and after the maps.
      {{"a", "-k", "b", "-q"}, Action::kConvert, {"a", "b"}, "", "kq"},
      // The output directory in every spelling.
      {{"-o", "out", "a"}, Action::kConvert, {"a"}, "out"},
      {{"-oout", "a"}, Action::kConvert, {"a"}, "out"},
      {{"--output-dir", "out", "a"}, Action::kConvert, {"a"}, "out"},
      {{"--output-dir=out", "a"}, Action::kConvert, {"a"}, "out"},
      {{"--output-dir=a=b", "a"}, Action::kConvert, {"a"}, "a=b"},
      {{"-kqo", "out", "a"}, Action::kConvert, {"a"}, "out", "kq"},
      {{"-kqoout", "a"}, Action::kConvert, {"a"}, "out", "kq"},
      {{"-ok", "a"}, Action::kConvert, {"a"}, "k"},        // the rest of a bundle is the value
      {{"-o", "-k", "a"}, Action::kConvert, {"a"}, "-k"},  // so is the next argument
      {{"-o", "--", "a"}, Action::kConvert, {"a"}, "--"},
      {{"-o", "one", "-o", "two", "a"}, Action::kConvert, {"a"}, "two"},  // the last one counts
      // "--" ends the options; "-" is standard input, before it or after.
      {{"--", "-k", "-x.t3d", "--"}, Action::kConvert, {"-k", "-x.t3d", "--"}},
      {{"-k", "--", "--help"}, Action::kConvert, {"--help"}, "", "k"},
      {{"-", "a"}, Action::kConvert, {"-", "a"}},
      {{"--", "-"}, Action::kConvert, {"-"}},
      {{"./-x.t3d"}, Action::kConvert, {"./-x.t3d"}},
      // The summary's form is given after "=" only: -s and --summary never
      // take the next argument.
      {{"-s", "json"}, Action::kConvert, {"json"}, "", "s"},
      {{"--summary", "json"}, Action::kConvert, {"json"}, "", "s"},
      {{"--summary=json", "a"}, Action::kConvert, {"a"}, "", "j"},
      {{"--summary=json", "-s", "a"}, Action::kConvert, {"a"}, "", "s"},  // the last one counts
      {{"--summary=text", "a"}, Action::kConvert, {"a"}, "", "s"},
      {{"-nsk", "a"}, Action::kConvert, {"a"}, "", "kns"},
      {{"--dry-run", "--summary=json", "-o", "out", "a"}, Action::kConvert, {"a"}, "out", "nj"},
      // Help and version end parsing, whatever follows.
      {{"-h"}, Action::kHelp},
      {{"--help"}, Action::kHelp},
      {{"a", "-kh", "-x"}, Action::kHelp},
      {{"--version"}, Action::kVersion},
      {{"a", "--version", "--nosuch"}, Action::kVersion},
      // Errors: the first one ends parsing.
      {{"-x"}, Action::kError, {}, "", "", "unknown option '-x'"},
      {{"-x", "--help"}, Action::kError, {}, "", "", "unknown option '-x'"},
      {{"-kx", "a"}, Action::kError, {}, "", "", "unknown option '-x'"},
      {{"-v"}, Action::kError, {}, "", "", "unknown option '-v'"},
      {{"--nosuch"}, Action::kError, {}, "", "", "unknown option '--nosuch'"},
      {{"--nosuch=1"}, Action::kError, {}, "", "", "unknown option '--nosuch'"},
      {{"--Quiet"}, Action::kError, {}, "", "", "unknown option '--Quiet'"},
      {{"--quie"}, Action::kError, {}, "", "", "unknown option '--quie'"},  // no abbreviations
      {{"---"}, Action::kError, {}, "", "", "unknown option '---'"},
      {{"-o"}, Action::kError, {}, "", "", "option '-o' needs a value"},
      {{"a", "-ko"}, Action::kError, {}, "", "", "option '-o' needs a value"},
      {{"-o", ""}, Action::kError, {}, "", "", "option '-o' needs a value"},
      {{"--output-dir"}, Action::kError, {}, "", "", "option '--output-dir' needs a value"},
      {{"--output-dir="}, Action::kError, {}, "", "", "option '--output-dir' needs a value"},
      {{"--quiet=yes"}, Action::kError, {}, "", "", "option '--quiet' takes no value"},
      {{"--help=1"}, Action::kError, {}, "", "", "option '--help' takes no value"},
      {{"--dry-run=1"}, Action::kError, {}, "", "", "option '--dry-run' takes no value"},
      {{"--summary=xml"}, Action::kError, {}, "", "", "option '--summary' takes 'text' or 'json', not 'xml'"},
      {{"--summary="}, Action::kError, {}, "", "", "option '--summary' takes 'text' or 'json', not ''"},
      {{"-sjson"}, Action::kError, {}, "", "", "unknown option '-j'"},
      {{"a", "--rename-file"}, Action::kError, {}, "", "", "option '--rename-file' needs a value"},
      {{"--rename-file=", "a"}, Action::kError, {}, "", "", "option '--rename-file' needs a value"},
      {{"-e", "latin9", "a"},
       Action::kError,
       {},
       "",
       "",
       "unknown encoding 'latin9': utf-8, utf-16, utf-16le, utf-16be, windows-1252 or auto"},
      {{"-", "a", "--", "-"}, Action::kError, {}, "", "", "standard input ('-') can be read only once"},
      // Options but no map: nothing was asked for.
      {{"-kq"}, Action::kError, {}, "", "", "no map given"},
      {{"-o", "out", "--"}, Action::kError, {}, "", "", "no map given"},
      {{"-e", "latin9"},
       Action::kError,
       {},
       "",
       "",
       "unknown encoding 'latin9': utf-8, utf-16, utf-16le, utf-16be, windows-1252 or auto"},
  };
  for (const ParseCase& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += " [" + arg + "]";
    CommandLine got = ParseCommandLine(c.args, System::kPosix);
    EXPECT_EQ(got.action, c.action) << shown;
    if (c.action == Action::kError) {
      EXPECT_EQ(got.error, "t3dconv: " + c.error + " (try 't3dconv --help')") << shown;
      continue;
    }
    EXPECT_EQ(got.error, "") << shown;
    if (c.action != Action::kConvert) continue;
    const CommandLine want = Want(c);
    EXPECT_TRUE(got == want) << shown << "\n   got: " << Show(got) << "\n  want: " << Show(want);
  }
}

// --rename-file may be given more than once; the files keep their order.
TEST(ParseCommandLine, RenameFilesInOrder) {
  const std::vector<std::string> args = {"--rename-file",       "b.txt",         "e1",
                                         "--rename-file=a.txt", "--rename-file", "-k"};
  CommandLine want;
  want.rename_files = {"b.txt", "a.txt", "-k"};
  want.maps = {"e1"};
  const CommandLine got = ParseCommandLine(args, System::kPosix);
  EXPECT_TRUE(got == want) << "got: " << Show(got);
}

// The encoding is parsed from its name in any case; the last one given
// counts, so an unknown name is an error only when no other follows it.
TEST(ParseCommandLine, EncodingByNameAndTheLastOneCounts) {
  using t3dconv::Encoding;
  const struct {
    std::vector<std::string> args;
    std::optional<Encoding> want;  // nothing: the unknown-encoding error
  } cases[] = {
      {{"a"}, Encoding::kUtf8},
      {{"-e", "utf-16", "a"}, Encoding::kUtf16},
      {{"-eWINDOWS-1252", "a"}, Encoding::kWindows1252},
      {{"--encoding=Auto", "a"}, Encoding::kAuto},
      {{"--encoding", "utf-16", "-e", "utf-8", "a"}, Encoding::kUtf8},
      {{"-e", "latin9", "-e", "utf-16", "a"}, Encoding::kUtf16},
      {{"-e", "utf-16", "-e", "latin9"}, std::nullopt},
  };
  for (const auto& c : cases) {
    CommandLine got = ParseCommandLine(c.args, System::kPosix);
    const std::string shown = ::testing::PrintToString(c.args);
    if (!c.want) {
      EXPECT_EQ(
          got.error,
          "t3dconv: unknown encoding 'latin9': utf-8, utf-16, utf-16le, utf-16be, windows-1252 or auto (try "
          "'t3dconv --help')")
          << shown;
      continue;
    }
    EXPECT_EQ(got.action, Action::kConvert) << shown;
    EXPECT_EQ(got.encoding, *c.want) << shown;
    EXPECT_EQ(got.encoding_named, c.args.size() > 1) << shown;
  }
}

// Windows takes Notepad's names for its encodings too, in any case, as its
// "Save as" dialog shows them; other systems, which have no Notepad, do
// not. A wrong name or option points to "/?" there.
TEST(ParseCommandLine, NotepadsEncodingNamesOnWindows) {
  using t3dconv::Encoding;
  const struct {
    const char* name;
    Encoding encoding;
  } cases[] = {
      {"ANSI", Encoding::kWindows1252},
      {"ansi", Encoding::kWindows1252},
      {"Unicode", Encoding::kUtf16LittleEndian},
      {"UNICODE", Encoding::kUtf16LittleEndian},
      {"Unicode big endian", Encoding::kUtf16BigEndian},
      {"unicode BIG endian", Encoding::kUtf16BigEndian},
      {"UTF-8 with BOM", Encoding::kUtf8},
      {"utf-8 WITH bom", Encoding::kUtf8},
      {"UTF-16 LE", Encoding::kUtf16LittleEndian},
      {"UTF-16 BE", Encoding::kUtf16BigEndian},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> args = {"-e", c.name, "a"};
    const CommandLine windows = ParseCommandLine(args, System::kWindows);
    EXPECT_EQ(windows.action, Action::kConvert) << c.name << ": " << windows.error;
    EXPECT_EQ(windows.encoding, c.encoding) << c.name;
    EXPECT_EQ(ParseCommandLine(args, System::kPosix).action, Action::kError) << c.name;
  }
  EXPECT_EQ(
      ParseCommandLine(std::vector<std::string>{"--encoding=Unicode little endian", "a"}, System::kWindows)
          .error,
      "t3dconv: unknown encoding 'Unicode little endian': utf-8, utf-16, utf-16le, utf-16be, windows-1252 or "
      "auto, or as Notepad names them: ANSI, Unicode, Unicode big endian, UTF-8 with BOM (try 't3dconv /?')");
  EXPECT_EQ(ParseCommandLine(std::vector<std::string>{"-x", "a"}, System::kWindows).error,
            "t3dconv: unknown option '-x' (try 't3dconv /?')");
  EXPECT_EQ(ParseCommandLine(std::vector<std::string>{}, System::kWindows).error,
            "t3dconv: no map given (try 't3dconv /?')");
}

// Windows takes "/?" for --help, where it is not the value of an option
// or after "--"; other systems take it for a map.
TEST(ParseCommandLine, SlashQuestionMarkOnWindows) {
  const struct {
    std::vector<std::string> args;
    Action windows;
    Action posix;
  } cases[] = {
      {{"/?"}, Action::kHelp, Action::kConvert},
      {{"e1.t3d", "/?", "-x"}, Action::kHelp, Action::kError},
      {{"--", "/?"}, Action::kConvert, Action::kConvert},
      {{"-o", "/?", "e1"}, Action::kConvert, Action::kConvert},
      {{"/h", "/help", "-?"}, Action::kError, Action::kError},
  };
  for (const auto& c : cases) {
    const std::string shown = ::testing::PrintToString(c.args);
    EXPECT_EQ(ParseCommandLine(c.args, System::kWindows).action, c.windows) << shown;
    EXPECT_EQ(ParseCommandLine(c.args, System::kPosix).action, c.posix) << shown;
  }
  EXPECT_EQ(ParseCommandLine(std::vector<std::string>{"/?"}, System::kPosix).maps,
            std::vector<std::string>{"/?"});
}

// Each map argument but "-" is replaced by its expansion, in place; option
// values never are, and neither is what follows --help.
TEST(ParseCommandLine, MapArgumentsAreExpanded) {
  const std::vector<std::string> args = {"-o", "out*", "a*", "-", "--rename-file", "r*", "--", "-b*", "c"};
  std::vector<size_t> asked;
  const CommandLine got = ParseCommandLine(args, System::kWindows, [&](size_t argument) {
    asked.push_back(argument);
    if (args[argument] == "c") return std::vector<std::string>{"c"};
    return std::vector<std::string>{args[argument] + "1", args[argument] + "2"};
  });
  EXPECT_EQ(asked, (std::vector<size_t>{2, 7, 8}));
  EXPECT_EQ(got.maps, (std::vector<std::string>{"a*1", "a*2", "-", "-b*1", "-b*2", "c"}));
  EXPECT_EQ(got.output_directory, "out*");
  EXPECT_EQ(got.rename_files, std::vector<std::string>{"r*"});

  asked.clear();
  const auto expand = [&](size_t argument) {
    asked.push_back(argument);
    return std::vector<std::string>{};
  };
  EXPECT_EQ(ParseCommandLine(std::vector<std::string>{"-h", "a*"}, System::kWindows, expand).action,
            Action::kHelp);
  EXPECT_EQ(asked, std::vector<size_t>{});
}

// The help reads in an 80-column terminal without wrapping, on every
// system.
TEST(CommandLine, HelpFitsEightyColumns) {
  for (System system : {System::kPosix, System::kWindows}) {
    const std::string help = HelpText(system);
    size_t start = 0;
    for (size_t end = help.find('\n'); end != std::string::npos;
         start = end + 1, end = help.find('\n', start)) {
      EXPECT_LT(end - start, 80u) << help.substr(start, end - start);
    }
  }
}

// Windows' help gives Windows' ways: "/?", backslashes, drag and drop.
TEST(CommandLine, HelpSpeaksToEachSystem) {
  const std::string posix = HelpText(System::kPosix);
  const std::string windows = HelpText(System::kWindows);
  EXPECT_NE(posix.find("t3dconv -k -o out maps/*.t3d\n"), std::string::npos);
  EXPECT_EQ(posix.find("/?"), std::string::npos);
  EXPECT_NE(windows.find("t3dconv -k -o out maps\\*.t3d\n"), std::string::npos);
  EXPECT_NE(windows.find("  /?  "), std::string::npos);
  EXPECT_NE(windows.find("drop maps onto t3dconv.exe"), std::string::npos);
  EXPECT_NE(windows.find("Notepad"), std::string::npos);
  EXPECT_EQ(posix.find("Notepad"), std::string::npos);
}

TEST(CommandLine, VersionIsTheProjectVersion) { EXPECT_EQ(VersionText(), "t3dconv " T3DCONV_VERSION "\n"); }

using testing::ReadSource;

// Whether `text` names `option` ("-o", "--output-dir") on its own, not as
// part of a longer one ("-o" in "--output-dir"). `dash` is how the text
// writes a hyphen ("\\-" in the manual page, which may also set the name
// in bold with "\\fB").
bool NamesOption(const std::string& text, std::string_view option, std::string_view dash) {
  std::string written;
  for (char c : option) c == '-' ? written.append(dash) : written.append(1, c);
  auto part_of_name = [&](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
  for (size_t at = text.find(written); at != std::string::npos; at = text.find(written, at + 1)) {
    size_t end = at + written.size();
    bool starts = at == 0 || text[at - 1] != '-';
    bool ends = end == text.size() || (!part_of_name(text[end]) && text.compare(end, dash.size(), dash) != 0);
    if (starts && ends) return true;
  }
  return false;
}

// Whether one line of `text` names every one of `names`.
bool OneLineNames(const std::string& text, const std::vector<std::string>& names, std::string_view dash) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (std::all_of(names.begin(), names.end(),
                    [&](const std::string& name) { return NamesOption(line, name, dash); })) {
      return true;
    }
  }
  return false;
}

// The manual page, the READMEs (the Windows one included) and --help
// describe the same options: each names an option's short and long name
// together on one line.
TEST(CommandLine, EveryOptionIsDocumented) {
  std::string manual = ReadSource("doc/t3dconv.1");
  if (manual.empty()) manual = ReadSource("doc/t3dconv.1.in");  // version and date filled in by the build
  ASSERT_FALSE(manual.empty());
  const std::string readme = ReadSource("README.md");
  ASSERT_FALSE(readme.empty());
  const std::string windows_readme = ReadSource("packaging/windows/README.txt.in");
  ASSERT_FALSE(windows_readme.empty());
  const std::string help = HelpText();
  for (const OptionSpec& option : Options()) {
    std::vector<std::string> names = {"--" + std::string(option.long_name)};
    if (option.short_name != '\0') names.push_back(std::string{'-', option.short_name});
    const std::string shown = names.size() == 1 ? names[0] : names[1] + ", " + names[0];
    EXPECT_TRUE(OneLineNames(manual, names, "\\-")) << shown << " is missing from the manual page";
    EXPECT_TRUE(OneLineNames(readme, names, "-")) << shown << " is missing from README.md";
    EXPECT_TRUE(OneLineNames(windows_readme, names, "-")) << shown << " is missing from README.txt.in";
    EXPECT_TRUE(OneLineNames(help, names, "-")) << shown << " is missing from --help";
  }
}

}  // namespace
}  // namespace t3d
