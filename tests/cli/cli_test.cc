// End-to-end: the real binary on small maps in a scratch directory.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>

#include "cli/command_line.h"
#include "cli/run_binary.h"

namespace t3d {
namespace {

using testing::ScratchDir;

// Closing console line of a map whose output was written. The tests compare the console byte for
// byte, so the wording and the final newline must match what the binary prints. -q removes this
// line and a dry run prints kDryRunDone in its place.
constexpr char kWritten[] = "Info: Output file written, proceeding to the next file, if any.\n";

// Takes the path exactly as the command line spells it, so ./-x.t3d keeps its ./ and standard
// input appears as "-".
std::string Processing(const std::string& path) { return "Info: Processing file " + path + "\n"; }

// One text covers a missing path, a directory and a dangling link. Despite its "Error:" prefix the
// line normally belongs to standard output. It moves to standard error with the other messages
// when standard output carries JSON or a converted map. A skip leads to exit status 2 unless
// something worse raises it to 1.
std::string Skipped(const std::string& path) {
  return "Error: processFile: Input file " + path + " does not exist or is not a valid file! Skipping.\n";
}

// One run of the binary and all that is expected of it. The rows below fill the fields by
// position, so reordering or inserting a field changes the meaning of every row. The last three
// fields have defaults after contents, which has one too, so a row may stop after entries.
struct CliCase {
  // Becomes part of the test's name in GoogleTest, which wants it unique across all the groups
  // joined in Cases() and made of letters and digits.
  const char* name;
  // Runs before the binary in a scratch directory that starts empty. It is called long after the
  // function that built the row has returned, so a lambda stored here must hold copies of any
  // locals it uses.
  std::function<void(const ScratchDir&)> setup;
  std::vector<std::string> args;
  // In these rows 0 means that nothing went wrong, 2 that the command line was refused or a map
  // was skipped, and 1 that a map failed or output was lost. When a run both skips and fails, 1
  // wins.
  int status;
  // Compared in full, like err, so an extra or missing message fails the case. Rows whose standard
  // output is not captured leave this empty.
  std::string out;
  std::string err;
  // Compared exactly, so a forgotten temporary file or an unexpected output fails the case. Paths
  // are relative to the scratch directory, include directories and links, and stand in byte order:
  // e1-Unreal.t3d comes before e1.t3d because '-' sorts before '.'.
  std::vector<std::string> entries;                  // what the directory holds afterwards
  // Files absent from this map are checked for existence alone, through entries. Add an entry
  // where a wrong or untouched content would otherwise go unnoticed.
  std::map<std::string, std::string> contents = {};  // files whose content is checked
  std::optional<std::string> input = {};             // standard input; none: empty
  // Where the binary's standard output leads: captured for comparison, a pipe without a reader, a
  // closed descriptor, or a device without room. Each gives a write a different result.
  testing::Stdout stdout_kind = testing::Stdout::kCaptured;
};

// `c` with `text` on standard input.
CliCase WithInput(CliCase c, const std::string& text) {
  // The row arrives by value, so the change stays in the copy that is returned. Setting the field
  // here spares rows that check no contents from writing an empty map just to reach input by
  // position.
  c.input = text;
  return c;
}

// `c` with standard output a pipe nobody reads, or closed.
CliCase WithStdout(CliCase c, testing::Stdout kind) {
  // Also works on a row that already passed through WithInput, as the row that converts standard
  // input onto a closed descriptor does.
  c.stdout_kind = kind;
  return c;
}

// Four lines with CRLF ends, of which the second is the one to convert. The counts in MapSummary
// and kMapJson (4 read, 1 rewritten, 0 added) are taken from this text, so a change here must be
// carried into both.
const std::string kMap = "Begin Map\r\nBegin Actor Class=RainCyd Name=RainCyd0\r\nEnd Actor\r\nEnd Map\r\n";
// What kMap must become: the class changes, the Name that contains the old class name stays, and
// every CRLF turns into a single LF.
const std::string kConverted = "Begin Map\nBegin Actor Class=RainEmitter Name=RainCyd0\nEnd Actor\nEnd Map\n";
// kMap produces this line once, between the opening and the closing line. It is not printed for
// every map: the rows with an empty map, a single huge line or the three-line Windows-1252 map
// expect none.
const std::string kMapProgress = "Info: Processing 50%\n";

// A string literal with its NUL bytes.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
  // N counts the NUL that the compiler appends, hence N - 1: the literal "ab\0\n" has N = 5 and
  // gives 4 bytes. Building the string from a plain pointer would stop at the first NUL and give
  // "ab". In such literals a digit right after \0 would be read as part of the octal escape.
  return std::string(text, N - 1);
}

// The system of the binary under test: Windows when it runs under Wine.
const System kBinarySystem = testing::BinaryIsForWindows() ? System::kWindows : System::kPosix;

// The output `name` in the directory given with -o as `directory`, as
// messages show it: Windows joins the two with a backslash.
std::string InDirectory(const std::string& directory, const std::string& name) {
  return directory + (kBinarySystem == System::kWindows ? "\\" : "/") + name;
}

// A failure's reason as the binary's system words it: Windows in its own
// words, with folders for directories.
std::string Reason(const char* posix, const char* windows) {
  return kBinarySystem == System::kWindows ? windows : posix;
}
const std::string kNoSuchFile = Reason("No such file or directory", "the file does not exist");
const std::string kNoSuchFolder = Reason("No such file or directory", "the folder does not exist");

// The advice after invalid UTF-8, which names iconv only where there is one.
const std::string kUtf8Hint =
    kBinarySystem == System::kWindows
        ? ". Maps saved by older editors are often in a Windows code page; use --encoding=auto\n"
        : ". Maps saved by older editors are often in a Windows code page; use --encoding=auto, or convert "
          "the "
          "file to UTF-8 first, for example with iconv -f WINDOWS-1252 -t UTF-8\n";

// A map holding `bad` on line `line` of three, which must end the run with
// `reason` naming that line.
CliCase BadUtf8(const char* name, int line, const std::string& bad, const std::string& reason) {
  std::string text;
  for (int l = 1; l <= 3; ++l) text += (l == line ? "    Note=" + bad : std::string("    Plain=1")) + "\n";
  if (line == 4) text += bad;  // at the very end, after the last terminator
  // The text is captured by copy because the setup runs after this function has returned. The
  // expected output stops at the opening line, with neither progress nor closing line, and bad.t3d
  // stays alone in the directory.
  return {name,
          [text](const ScratchDir& d) { d.Write("bad.t3d", text); },
          {"bad.t3d"},
          1,
          Processing("bad.t3d"),
          "Error: bad.t3d:" + std::to_string(line) + ": not valid UTF-8: " + reason + kUtf8Hint,
          {"bad.t3d"}};
}

// An actor of `cls` whose property line 2 holds a number that cannot be
// read: the run ends naming line 2, and no output is written.
CliCase BadNumber(const char* name, const std::string& cls, const std::string& property,
                  const std::string& reason) {
  // The property is always the second line, which is why the expected error can carry a fixed :2:.
  // It need not be an actor property: the polygon rows pass a whole "Begin Polygon" line. The
  // reason is given without its newline, which is added below.
  std::string text = "Begin Actor Class=" + cls + " Name=A0\n    " + property + "\nEnd Actor\n";
  return {name,
          [text](const ScratchDir& d) { d.Write("bad.t3d", text); },
          {"bad.t3d"},
          1,
          Processing("bad.t3d"),
          "Error: bad.t3d:2: " + reason + "\n",
          {"bad.t3d"}};
}

// Sixty sevens are about 7.8e59, beyond a 32-bit integer and beyond the largest float, about
// 3.4e38, so one constant serves both range errors. It is also long enough to be shortened in the
// message, which quotes the first 40 characters and states the length of 60.
const std::string kLongDigits(60, '7');

// The verdict rests on the file name, not on the content. The line goes to the same stream as
// Skipped and likewise leads to status 2.
std::string AlreadyConverted(const std::string& path) {
  return "Error: processFile: Input file " + path + " is already a converted map! Skipping.\n";
}

const std::string kWriteError =
    "t3dconv: write error: " + Reason("No space left on device", "the disk is full") + "\n";

// A command-line error: one line on standard error, exit status 2.
// What the message of an unknown encoding adds on Windows.
const std::string kNotepadNames =
    kBinarySystem == System::kWindows
        ? ", or as Notepad names them: ANSI, Unicode, Unicode big endian, UTF-8 with BOM"
        : "";

// Windows programs answer "/?", which the hint names there.
std::string Usage(const std::string& what) {
  return "t3dconv: " + what + " (try 't3dconv " + (kBinarySystem == System::kWindows ? "/?" : "--help") +
         "')\n";
}

// A map whose second line ends the run.
const std::string kBadMap = "Begin Polygon Flags=8192\nBegin Polygon Flags=1-2\nx\n";
std::string BadMapError(const std::string& path) {
  return "Error: " + path + ":2: \"1-2\" is not a whole number\n";
}

// The full console of a map that converts.
std::string Converts(const std::string& path) { return Processing(path) + kMapProgress + kWritten; }

// Makes one level only, so a parent has to be created before its child, as with out and
// out/a-Unreal.t3d.
void MakeDirectory(const ScratchDir& d, const std::string& name) { ::mkdir((d / name).c_str(), 0755); }

// Stands where kWritten would, after the opening and progress lines.
constexpr char kDryRunDone[] =
    "Info: Dry run, output file not written, proceeding to the next file, if any.\n";

// The summary of kMap converted from `path` to `output`.
std::string MapSummary(const std::string& path, const std::string& output, const std::string& note = "") {
  // The numbers belong to kMap alone, so this fits no other map. A note follows the output path
  // directly and must bring its own leading space, as " (dry run, not written)" does.
  return "Summary: " + path + " -> " + output + note +
         "\n"
         "  converted: 1 RainCyd -> RainEmitter\n"
         "  unchanged classes: none\n"
         "  lines: 4 read, 1 rewritten, 0 added\n";
}

// The "needs" of a map that references no object and has no polygon.
const std::string kNoNeedsJson =
    "\"needs\": {\"packages\": [], \"surface_textures\": [], \"untextured_polygons\": 0}";

const std::string kMapJson =
    "{\"map\": \"e1.t3d\", \"output\": \"e1-Unreal.t3d\", \"outcome\": \"converted\", \"written\": true, "
    "\"lines\": {\"read\": 4, \"rewritten\": 1, \"added\": 0}, "
    "\"converted\": [{\"from\": \"RainCyd\", \"to\": \"RainEmitter\", \"actors\": 1}], \"unchanged\": [], "
    "\"links\": {\"lights\": 0, \"sounds\": 0}, \"source_game_actors\": 1, " +
    kNoNeedsJson + "}\n";

// The JSON total of a run of one map that converted kMap.
const std::string kOneMapTotalJson =
    "{\"total\": {\"converted\": 1, \"skipped\": 0, \"failed\": 0, \"not_tried\": 0, \"actors\": 1, "
    "\"unchanged\": [], " +
    kNoNeedsJson + "}}\n";

// -s, --summary=json and -n, --dry-run: what each map's conversion did, and
// conversion without writing.
std::vector<CliCase> SummaryCases() {
  auto with_e1 = [](const ScratchDir& d) { d.Write("e1.t3d", kMap); };
  auto with_three = [](const ScratchDir& d) {
    d.Write("e1.t3d", kMap);
    d.Write("bad.t3d", kBadMap);
  };
  return {
      {"SummaryAfterTheClosingLine",
       with_e1,
       {"-s", "e1.t3d"},
       0,
       Converts("e1.t3d") + MapSummary("e1.t3d", "e1-Unreal.t3d"),
       "",
       {"e1-Unreal.t3d", "e1.t3d"},
       {{"e1-Unreal.t3d", kConverted}}},
      // Asked for explicitly, the summary shows also with -q.
      {"SummaryShowsWhenQuiet",
       [](const ScratchDir& d) {
         d.Write("e1.t3d", kMap);
         MakeDirectory(d, "out");
       },
       {"-q", "--summary", "-o", "out", "e1.t3d"},
       0,
       MapSummary("e1.t3d", InDirectory("out", "e1-Unreal.t3d")),
       "",
       {"e1.t3d", "out", "out/e1-Unreal.t3d"},
       {{"out/e1-Unreal.t3d", kConverted}}},
      {"SummaryJson",
       with_e1,
       {"-q", "--summary=json", "e1.t3d"},
       0,
       kMapJson + kOneMapTotalJson,
       "",
       {"e1-Unreal.t3d", "e1.t3d"}},
      // Standard output holds the JSON Lines alone, for a JSON reader; the
      // messages go to standard error.
      {"SummaryJsonAloneOnStandardOutput",
       with_e1,
       {"--summary=json", "e1.t3d"},
       0,
       kMapJson + kOneMapTotalJson,
       Converts("e1.t3d"),
       {"e1-Unreal.t3d", "e1.t3d"}},
      // Several maps: each map's summary after its closing line (for the
      // failed one, after its error line on standard error), and the total.
      {"SummaryOfSeveralMapsWithTotal",
       with_three,
       {"-k", "-s", "e1.t3d", "missing.t3d", "bad.t3d"},
       1,
       Converts("e1.t3d") + MapSummary("e1.t3d", "e1-Unreal.t3d") + Processing("missing.t3d") +
           Skipped("missing.t3d") + "Summary: missing.t3d skipped\n" + Processing("bad.t3d") +
           "Summary: bad.t3d failed at line 2: \"1-2\" is not a whole number\n" +
           "Total: 1 map converted, 1 skipped, 1 failed; 1 actor converted\n",
       BadMapError("bad.t3d"),
       {"bad.t3d", "e1-Unreal.t3d", "e1.t3d"}},
      {"SummaryJsonOfSeveralMapsWithTotal",
       with_three,
       {"-qk", "--summary=json", "e1.t3d", "missing.t3d", "bad.t3d"},
       1,
       kMapJson +
           "{\"map\": \"missing.t3d\", \"output\": \"missing-Unreal.t3d\", \"outcome\": \"skipped\", "
           "\"written\": false, \"reason\": \"" +
           kNoSuchFile +
           "\"}\n"
           "{\"map\": \"bad.t3d\", \"output\": \"bad-Unreal.t3d\", \"outcome\": \"failed\", \"written\": "
           "false, \"reason\": \"\\\"1-2\\\" is not a whole number\", "
           "\"error\": \"\\\"1-2\\\" is not a whole number\", \"line\": 2}\n"
           "{\"total\": {\"converted\": 1, \"skipped\": 1, \"failed\": 1, \"not_tried\": 0, \"actors\": "
           "1, \"unchanged\": [], " +
           kNoNeedsJson + "}}\n",
       Skipped("missing.t3d") + BadMapError("bad.t3d"),
       {"bad.t3d", "e1-Unreal.t3d", "e1.t3d"}},
      // A skipped map's object says why.
      {"SummaryJsonSaysWhyAMapWasSkipped",
       [](const ScratchDir& d) {
         MakeDirectory(d, "x.t3d");
         d.Write("e1-Unreal.t3d", kConverted);
       },
       {"-q", "--summary=json", "x.t3d", "e1-Unreal.t3d"},
       2,
       "{\"map\": \"x.t3d\", \"output\": \"x-Unreal.t3d\", \"outcome\": \"skipped\", \"written\": false, "
       "\"reason\": \"Is a directory\"}\n"
       "{\"map\": \"e1-Unreal.t3d\", \"output\": \"e1-Unreal-Unreal.t3d\", \"outcome\": \"skipped\", "
       "\"written\": false, \"reason\": \"already a converted map\"}\n"
       "{\"total\": {\"converted\": 0, \"skipped\": 2, \"failed\": 0, \"not_tried\": 0, \"actors\": 0, "
       "\"unchanged\": [], " +
           kNoNeedsJson + "}}\n",
       Skipped("x.t3d") + AlreadyConverted("e1-Unreal.t3d"),
       {"e1-Unreal.t3d", "x.t3d"}},
      // Without -k the run ends at the failed map, and the total counts the
      // maps handled.
      {"SummaryTotalStopsWithTheRun",
       with_three,
       {"-q", "-s", "bad.t3d", "e1.t3d"},
       1,
       "Summary: bad.t3d failed at line 2: \"1-2\" is not a whole number\nTotal: 0 maps converted, 0 "
       "skipped, 1 failed, 1 not tried; 0 "
       "actors converted\n",
       BadMapError("bad.t3d"),
       {"bad.t3d", "e1.t3d"}},
      {"SummaryJsonTotalCountsTheMapsNotTried",
       with_three,
       {"-q", "--summary=json", "e1.t3d", "bad.t3d", "e1.t3d", "missing.t3d"},
       1,
       kMapJson +
           "{\"map\": \"bad.t3d\", \"output\": \"bad-Unreal.t3d\", \"outcome\": \"failed\", \"written\": "
           "false, \"reason\": \"\\\"1-2\\\" is not a whole number\", "
           "\"error\": \"\\\"1-2\\\" is not a whole number\", \"line\": 2}\n"
           "{\"total\": {\"converted\": 1, \"skipped\": 0, \"failed\": 1, \"not_tried\": 2, \"actors\": "
           "1, \"unchanged\": [], " +
           kNoNeedsJson + "}}\n",
       BadMapError("bad.t3d"),
       {"bad.t3d", "e1-Unreal.t3d", "e1.t3d"}},
      // A dry run writes nothing, not even over an old output.
      {"DryRunWritesNoFile",
       [](const ScratchDir& d) {
         d.Write("e1.t3d", kMap);
         d.Write("e1-Unreal.t3d", "old output\n");
       },
       {"--dry-run", "e1.t3d"},
       0,
       Processing("e1.t3d") + kMapProgress + kDryRunDone,
       "",
       {"e1-Unreal.t3d", "e1.t3d"},
       {{"e1-Unreal.t3d", "old output\n"}}},
      {"DryRunWithSummaryIntoADirectory",
       [](const ScratchDir& d) {
         d.Write("e1.t3d", kMap);
         MakeDirectory(d, "out");
       },
       {"-ns", "-o", "out", "e1.t3d"},
       0,
       Processing("e1.t3d") + kMapProgress + kDryRunDone +
           MapSummary("e1.t3d", InDirectory("out", "e1-Unreal.t3d"), " (dry run, not written)"),
       "",
       {"e1.t3d", "out"}},
      // A fatal error is still reported, with its line and status.
      {"DryRunStillReportsAFatalError",
       with_three,
       {"-n", "bad.t3d", "e1.t3d"},
       1,
       Processing("bad.t3d"),
       BadMapError("bad.t3d"),
       {"bad.t3d", "e1.t3d"}},
      // The map on standard output: the summary goes to standard error with
      // the other messages.
      WithInput({"SummaryOfStandardInputGoesToStandardError",
                 [](const ScratchDir&) {},
                 {"-s", "-"},
                 0,
                 kConverted,
                 Processing("-") + kMapProgress + kWritten + MapSummary("-", "-"),
                 {}},
                kMap),
      WithInput(
          {"DryRunOfStandardInputWritesNothing",
           [](const ScratchDir&) {},
           {"-n", "--summary=json", "-"},
           0,
           "",
           Processing("-") + kMapProgress + kDryRunDone +
               "{\"map\": \"-\", \"output\": \"-\", \"outcome\": \"converted\", \"written\": false, "
               "\"lines\": {\"read\": 4, \"rewritten\": 1, \"added\": 0}, "
               "\"converted\": [{\"from\": \"RainCyd\", \"to\": \"RainEmitter\", \"actors\": 1}], "
               "\"unchanged\": [], \"links\": {\"lights\": 0, \"sounds\": 0}, \"source_game_actors\": 1, " +
               kNoNeedsJson + "}\n" + kOneMapTotalJson,
           {}},
          kMap),
      {"SummaryFormUnknown",
       with_e1,
       {"--summary=xml", "e1.t3d"},
       2,
       "",
       Usage("option '--summary' takes 'text' or 'json', not 'xml'"),
       {"e1.t3d"}},
  };
}

// The options, the exit statuses and the standard streams.
// kMap's text in UTF-16 little-endian, as an editor saves a map holding
// characters beyond its code page.
std::string Utf16Le(const std::string& ascii) {
  // Gives each ASCII character a NUL as its high byte, so "Be" becomes 42 00 65 00. It works byte
  // by byte and would not turn UTF-8 sequences into the right units, so pass ASCII. Applied twice
  // it widens every character to four bytes, 42 00 00 00 for B, which is how the UTF-32 row builds
  // its map.
  std::string out;
  // The braces make a string of two characters. With parentheses the same arguments would mean as
  // many NULs as the value of c.
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}

std::string Utf16Be(const std::string& ascii) {
  // The same widening with the high byte first, so B becomes 00 42.
  std::string out;
  for (char c : ascii) out += std::string{'\0', c};
  return out;
}

// -e, --encoding: maps read and written back in the encoding they were saved in.
std::vector<CliCase> EncodingCases() {
  const std::string latin =
      "Begin Actor Class=RainCyd Name=R\r\n    Title=\"Zitadelle \xC4\"\r\nEnd Actor\r\n";
  const std::string latin_out =
      "Begin Actor Class=RainEmitter Name=R\n    Title=\"Zitadelle \xC4\"\nEnd Actor\n";
  const std::string utf16 = "\xFF\xFE" + Utf16Le(kMap);
  const std::string utf16_out = "\xFF\xFE" + Utf16Le(kConverted);
  auto with = [](const std::string& name, const std::string& text) {
    return [name, text](const ScratchDir& d) { d.Write(name, text); };
  };
  // Notepad's names, as a Windows user reads them in its "Save as" dialog;
  // elsewhere they name nothing.
  const bool windows = kBinarySystem == System::kWindows;
  auto notepad = [&](const char* name, const std::string& option, const std::string& map,
                     const std::string& text, const std::string& progress, const std::string& converted) {
    const std::string output = map.substr(0, map.size() - 4) + "-Unreal.t3d";
    return CliCase{name,
                   [map, text](const ScratchDir& d) { d.Write(map, text); },
                   {option, map},
                   windows ? 0 : 2,
                   windows ? Processing(map) + progress + kWritten : "",
                   windows ? ""
                           : Usage("unknown encoding '" + option.substr(option.find('=') + 1) +
                                   "': utf-8, utf-16, utf-16le, utf-16be, windows-1252 or auto"),
                   windows ? std::vector<std::string>{output, map} : std::vector<std::string>{map},
                   windows ? std::map<std::string, std::string>{{output, converted}}
                           : std::map<std::string, std::string>{}};
  };
  return {
      notepad("NotepadsAnsi", "--encoding=ANSI", "w.t3d", latin, "", latin_out),
      notepad("NotepadsUnicode", "--encoding=unicode", "u.t3d", utf16, kMapProgress, utf16_out),
      {"Windows1252ByName",
       with("w.t3d", latin),
       {"-e", "windows-1252", "w.t3d"},
       0,
       Processing("w.t3d") + kWritten,
       "",
       {"w-Unreal.t3d", "w.t3d"},
       {{"w-Unreal.t3d", latin_out}}},
      // auto says what it chose; an invalid UTF-8 byte means Windows-1252.
      {"AutoFallsBackToWindows1252",
       with("w.t3d", latin),
       {"--encoding=auto", "w.t3d"},
       0,
       Processing("w.t3d") + "Info: Encoding windows-1252\n" + kWritten,
       "",
       {"w-Unreal.t3d", "w.t3d"},
       {{"w-Unreal.t3d", latin_out}}},
      {"AutoFindsUtf16AndKeepsTheMark",
       with("u.t3d", utf16),
       {"--encoding", "auto", "u.t3d"},
       0,
       Processing("u.t3d") + "Info: Encoding utf-16 little-endian with byte-order mark\n" + kMapProgress +
           kWritten,
       "",
       {"u-Unreal.t3d", "u.t3d"},
       {{"u-Unreal.t3d", utf16_out}}},
      WithInput({"Utf16ThroughStandardStreams",
                 [](const ScratchDir&) {},
                 {"-e", "utf-16", "-"},
                 0,
                 utf16_out,
                 Processing("-") + kMapProgress + kWritten,
                 {}},
                utf16),
      {"Utf16OddLength",
       with("odd.t3d", std::string("a\0\n\0b", 5)),
       {"-e", "utf-16", "odd.t3d"},
       1,
       Processing("odd.t3d"),
       "Error: odd.t3d:2: not valid UTF-16 little-endian: the file has an odd number of bytes, and its last "
       "byte 0x62 is half a unit\n",
       {"odd.t3d"}},
      // The default refuses what looks like UTF-16 without a mark: read as
      // UTF-8 it would convert nothing and seem to succeed.
      {"Utf16WithoutMarkReadAsUtf8",
       with("u.t3d", Utf16Le(kMap)),
       {"u.t3d"},
       1,
       Processing("u.t3d"),
       "Error: u.t3d:1: the map looks like UTF-16 little-endian without a byte-order mark (a character, then "
       "a NUL byte), not UTF-8; use --encoding=utf-16\n",
       {"u.t3d"}},
      // Bytes plainly in another encoding than the one asked for would
      // convert into damage: refused before anything is written.
      {"Utf32Refused",
       with("u.t3d", std::string("\xFF\xFE\0\0", 4) + Utf16Le(Utf16Le(kMap))),
       {"-e", "auto", "u.t3d"},
       1,
       Processing("u.t3d"),
       "Error: u.t3d:1: the map begins with a UTF-32 little-endian byte-order mark, and UTF-32 is not "
       "supported; save the map as UTF-8 or UTF-16\n",
       {"u.t3d"}},
      {"Utf8AskedAsUtf16Refused",
       with("m.t3d", kMap),
       {"-e", "utf-16", "m.t3d"},
       1,
       Processing("m.t3d"),
       "Error: m.t3d:1: the map does not look like UTF-16: it begins with two ASCII characters, which UTF-16 "
       "writes with a NUL byte each; try --encoding=auto\n",
       {"m.t3d"}},
      {"UnknownEncoding",
       with("w.t3d", latin),
       {"-e", "latin9", "w.t3d"},
       2,
       "",
       Usage("unknown encoding 'latin9': utf-8, utf-16, utf-16le, utf-16be, windows-1252 or auto" +
             kNotepadNames),
       {"w.t3d"}},
      {"Latin1IsNotWindows1252",
       with("w.t3d", latin),
       {"--encoding=ISO-8859-1", "w.t3d"},
       2,
       "",
       Usage("unknown encoding 'ISO-8859-1': ISO-8859-1 is not Windows-1252; use windows-1252 for maps saved "
             "by Windows editors, or auto"),
       {"w.t3d"}},
      // The usual spellings; utf-16le and utf-16be set the order of a map
      // without a mark, and a mark, even of the other order, decides.
      {"CodePageSpelling",
       with("w.t3d", latin),
       {"-q", "-e", "CP1252", "w.t3d"},
       0,
       "",
       "",
       {"w-Unreal.t3d", "w.t3d"},
       {{"w-Unreal.t3d", latin_out}}},
      {"Utf16LittleEndianWithoutMark",
       with("u.t3d", Utf16Le(kMap)),
       {"-q", "-e", "UTF-16LE", "u.t3d"},
       0,
       "",
       "",
       {"u-Unreal.t3d", "u.t3d"},
       {{"u-Unreal.t3d", Utf16Le(kConverted)}}},
      {"Utf16BigEndianWithoutMark",
       with("u.t3d", Utf16Be(kMap)),
       {"-q", "--encoding=utf16be", "u.t3d"},
       0,
       "",
       "",
       {"u-Unreal.t3d", "u.t3d"},
       {{"u-Unreal.t3d", Utf16Be(kConverted)}}},
      {"Utf16BigEndianNameButLittleEndianMark",
       with("u.t3d", utf16),
       {"-q", "-e", "utf-16be", "u.t3d"},
       0,
       "",
       "",
       {"u-Unreal.t3d", "u.t3d"},
       {{"u-Unreal.t3d", utf16_out}}},
  };
}

std::vector<CliCase> OptionCases() {
  auto with_e1 = [](const ScratchDir& d) { d.Write("e1.t3d", kMap); };
  return {
      {"HelpWinsOverMaps", with_e1, {"e1.t3d", "--help", "-x"}, 0, HelpText(kBinarySystem), "", {"e1.t3d"}},
      {"ShortHelp", with_e1, {"-h"}, 0, HelpText(kBinarySystem), "", {"e1.t3d"}},
      {"Version", with_e1, {"--version", "e1.t3d"}, 0, "t3dconv " T3DCONV_VERSION "\n", "", {"e1.t3d"}},
      // A wrong command line touches no map.
      {"UnknownOption", with_e1, {"e1.t3d", "-x"}, 2, "", Usage("unknown option '-x'"), {"e1.t3d"}},
      {"UnknownOptionInABundle", with_e1, {"-kx", "e1.t3d"}, 2, "", Usage("unknown option '-x'"), {"e1.t3d"}},
      {"UnknownLongOption",
       with_e1,
       {"e1.t3d", "--output=out"},
       2,
       "",
       Usage("unknown option '--output'"),
       {"e1.t3d"}},
      {"OptionMissingItsValue",
       with_e1,
       {"e1.t3d", "-o"},
       2,
       "",
       Usage("option '-o' needs a value"),
       {"e1.t3d"}},
      {"LongOptionMissingItsValue",
       with_e1,
       {"--output-dir=", "e1.t3d"},
       2,
       "",
       Usage("option '--output-dir' needs a value"),
       {"e1.t3d"}},
      {"FlagGivenAValue",
       with_e1,
       {"--quiet=yes", "e1.t3d"},
       2,
       "",
       Usage("option '--quiet' takes no value"),
       {"e1.t3d"}},
      {"StandardInputTwice",
       with_e1,
       {"-", "e1.t3d", "-"},
       2,
       "",
       Usage("standard input ('-') can be read only once"),
       {"e1.t3d"}},
      // Nothing to convert was asked for: a usage error.
      {"OptionsWithoutMapsAreAUsageError",
       [](const ScratchDir&) {},
       {"-kqf"},
       2,
       "",
       Usage("no map given"),
       {}},
      // "--" ends the options: "-q" before it counts, after it is a map.
      {"DoubleDashEndsTheOptions",
       [](const ScratchDir& d) { d.Write("-x.t3d", kMap); },
       {"-q", "--", "-x.t3d", "-q"},
       2,
       Skipped("-q"),
       "",
       {"-x-Unreal.t3d", "-x.t3d"},
       {{"-x-Unreal.t3d", kConverted}}},
      // The output path in JSON is the one the messages show, escaped.
      {"SummaryJsonIntoADirectory",
       [](const ScratchDir& d) {
         d.Write("e1.t3d", kMap);
         MakeDirectory(d, "out");
       },
       {"-q", "--summary=json", "-o", "out", "e1.t3d"},
       0,
       "{\"map\": \"e1.t3d\", \"output\": \"" +
           (kBinarySystem == System::kWindows ? std::string("out\\\\") : std::string("out/")) +
           kMapJson.substr(kMapJson.find("e1-Unreal.t3d")) + kOneMapTotalJson,
       "",
       {"e1.t3d", "out", "out/e1-Unreal.t3d"}},
      {"DashNamedMapAfterDotSlash",
       [](const ScratchDir& d) { d.Write("-x.t3d", kMap); },
       {"./-x.t3d"},
       0,
       Converts("./-x.t3d"),
       "",
       {"-x-Unreal.t3d", "-x.t3d"}},
      // -o: outputs into a directory, under their own file names.
      {"OutputDirectory",
       [](const ScratchDir& d) {
         MakeDirectory(d, "maps");
         MakeDirectory(d, "out");
         d.Write("maps/e1.t3d", kMap);
         d.Write("e2", kMap);
       },
       {"-o", "out", "maps/e1.t3d", "e2"},
       0,
       Converts("maps/e1.t3d") + Converts("e2"),
       "",
       {"e2", "maps", "maps/e1.t3d", "out", "out/e1-Unreal.t3d", "out/e2-Unreal.t3d"},
       {{"out/e1-Unreal.t3d", kConverted}, {"out/e2-Unreal.t3d", kConverted}}},
      {"OutputDirectoryWithSlashAfterTheMaps",
       [](const ScratchDir& d) {
         MakeDirectory(d, "out");
         d.Write("e1.t3d", kMap);
       },
       {"e1.t3d", "--output-dir", "out/"},
       0,
       Converts("e1.t3d"),
       "",
       {"e1.t3d", "out", "out/e1-Unreal.t3d"}},
      {"OutputDirectoryMissing",
       with_e1,
       {"-o", "nosuch", "e1.t3d"},
       2,
       "",
       "t3dconv: output directory 'nosuch': " + kNoSuchFolder + "\n",
       {"e1.t3d"}},
      {"OutputDirectoryIsAFile",
       [](const ScratchDir& d) {
         d.Write("e1.t3d", kMap);
         d.Write("out", "");
       },
       {"--output-dir=out", "e1.t3d"},
       2,
       "",
       "t3dconv: output directory 'out': " + Reason("Not a directory", "not a folder") + "\n",
       {"e1.t3d", "out"}},
      // Every problem is reported before any map is touched.
      {"OutputsThatWouldCollide",
       [](const ScratchDir& d) {
         MakeDirectory(d, "a");
         MakeDirectory(d, "b");
         d.Write("a/e1.t3d", kMap);
         d.Write("b/e1.t3d", kMap);
         d.Write("e1", kMap);
       },
       {"-k", "-o", "nosuch", "a/e1.t3d", "b/e1.t3d", "a/e1.t3d", "e1"},
       2,
       "",
       "t3dconv: output directory 'nosuch': " + kNoSuchFolder + "\n" +
           "t3dconv: a/e1.t3d and b/e1.t3d would both be written to " +
           InDirectory("nosuch", "e1-Unreal.t3d") + "\nt3dconv: a/e1.t3d and e1 would both be written to " +
           InDirectory("nosuch", "e1-Unreal.t3d") + "\n",
       {"a", "a/e1.t3d", "b", "b/e1.t3d", "e1"}},
      {"SamePathTwiceIntoADirectory",
       [](const ScratchDir& d) {
         MakeDirectory(d, "out");
         d.Write("e1.t3d", kMap);
       },
       {"-qo", "out", "e1.t3d", "e1.t3d"},
       0,
       "",
       "",
       {"e1.t3d", "out", "out/e1-Unreal.t3d"}},
      {"OutputsThatWouldCollideBesideTheMaps",
       [](const ScratchDir& d) {
         MakeDirectory(d, "a");
         d.Write("a/m.t3d", kMap);
         d.Write("a/m.txt", kMap);
         d.Write("a/m", kMap);
       },
       {"a/m.t3d", "a/m.txt", "a/missing.t3d", "a/../a/m"},
       2,
       "",
       "t3dconv: a/m.t3d and a/m.txt would both be written to a/m-Unreal.t3d\n"
       "t3dconv: a/m.t3d and a/../a/m would both be written to a/m-Unreal.t3d\n",
       {"a", "a/m", "a/m.t3d", "a/m.txt"}},
      // One map however spelled, through a link too, is converted each time
      // it is named; a missing one with the same output is only skipped.
      {"SameMapSpelledApartIsNoCollision",
       [](const ScratchDir& d) {
         MakeDirectory(d, "a");
         d.Write("a/x.t3d", kMap);
         ::symlink("x.t3d", (d / "a/x.txt").c_str());
       },
       {"a/x.t3d", "./a/x.t3d", "a/x.txt", "a/x.map"},
       2,
       Converts("a/x.t3d") + Converts("./a/x.t3d") + Converts("a/x.txt") + Processing("a/x.map") +
           Skipped("a/x.map"),
       "",
       {"a", "a/x-Unreal.t3d", "a/x.t3d", "a/x.txt"},
       {{"a/x-Unreal.t3d", kConverted}}},
      // -k: a fatal error ends only its map; failing beats skipping.
      {"KeepGoingPastBadMaps",
       [](const ScratchDir& d) {
         d.Write("a.t3d", kMap);
         d.Write("bad.t3d", kBadMap);
         d.Write("c.t3d", kMap);
         d.Write("d.t3d", "caf\xE9\n");
       },
       {"--keep-going", "a.t3d", "bad.t3d", "missing.t3d", "c.t3d", "d.t3d"},
       1,
       Converts("a.t3d") + Processing("bad.t3d") + Processing("missing.t3d") + Skipped("missing.t3d") +
           Converts("c.t3d") + Processing("d.t3d"),
       BadMapError("bad.t3d") +
           "Error: d.t3d:1: not valid UTF-8: byte 0xE9 is followed by 0x0A, which does not " +
           "continue a character" + kUtf8Hint,
       {"a-Unreal.t3d", "a.t3d", "bad.t3d", "c-Unreal.t3d", "c.t3d", "d.t3d"}},
      {"KeepGoingIntoADirectoryPastAnUnwritableOutput",
       [](const ScratchDir& d) {
         MakeDirectory(d, "out");
         MakeDirectory(d, "out/a-Unreal.t3d");
         d.Write("a.t3d", kMap);
         d.Write("b.t3d", kMap);
       },
       {"-kqo", "out", "a.t3d", "b.t3d"},
       1,
       "",
       "Error: a.t3d: cannot write " + InDirectory("out", "a-Unreal.t3d") + ": Is a directory\n",
       {"a.t3d", "b.t3d", "out", "out/a-Unreal.t3d", "out/b-Unreal.t3d"}},
      {"WithoutKeepGoingTheFirstErrorEndsTheRun",
       [](const ScratchDir& d) {
         d.Write("bad.t3d", kBadMap);
         d.Write("c.t3d", kMap);
       },
       {"missing.t3d", "bad.t3d", "c.t3d"},
       1,
       Processing("missing.t3d") + Skipped("missing.t3d") + Processing("bad.t3d"),
       BadMapError("bad.t3d"),
       {"bad.t3d", "c.t3d"}},
      // -q: only errors and skip lines. The second e1-Unreal.t3d is the one
      // the first map has just written.
      {"QuietKeepsErrorsAndSkips",
       with_e1,
       {"e1.t3d", "--quiet", "missing.t3d", "e1-Unreal.t3d"},
       2,
       Skipped("missing.t3d") + AlreadyConverted("e1-Unreal.t3d"),
       "",
       {"e1-Unreal.t3d", "e1.t3d"},
       {{"e1-Unreal.t3d", kConverted}}},
      {"QuietKeepGoingShowsOnlyTheError",
       [](const ScratchDir& d) {
         d.Write("bad.t3d", kBadMap);
         d.Write("e1.t3d", kMap);
       },
       {"-kq", "bad.t3d", "e1.t3d"},
       1,
       "",
       BadMapError("bad.t3d"),
       {"bad.t3d", "e1-Unreal.t3d", "e1.t3d"}},
      // A converted map is skipped after the check that it is a file; only
      // the file name counts.
      {"ConvertedMapsAreSkipped",
       [](const ScratchDir& d) {
         MakeDirectory(d, "maps");
         MakeDirectory(d, "dir-Unreal.t3d");
         MakeDirectory(d, "old-Unreal.t3d");
         d.Write("maps/e1-Unreal.t3d", kConverted);
         d.Write("old-Unreal.t3d/e2.t3d", kMap);
       },
       {"maps/e1-Unreal.t3d", "gone-Unreal.t3d", "dir-Unreal.t3d", "old-Unreal.t3d/e2.t3d"},
       2,
       Processing("maps/e1-Unreal.t3d") + AlreadyConverted("maps/e1-Unreal.t3d") +
           Processing("gone-Unreal.t3d") + Skipped("gone-Unreal.t3d") + Processing("dir-Unreal.t3d") +
           Skipped("dir-Unreal.t3d") + Converts("old-Unreal.t3d/e2.t3d"),
       "",
       {"dir-Unreal.t3d", "maps", "maps/e1-Unreal.t3d", "old-Unreal.t3d", "old-Unreal.t3d/e2-Unreal.t3d",
        "old-Unreal.t3d/e2.t3d"},
       {{"maps/e1-Unreal.t3d", kConverted}}},
      {"ForceConvertsAConvertedMap",
       [](const ScratchDir& d) { d.Write("e1-Unreal.t3d", kMap); },
       {"-f", "e1-Unreal.t3d"},
       0,
       Converts("e1-Unreal.t3d"),
       "",
       {"e1-Unreal-Unreal.t3d", "e1-Unreal.t3d"},
       {{"e1-Unreal-Unreal.t3d", kConverted}}},
      // An output that another map of the run reads, by its name with -f or
      // through a link, would replace it: the run stops before either is
      // touched, and the map fixed by hand stays.
      {"AnOutputThatTheRunReadsWithForce",
       [](const ScratchDir& d) {
         MakeDirectory(d, "maps");
         MakeDirectory(d, "other");
         d.Write("other/e1.t3d", kMap);
         d.Write("maps/e1-Unreal.t3d", "fixed by hand\n");
       },
       {"-q", "-f", "-o", "maps", "other/e1.t3d", "maps/e1-Unreal.t3d"},
       2,
       "",
       "t3dconv: other/e1.t3d would be written to " + InDirectory("maps", "e1-Unreal.t3d") +
           ", which is read as the map maps/e1-Unreal.t3d\n",
       {"maps", "maps/e1-Unreal.t3d", "other", "other/e1.t3d"},
       {{"maps/e1-Unreal.t3d", "fixed by hand\n"}}},
      {"AnOutputThatTheRunReadsThroughALink",
       [](const ScratchDir& d) {
         MakeDirectory(d, "maps");
         d.Write("e1.t3d", kMap);
         d.Write("maps/e1-Unreal.t3d", "fixed by hand\n");
         ::symlink("maps/e1-Unreal.t3d", (d / "fixed.t3d").c_str());
       },
       {"-o", "maps", "e1.t3d", "fixed.t3d"},
       2,
       "",
       "t3dconv: e1.t3d would be written to " + InDirectory("maps", "e1-Unreal.t3d") +
           ", which is read as the map fixed.t3d\n",
       {"e1.t3d", "fixed.t3d", "maps", "maps/e1-Unreal.t3d"},
       {{"maps/e1-Unreal.t3d", "fixed by hand\n"}}},
      // "-": standard input to standard output; every message of the run
      // then goes to standard error.
      WithInput({"StandardInputToStandardOutput",
                 [](const ScratchDir&) {},
                 {"-"},
                 0,
                 kConverted,
                 Converts("-"),
                 {}},
                kMap),
      WithInput({"StandardInputAmongFiles",
                 with_e1,
                 {"e1.t3d", "-", "missing.t3d"},
                 2,
                 kConverted,
                 Converts("e1.t3d") + Converts("-") + Processing("missing.t3d") + Skipped("missing.t3d"),
                 {"e1-Unreal.t3d", "e1.t3d"},
                 {{"e1-Unreal.t3d", kConverted}}},
                kMap),
      WithInput({"StandardInputQuietWithOutputDirectory",
                 [](const ScratchDir& d) {
                   MakeDirectory(d, "out");
                   d.Write("e1.t3d", kMap);
                 },
                 {"-qo", "out", "--", "-", "e1.t3d"},
                 0,
                 kConverted,
                 "",
                 {"e1.t3d", "out", "out/e1-Unreal.t3d"}},
                kMap),
      WithInput(
          {"StandardInputNotUtf8",
           [](const ScratchDir&) {},
           {"-"},
           1,
           "",
           Processing("-") + "Error: -:2: not valid UTF-8: byte 0xE9 is followed by 0x0A, which does not " +
               "continue a character" + kUtf8Hint,
           {}},
          "Begin Map\ncaf\xE9\n"),
      // A closed standard output stops nothing: the messages are dropped,
      // the maps written.
      WithStdout({"StandardOutputClosedPipe",
                  [](const ScratchDir& d) {
                    d.Write("a.t3d", kMap);
                    d.Write("b.t3d", kMap);
                  },
                  {"a.t3d", "missing.t3d", "b.t3d"},
                  2,
                  "",
                  "",
                  {"a-Unreal.t3d", "a.t3d", "b-Unreal.t3d", "b.t3d"},
                  {{"a-Unreal.t3d", kConverted}, {"b-Unreal.t3d", kConverted}}},
                 testing::Stdout::kClosedPipe),
      WithStdout({"StandardOutputClosedDescriptor",
                  [](const ScratchDir& d) {
                    d.Write("a.t3d", kMap);
                    d.Write("b.t3d", kMap);
                  },
                  {"a.t3d", "b.t3d"},
                  0,
                  "",
                  "",
                  {"a-Unreal.t3d", "a.t3d", "b-Unreal.t3d", "b.t3d"},
                  {{"a-Unreal.t3d", kConverted}, {"b-Unreal.t3d", kConverted}}},
                 testing::Stdout::kClosed),
      WithStdout(WithInput({"StandardInputToAClosedDescriptor",
                            [](const ScratchDir&) {},
                            {"-"},
                            1,
                            "",
                            Processing("-") + kMapProgress + "Error: -: cannot write the converted map: " +
                                Reason("Bad file descriptor", "the handle is invalid") + "\n",
                            {}},
                           kMap),
                 testing::Stdout::kClosed),
      WithStdout({"HelpToAClosedPipe", [](const ScratchDir&) {}, {"--help"}, 0, "", "", {}},
                 testing::Stdout::kClosedPipe),
      // A standard output that refuses a write for want of room loses what
      // a script relies on: the run ends after the map in hand, with status 1.
      WithStdout({"SummaryToAFullDevice",
                  [](const ScratchDir& d) {
                    d.Write("a.t3d", kMap);
                    d.Write("b.t3d", kMap);
                  },
                  {"-q", "-s", "a.t3d", "b.t3d"},
                  1,
                  "",
                  kWriteError,
                  {"a-Unreal.t3d", "a.t3d", "b.t3d"}},
                 testing::Stdout::kFull),
      WithStdout({"SummaryJsonToAFullDevice",
                  with_e1,
                  {"--summary=json", "e1.t3d"},
                  1,
                  "",
                  Converts("e1.t3d") + kWriteError,
                  {"e1-Unreal.t3d", "e1.t3d"}},
                 testing::Stdout::kFull),
      WithStdout(
          {"MessagesToAFullDevice", with_e1, {"e1.t3d"}, 1, "", kWriteError, {"e1-Unreal.t3d", "e1.t3d"}},
          testing::Stdout::kFull),
      WithStdout({"HelpToAFullDevice", [](const ScratchDir&) {}, {"--help"}, 1, "", kWriteError, {}},
                 testing::Stdout::kFull),
      // The map of "-" cannot go anywhere: that is an output that cannot be
      // written.
      WithStdout(WithInput({"StandardInputToAClosedPipe",
                            with_e1,
                            {"-k", "-", "e1.t3d"},
                            1,
                            "",
                            Processing("-") + kMapProgress + "Error: -: cannot write the converted map: " +
                                Reason("Broken pipe", "the pipe has been ended") + "\n" + Converts("e1.t3d"),
                            {"e1-Unreal.t3d", "e1.t3d"}},
                           kMap),
                 testing::Stdout::kClosedPipe),
  };
}

// --rename-file: the files are read in order before any map, and an error in
// one ends the run with status 2, leaving every map alone.
const std::string kModMap =
    "Begin Actor Class=ModStart Name=ModStart0\nEnd Actor\nBegin Actor Class=RainCyd Name=RainCyd0\nEnd "
    "Actor\n";
// Two of the four lines change, for different reasons: ModStart through a rename file and RainCyd
// through the built-in conversion. The values of Name stay as they were in both.
const std::string kModConverted =
    "Begin Actor Class=PlayerStart Name=ModStart0\nEnd Actor\nBegin Actor Class=RainEmitter "
    "Name=RainCyd0\nEnd "
    "Actor\n";

std::vector<CliCase> RenameCases() {
  auto with_files = [](const ScratchDir& d) {
    d.Write("e1.t3d", kModMap);
    d.Write("a.txt", "# my mod\r\nModStart = PlayerStart\r\n");
    // RainCyd's line was rewritten by the built-in conversion: not renamed.
    d.Write("b.txt", "RainEmitter=Nope\n");
    d.Write("bad.txt", "\nModStart=Other\n");
    MakeDirectory(d, "dir");
  };
  const std::vector<std::string> files = {"a.txt", "b.txt", "bad.txt", "dir", "e1.t3d"};
  std::vector<std::string> converted = files;
  converted.insert(converted.begin() + 4, "e1-Unreal.t3d");
  return {
      {"RenameFiles",
       with_files,
       {"--rename-file", "a.txt", "--rename-file=b.txt", "e1.t3d"},
       0,
       Converts("e1.t3d"),
       "",
       converted,
       {{"e1-Unreal.t3d", kModConverted}}},
      WithInput({"RenameFileOnStandardInput",
                 with_files,
                 {"-", "--rename-file", "a.txt"},
                 0,
                 kModConverted,
                 Converts("-"),
                 files},
                kModMap),
      // The summary counts the renamed actors as converted, as it counts
      // the built-in conversion's.
      {"RenamedActorsInTheSummary",
       with_files,
       {"-q", "-n", "-s", "--rename-file", "a.txt", "e1.t3d"},
       0,
       "Summary: e1.t3d -> e1-Unreal.t3d (dry run, not written)\n"
       "  converted: 1 RainCyd -> RainEmitter, 1 ModStart -> PlayerStart\n"
       "  unchanged classes: none\n"
       "  lines: 4 read, 2 rewritten, 0 added\n",
       "",
       files},
      {"RenameFileError",
       with_files,
       {"e1.t3d", "--rename-file", "a.txt", "--rename-file", "bad.txt"},
       2,
       "",
       "t3dconv: bad.txt:2: 'ModStart' is renamed twice (first at a.txt:2)\n",
       files},
      {"RenameFileMissing",
       with_files,
       {"--rename-file", "nosuch.txt", "e1.t3d"},
       2,
       "",
       "t3dconv: nosuch.txt: " + kNoSuchFile + "\n",
       files},
      {"RenameOfAClassARuleTakes",
       [](const ScratchDir& d) {
         d.Write("e1.t3d", kModMap);
         d.Write("c.txt", "ModStart=PlayerStart\nSkullTorchWithout=Torch\n");
       },
       {"--rename-file=c.txt", "e1.t3d"},
       2,
       "",
       "t3dconv: c.txt:2: 'SkullTorchWithout' is converted by t3dconv itself (as SkullTorchWith) and cannot "
       "be "
       "renamed\n",
       {"c.txt", "e1.t3d"}},
      // Notepad's "Unicode" is UTF-16 with a mark; other bytes must be UTF-8.
      {"RenameFileInUtf16",
       [](const ScratchDir& d) {
         d.Write("e1.t3d", kModMap);
         d.Write("u.txt",
                 Bytes("\xFF\xFEM\0o\0d\0S\0t\0a\0r\0t\0=\0P\0l\0a\0y\0e\0r\0S\0t\0a\0r\0t\0\r\0\n\0"));
         d.Write("w.txt", "# caf\xE9\nModStart=PlayerStart\n");
       },
       {"-q", "--rename-file=u.txt", "e1.t3d"},
       0,
       "",
       "",
       {"e1-Unreal.t3d", "e1.t3d", "u.txt", "w.txt"},
       {{"e1-Unreal.t3d", kModConverted}}},
      {"RenameFileNotUtf8",
       [](const ScratchDir& d) {
         d.Write("e1.t3d", kModMap);
         d.Write("w.txt", "# caf\xE9\nModStart=PlayerStart\n");
       },
       {"--rename-file=w.txt", "e1.t3d"},
       2,
       "",
       "t3dconv: w.txt:1: not valid UTF-8: byte 0xE9 is followed by 0x0A, which does not continue a "
       "character\n",
       {"e1.t3d", "w.txt"}},
      // Package renames apply to the written map, to a polygon's texture
      // that names its package too, and its needs name the new package; the
      // total names what the maps need together.
      {"PackageRenamesShowInTheNeeds",
       [](const ScratchDir& d) {
         d.Write("e1.t3d",
                 "Begin Actor Class=Trigger Name=Trigger0\n    A=Sound'JamesT.Wind'\n"
                 "    Begin Polygon Texture=Wall\n    Begin Polygon Texture=JamesT.Walls.Stone\nEnd Actor\n");
         d.Write("e2.t3d", "Begin Actor Class=Lightning Name=Lightning0\nEnd Actor\n");
         d.Write("r.txt", "package JamesT=CastleTex\n");
       },
       {"-qs", "--rename-file=r.txt", "e1.t3d", "e2.t3d"},
       0,
       "Summary: e1.t3d -> e1-Unreal.t3d\n"
       "  converted: none\n"
       "  unchanged classes: 1 Trigger\n"
       "  lines: 5 read, 2 rewritten, 0 added\n"
       "  needs: 1 package to port: CastleTex (Sound: 1, Texture: 1)\n"
       "  surfaces: 2 polygons use 2 textures\n"
       "  note: no actor of the source game's classes was found; is this a map of another game?\n"
       "Summary: e2.t3d -> e2-Unreal.t3d\n"
       "  converted: 1 Lightning -> UIThunder\n"
       "  unchanged classes: none\n"
       "  lines: 2 read, 1 rewritten, 2 added\n"
       "  needs: 1 package to port: Environment (Sound: 1)\n"
       "Total: 2 maps converted, 0 skipped, 0 failed; 1 actor converted\n"
       "  needs: 2 packages to port: CastleTex (Sound: 1, Texture: 1), Environment (Sound: 1)\n"
       "  surfaces: 2 polygons use 2 textures\n",
       "",
       {"e1-Unreal.t3d", "e1.t3d", "e2-Unreal.t3d", "e2.t3d", "r.txt"},
       {{"e1-Unreal.t3d",
         "Begin Actor Class=Trigger Name=Trigger0\n    A=Sound'CastleTex.Wind'\n"
         "    Begin Polygon Texture=Wall\n    Begin Polygon Texture=CastleTex.Walls.Stone\nEnd Actor\n"}}},
      {"PackageRenameError",
       [](const ScratchDir& d) {
         d.Write("e1.t3d", kModMap);
         d.Write("r.txt", "# ported\npackage JamesT=CastleTex.utx\n");
       },
       {"--rename-file", "r.txt", "e1.t3d"},
       2,
       "",
       "t3dconv: r.txt:2: 'CastleTex.utx' is not a package name (letters, digits and _, not starting with a "
       "digit)\n",
       {"e1.t3d", "r.txt"}},
      {"RenameFileIsADirectory",
       with_files,
       {"--rename-file", "dir", "e1.t3d"},
       2,
       "",
       "t3dconv: dir: Is a directory\n",
       files},
  };
}

std::vector<CliCase> Cases() {
  std::vector<CliCase> cases = {
      {"NoArgumentsIsAUsageError", [](const ScratchDir&) {}, {}, 2, "", Usage("no map given"), {}},
      {"ConvertsBesideTheInput",
       [](const ScratchDir& d) { d.Write("e1.t3d", kMap); },
       {"e1.t3d"},
       0,
       Processing("e1.t3d") + kMapProgress + kWritten,
       "",
       {"e1-Unreal.t3d", "e1.t3d"},
       {{"e1-Unreal.t3d", kConverted}}},
      {"SkipsMissingDirectoryAndDanglingLinkAndGoesOn",
       [](const ScratchDir& d) {
         ::mkdir((d / "dir.t3d").c_str(), 0755);
         ::symlink("nowhere.t3d", (d / "dangling.t3d").c_str());
         d.Write("e1.t3d", kMap);
       },
       {"missing.t3d", "dir.t3d", "dangling.t3d", "e1.t3d"},
       2,
       Processing("missing.t3d") + Skipped("missing.t3d") + Processing("dir.t3d") + Skipped("dir.t3d") +
           Processing("dangling.t3d") + Skipped("dangling.t3d") + Processing("e1.t3d") + kMapProgress +
           kWritten,
       "",
       {"dangling.t3d", "dir.t3d", "e1-Unreal.t3d", "e1.t3d"}},
      {"FollowsALinkToAMap",
       [](const ScratchDir& d) {
         d.Write("real.t3d", kMap);
         ::symlink("real.t3d", (d / "link.t3d").c_str());
       },
       {"link.t3d"},
       0,
       Processing("link.t3d") + kMapProgress + kWritten,
       "",
       {"link-Unreal.t3d", "link.t3d", "real.t3d"},
       {{"link-Unreal.t3d", kConverted}}},
      {"SamePathTwiceIsConvertedTwice",
       [](const ScratchDir& d) { d.Write("e1.t3d", kMap); },
       {"e1.t3d", "e1.t3d"},
       0,
       Processing("e1.t3d") + kMapProgress + kWritten + Processing("e1.t3d") + kMapProgress + kWritten,
       "",
       {"e1-Unreal.t3d", "e1.t3d"}},
      {"EmptyMapGivesAnEmptyOutput",
       [](const ScratchDir& d) { d.Write("empty.t3d", ""); },
       {"empty.t3d"},
       0,
       Processing("empty.t3d") + kWritten,
       "",
       {"empty-Unreal.t3d", "empty.t3d"},
       {{"empty-Unreal.t3d", ""}}},
      {"InvalidUtf8EndsTheRunKeepingEarlierOutputs",
       [](const ScratchDir& d) {
         d.Write("a.t3d", kMap);
         d.Write("b.t3d", "line one\ncaf\xE9\n");
         d.Write("c.t3d", kMap);
       },
       {"a.t3d", "b.t3d", "c.t3d"},
       1,
       Processing("a.t3d") + kMapProgress + kWritten + Processing("b.t3d"),
       "Error: b.t3d:2: not valid UTF-8: byte 0xE9 is followed by 0x0A, which does not continue a "
       "character" +
           kUtf8Hint,
       {"a-Unreal.t3d", "a.t3d", "b.t3d", "c.t3d"}},
      {"BadNumberWritesNoOutputForThatMap",
       [](const ScratchDir& d) {
         d.Write("bad.t3d", "Begin Polygon Flags=8192\nBegin Polygon Flags=1-2\nx\n");
       },
       {"bad.t3d"},
       1,
       Processing("bad.t3d"),
       "Error: bad.t3d:2: \"1-2\" is not a whole number\n",
       {"bad.t3d"}},
      {"UnwritableOutputEndsTheRunAndLeavesNothing",
       [](const ScratchDir& d) {
         d.Write("e1.t3d", kMap);
         ::mkdir((d / "e1-Unreal.t3d").c_str(), 0755);
       },
       {"e1.t3d", "e1.t3d"},
       1,
       Processing("e1.t3d") + kMapProgress,
       "Error: e1.t3d: cannot write e1-Unreal.t3d: Is a directory\n",
       {"e1-Unreal.t3d", "e1.t3d"}},
      {"PathThroughADanglingLinkIsSkipped",
       [](const ScratchDir& d) {
         ::mkdir((d / "maps").c_str(), 0755);
         d.Write("maps/e1.t3d", kMap);
         ::symlink("/nonexistent/maps", (d / "gone").c_str());
       },
       {"gone/e1.t3d", "maps/e1.t3d"},
       2,
       Processing("gone/e1.t3d") + Skipped("gone/e1.t3d") + Processing("maps/e1.t3d") + kMapProgress +
           kWritten,
       "",
       {"gone", "maps", "maps/e1-Unreal.t3d", "maps/e1.t3d"}},
      {"OnlyTerminatorsGiveAnEmptyLine",
       [](const ScratchDir& d) { d.Write("blank.t3d", "\r\n\r\n\n"); },
       {"blank.t3d"},
       0,
       Processing("blank.t3d") + "Info: Processing 50%\n" + kWritten,
       "",
       {"blank-Unreal.t3d", "blank.t3d"},
       {{"blank-Unreal.t3d", "\n\n"}}},
      // Not at the start: "a" and a NUL there look like UTF-16 without a
      // byte-order mark, which UTF-8, the default, refuses at line 1.
      {"NulBytesPassThrough",
       [](const ScratchDir& d) { d.Write("zeros.t3d", Bytes("ab\0\nBegin Actor Class=RainCyd\0 Name=R\n")); },
       {"zeros.t3d"},
       0,
       Processing("zeros.t3d") + kMapProgress + kWritten,
       "",
       {"zeros-Unreal.t3d", "zeros.t3d"},
       {{"zeros-Unreal.t3d", Bytes("ab\0\nBegin Actor Class=RainEmitter\0 Name=R\n")}}},
      BadNumber("YawMinusAfterDigit", "BoxyLamp", "Rotation=(Yaw=16-384)",
                "\"16-384\" is not a whole number"),
      BadNumber("YawLoneMinus", "CandleStandA", "Rotation=(Pitch=0,Yaw=-)", "\"-\" is not a whole number"),
      BadNumber("YawBeyond32Bits", "MordethStatue", "Rotation=(Yaw=2147483648)",
                "\"2147483648\" is outside the range of a 32-bit integer"),
      BadNumber("RollLongDigitRun", "BarrelTap", "Rotation=(Roll=" + kLongDigits + ")",
                "\"" + kLongDigits.substr(0, 40) +
                    "...\" (60 characters) is outside the range of a 32-bit integer"),
      BadNumber("ScaleTwoPoints", "BoxyLamp", "DrawScale=1..5", "\"1..5\" is not a decimal number"),
      BadNumber("ScaleLonePoint", "GothicLamp", "DrawScale=.", "\".\" is not a decimal number"),
      BadNumber("ScaleThreePoints", "SkullTorchWithout", "DrawScale=1.2.3",
                "\"1.2.3\" is not a decimal number"),
      BadNumber("ScaleBeyondFloat", "AndilayRoot", "DrawScale=" + kLongDigits,
                "\"" + kLongDigits.substr(0, 40) + "...\" (60 characters) is too large for a decimal number"),
      BadNumber("ScaleInStatue", "MordethStatue", "DrawScale=..", "\"..\" is not a decimal number"),
      BadNumber("ScaleInCandleStand", "CandleStandA", "DrawScale=0.5.", "\"0.5.\" is not a decimal number"),
      BadNumber("PolygonFlagsBeyond32Bits", "Brush", "Begin Polygon Flags=2147483648",
                "\"2147483648\" is outside the range of a 32-bit integer"),
      BadNumber("PolygonFlagsLoneMinus", "Brush", "Begin Polygon Texture=W Flags=- Link=1",
                "\"-\" is not a whole number"),
      BadUtf8("Utf8BadContinuationAtStart", 1, "\xC3(",
              "byte 0xC3 is followed by 0x28, which does not continue a character"),
      BadUtf8("Utf8LoneContinuationInMiddle", 2, "\x80", "byte 0x80 continues no character"),
      BadUtf8("Utf8OverlongInMiddle", 2, "\xC0\xAF", "byte 0xC0 starts an overlong encoding"),
      BadUtf8("Utf8OverlongThreeBytes", 3, "\xE0\x80\xAF", "byte 0xE0 starts an overlong encoding"),
      BadUtf8("Utf8Surrogate", 3, "\xED\xA0\x80", "byte 0xED starts an encoded surrogate"),
      BadUtf8("Utf8BeyondUnicode", 1, "\xF4\x90\x80\x80", "byte 0xF4 starts a code point beyond U+10FFFF"),
      BadUtf8("Utf8TruncatedAtEnd", 4, "\xE2\x82",
              "byte 0xE2 starts a character cut off by the end of the file"),
      BadUtf8("Utf8WindowsCodePage", 2, "caf\xE9",
              "byte 0xE9 is followed by 0x0A, which does not continue a character"),
  };
  std::vector<CliCase> options = OptionCases();
  cases.insert(cases.end(), options.begin(), options.end());
  std::vector<CliCase> summaries = SummaryCases();
  cases.insert(cases.end(), summaries.begin(), summaries.end());
  std::vector<CliCase> encodings = EncodingCases();
  cases.insert(cases.end(), encodings.begin(), encodings.end());
  std::vector<CliCase> renames = RenameCases();
  cases.insert(cases.end(), renames.begin(), renames.end());
  return cases;
}

// GoogleTest finds this through the namespace of CliCase, so it has to stay beside the type.
// Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const CliCase& c, std::ostream* os) { *os << c.name; }

// Holds no state, so nothing passes from one case to the next. Its cases are reported under
// EndToEnd/Cli, which keeps them apart from the plain test of the suite Cli further down.
class Cli : public ::testing::TestWithParam<CliCase> {};

// Runs the binary on the case's scratch directory and checks all it says.
void ExpectCase(const CliCase& c) {
  ScratchDir dir;
  c.setup(dir);
  auto result = testing::Run(testing::Binary(), c.args, dir.path(), {c.input, c.stdout_kind});
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.err, c.err);
  EXPECT_EQ(dir.Entries(), c.entries);
  for (const auto& [name, content] : c.contents) EXPECT_EQ(dir.Read(name), content) << name;
}

TEST_P(Cli, Case) { ExpectCase(GetParam()); }

// The function at the end names each case after its row, as in EndToEnd/Cli.Case/Version, so a
// single row can be picked with a filter. Without it the cases would be numbered, and the numbers
// would shift with each row inserted.
INSTANTIATE_TEST_SUITE_P(EndToEnd, Cli, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A line of 20 MB, in a test of its own: the table above is built each
// time the program starts, which under ctest is once for every test.
TEST(Cli, HugeSingleLine) {
  const std::string xs(20 << 20, 'x');
  ExpectCase({"HugeSingleLine",
              [&xs](const ScratchDir& d) { d.Write("huge.t3d", "Begin Polygon Flags=16 " + xs); },
              {"huge.t3d"},
              0,
              Processing("huge.t3d") + kWritten,
              "",
              {"huge-Unreal.t3d", "huge.t3d"},
              {{"huge-Unreal.t3d", "Begin Polygon Flags=0 " + xs + "\n"}}});
}

// A standard error that refuses a write ends the run as a full standard
// output does; the JSON on standard output still says how far it got.
TEST(Cli, MessagesToAFullStandardError) {
  ScratchDir dir;
  dir.Write("e1.t3d", kMap);
  testing::RunOptions options;
  options.stderr_full = true;
  auto result =
      testing::Run(testing::Binary(), {"-q", "--summary=json", "missing.t3d", "e1.t3d"}, dir.path(), options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            "{\"map\": \"missing.t3d\", \"output\": \"missing-Unreal.t3d\", \"outcome\": \"skipped\", "
            "\"written\": false, \"reason\": \"" +
                kNoSuchFile +
                "\"}\n"
                "{\"total\": {\"converted\": 0, \"skipped\": 1, \"failed\": 0, \"not_tried\": 1, \"actors\": "
                "0, \"unchanged\": [], " +
                kNoNeedsJson + "}}\n");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"e1.t3d"});
}

// Killing a conversion at any moment leaves either the old output or the
// complete new one at the output path, and no stray file but, for a kill in
// the moment between naming the finished temporary file and renaming it, that
// file, complete. The kills fall at fractions of the time a whole run takes
// here, most of them early, while the map is read and converted.
TEST(Interrupted, KillAtAnyMomentLeavesOldOrCompleteOutput) {
  if (testing::BinaryIsForWindows())
    GTEST_SKIP() << "kills the process with SIGKILL, which Windows does not have";
  testing::ScratchDir dir;
  std::string map;
  for (int i = 0; i < 50000; ++i) map += "Begin Polygon Flags=8208 Texture=Wall" + std::to_string(i) + "\r\n";
  dir.Write("big.t3d", map);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(testing::Run(testing::Binary(), {"big.t3d"}, dir.path()).status, 0);
  const auto run_us =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  const std::string complete = dir.Read("big-Unreal.t3d");
  ASSERT_GT(complete.size(), 1u << 20);
  for (int percent : {0, 1, 2, 5, 10, 20, 30, 45, 60, 75}) {
    dir.Write("big-Unreal.t3d", "old output\n");
    std::string binary = testing::Binary();
    std::string arg = "big.t3d";
    char* argv[] = {binary.data(), arg.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string cwd = dir.path();
    pid_t pid;
    // The binary writes beside its input, so it runs with the scratch
    // directory as working directory.
    char old_cwd[4096];
    ASSERT_NE(::getcwd(old_cwd, sizeof old_cwd), nullptr);
    ASSERT_EQ(::chdir(cwd.c_str()), 0);
    ASSERT_EQ(posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, environ), 0);
    ASSERT_EQ(::chdir(old_cwd), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::usleep(static_cast<useconds_t>(run_us.count() * percent / 100));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    const std::string when = std::to_string(percent) + "% of a run after start";
    std::string left = dir.Read("big-Unreal.t3d");
    EXPECT_TRUE(left == "old output\n" || left == complete) << when << ": " << left.size() << " bytes";
    std::vector<std::string> entries = dir.Entries();
    if (entries.size() == 3 && entries[0].starts_with(".t3dconv-")) {
      EXPECT_EQ(dir.Read(entries[0]), complete) << when << ": " << entries[0];
      ::unlink((dir / entries[0]).c_str());
      entries.erase(entries.begin());
    }
    EXPECT_EQ(entries, (std::vector<std::string>{"big-Unreal.t3d", "big.t3d"})) << when;
  }
}

// A large map, whose conversion uses threads, converts within an address
// space of five times its size: the threads reserve no room of their own
// beyond what one thread would.
TEST(Memory, LargeMapWithinFiveTimesItsSizeOfAddressSpace) {
  if (testing::BinaryIsForWindows()) GTEST_SKIP() << "prlimit limits Linux processes";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's shadow memory takes terabytes of address space";
#endif
  testing::ScratchDir dir;
  // Brushes of a few polygons each, and now and then a lightning actor and
  // the light it names: most lines are looked at by a rule, and every
  // polygon line is rewritten.
  std::string map = "Begin Map\n";
  for (int i = 0; map.size() < (size_t{40} << 20); ++i) {
    const std::string n = std::to_string(i);
    map += "Begin Actor Class=Brush Name=Brush" + n + "\n    Location=(X=4.0,Y=5.0,Z=6.0)\n";
    for (int polygon = 0; polygon < 3; ++polygon) {
      map += "    Begin Polygon Flags=8208 Texture=Wall" + n +
             "\n        Origin   +00128.000000,+00128.000000,-00128.000000\n"
             "        Vertex   +00128.000000,+00128.000000,-00128.000000\n"
             "        Vertex   +00128.000000,-00128.000000,-00128.000000\n    End Polygon\n";
    }
    map += "End Actor\n";
    if (i % 50 == 0) {
      map += "Begin Actor Class=Lightning Name=Lightning" + n + "\n    LightTag=Storm" + n +
             "\nEnd Actor\nBegin Actor Class=Light Name=Light" + n + "\n    Tag=Storm" + n + "\nEnd Actor\n";
    }
  }
  dir.Write("big.t3d", map);
  const std::string limit = "--as=" + std::to_string(5 * map.size());
  const testing::RunResult run =
      testing::Run("/usr/bin/prlimit", {limit, testing::Binary(), "-q", "big.t3d"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_GT(dir.Read("big-Unreal.t3d").size(), map.size() / 2);
}

}  // namespace
}  // namespace t3d
