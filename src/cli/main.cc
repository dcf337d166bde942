// t3dconv [OPTION]... MAP...: converts each map and writes MAP-Unreal.t3d
// beside it, or into the directory given with -o; "-" converts standard
// input to standard output. `t3dconv --help` lists the options.
//
// Maps are converted one after another. A path that is not a regular file,
// or whose name marks it as a converted map, is reported and skipped. The
// first fatal error (unreadable or non-UTF-8 input, a property that must be
// a number and is not, an output that cannot be written) ends the run,
// leaving the outputs already written in place; with -k it ends only the
// map in hand. -s prints after each map what its conversion did, and -n
// converts without writing anything. A message or summary that cannot be
// written (but to a reader gone, as with `| head`) ends the run after the
// map in hand. Exit status: 0 when every map was converted, 1 when one
// could not be or the console could not be written, 2 for a wrong command
// line (no map at all, or a renames file that cannot be read or holds an
// error, included) or a skipped map.
//
// On Windows the program does what its shells leave to programs: it splits
// its command line and expands the wildcards of unquoted map arguments
// (cli/wildcards.h), and in a console window of its own, which closes as
// it exits, it tries every map in any encoding, tells what became of each
// and ends by waiting for a key (cli/own_console.h).

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/arguments.h"
#include "cli/command_line.h"
#include "cli/encoding_advice.h"
#include "cli/map_tally.h"
#include "cli/output_checks.h"
#include "cli/own_console.h"
#include "cli/renames_template.h"
#include "cli/terminal_progress.h"
#include "cli/wildcards.h"
#include "library/file_system.h"
#include "library/printable.h"
#include "library/process.h"
#include "t3dconv/t3dconv.h"

namespace {

constexpr int kAllConverted = 0;
constexpr int kMapFailed = 1;
constexpr int kUsageOrSkipped = 2;

// The first write to the console that failed while somebody reads it (a
// full disk, an I/O error): the summaries and messages a script relies on
// are lost, so it ends the run after the map in hand, with status 1. A
// stream nobody reads (`| head`, a closed descriptor) ends nothing: what it
// refuses is dropped and every map is still converted.
std::string console_error;

void Send(t3d::Console stream, std::string_view text) {
  const t3d::ConsoleWrite write = t3d::SendToConsole(stream, text);
  if (write.outcome == t3d::ConsoleWrite::Outcome::kFailed && console_error.empty()) {
    console_error = write.error;
  }
}

// `status`, or 1 after a failed write to the console, said on standard
// error where it can still be written.
int StatusAfterWrites(int status) {
  if (console_error.empty()) return status;
  t3d::SendToConsole(t3d::Console::kError, "t3dconv: write error: " + console_error + "\n");
  return kMapFailed;
}

// One message, sent in one piece so that lines never interleave. Lines
// quote paths, class names and values from files, whose control characters
// must not reach the terminal.
void SendLine(t3d::Console stream, std::string_view line) {
  // A summary's line may be a hundred megabytes: room for the line feed
  // from the start, not a second copy made for it.
  std::string text;
  text.reserve(line.size() + 1);
  t3d::AppendPrintable(text, line);
  text.push_back('\n');
  Send(stream, text);
}

// The same for a line of the program's own that it is done with, such as a
// JSON summary (which may be a hundred megabytes): sent as it is, with no
// copy, when it is printable already.
void SendLine(t3d::Console stream, std::string&& line) {
  if (!t3d::IsPrintable(line)) {
    SendLine(stream, std::string_view(line));
    return;
  }
  line.push_back('\n');
  Send(stream, line);
}

void ReportFailure(const std::string& map, const t3dconv::Result& result) {
  std::string where = result.errorLine > 0 ? map + ":" + std::to_string(result.errorLine) : map;
  SendLine(t3d::Console::kError, "Error: " + where + ": " + result.error);
}

// The library's options for the command line's; the renames files are
// read by ReadRenameFiles.
t3dconv::FileOptions MakeFileOptions(const t3d::CommandLine& command) {
  t3dconv::FileOptions options;
  options.outputDirectory = command.output_directory;
  options.force = command.force;
  options.summarize = command.summary != t3d::CommandLine::Summary::kNone;
  options.dryRun = command.dry_run;
  options.encoding = command.encoding;
  return options;
}

// Reads the renames files whole, before any map is touched; false, after
// saying why, when one cannot be read or holds an error.
bool ReadRenameFiles(const t3d::CommandLine& command, t3dconv::Renames& renames) {
  for (const std::string& file : command.rename_files) {
    const t3dconv::Result added = renames.AddFile(file);
    if (!added.ok()) {
      SendLine(t3d::Console::kError, "t3dconv: " + added.error);
      return false;
    }
  }
  return true;
}

// Where the messages and summaries of a run go. When a map goes to
// standard output, every message of the run goes to standard error, so
// that standard output holds the map alone; with JSON summaries too, so
// that it holds the JSON Lines alone, which then go with the messages if a
// map takes standard output.
struct RunStreams {
  t3d::Console messages = t3d::Console::kOut;
  t3d::Console summaries = t3d::Console::kOut;
};

RunStreams StreamsFor(const t3d::CommandLine& command) {
  const bool map_on_stdout = std::ranges::find(command.maps, "-") != command.maps.end();
  const bool json = command.summary == t3d::CommandLine::Summary::kJson;
  RunStreams streams;
  streams.messages = map_on_stdout || json ? t3d::Console::kError : t3d::Console::kOut;
  streams.summaries = json && !map_on_stdout ? t3d::Console::kOut : streams.messages;
  return streams;
}

// The summary of one map, printed even with -q: it was asked for. A
// skipped map's line says no more than "skipped": the message just above
// it tells why.
void Summarize(const t3d::CommandLine& command, t3d::Console stream, const std::string& map,
               const t3dconv::Result& result) {
  if (command.summary == t3d::CommandLine::Summary::kJson) {
    SendLine(stream, t3dconv::SummaryJson(map, result, command.dry_run));
    return;
  }
  if (result.outcome() == t3dconv::Outcome::kSkipped) {
    SendLine(stream, "Summary: " + map + " skipped");
    return;
  }
  for (std::string& line : t3dconv::SummaryText(map, result, command.dry_run))
    SendLine(stream, std::move(line));
}

// The total names what the maps need together, so that a designer
// porting a campaign reads the list once.
void SendTotal(const t3d::CommandLine& command, t3d::Console stream, const t3dconv::RunTotal& total) {
  if (command.summary == t3d::CommandLine::Summary::kJson) {
    SendLine(stream, t3dconv::TotalJson(total));
    return;
  }
  SendLine(stream, t3dconv::TotalText(total));
  for (std::string& line : t3dconv::NeedsText(total.needs)) SendLine(stream, std::move(line));
}

// What replaces a map's line of progress at a terminal: where it was
// written, or nothing when an error line tells what became of it.
std::string ResultLine(const std::string& map, const t3dconv::Result& result, bool dry_run) {
  if (result.outcome() != t3dconv::Outcome::kConverted) return {};
  return t3d::Printable(map + " -> " + result.outputPath + (dry_run ? " (dry run, not written)" : ""));
}

// The line of progress of each map, when the messages go to a terminal
// that a person reads and the Info: lines are wanted.
std::optional<t3d::TerminalProgress> ProgressFor(const t3d::CommandLine& command, const RunStreams& streams) {
  if (command.quiet || streams.messages != t3d::Console::kOut || !t3d::StandardOutputIsTerminal()) return {};
  return t3d::TerminalProgress([](std::string_view text) { Send(t3d::Console::kOut, text); });
}

// Converts the maps in order and prints their messages and summaries, and
// notes in `tally`, when given, what became of each; returns the exit
// status.
int ConvertMaps(const t3d::CommandLine& command, t3dconv::FileOptions options, t3d::MapTally* tally) {
  const RunStreams streams = StreamsFor(command);
  std::optional<t3d::TerminalProgress> progress = ProgressFor(command, streams);
  options.messages = [&](std::string_view line) {
    if (command.quiet && line.starts_with("Info: ")) return;
    if (progress) return progress->Message(line);
    SendLine(streams.messages, line);
  };
  bool failed = false;
  bool skipped = false;
  t3dconv::RunTotal total;
  for (size_t index = 0; index < command.maps.size(); ++index) {
    const std::string& map = command.maps[index];
    t3dconv::Result result =
        map == "-" ? t3dconv::ConvertStandardStreams(map, options) : t3dconv::ConvertFile(map, options);
    if (map == "-") result.outputPath = map;  // standard output
    // The command's own way to another encoding, which the library leaves
    // to its callers.
    t3d::AddEncodingAdvice(result, command.encoding);
    if (progress) progress->Finish(ResultLine(map, result, command.dry_run));
    if (tally) tally->Add(map, result, command.dry_run);
    if (result.outcome() == t3dconv::Outcome::kSkipped) skipped = true;
    if (result.outcome() == t3dconv::Outcome::kFailed) {
      ReportFailure(map, result);
      failed = true;
    }
    if (options.summarize) Summarize(command, streams.summaries, map, result);
    // Once summarized, the map's needs move into the total: copied, those
    // of a map naming a million packages would take as much memory again.
    total.Add(std::move(result));
    if ((failed && !command.keep_going) || !console_error.empty()) {
      total.notTried = command.maps.size() - index - 1;
      for (size_t later = index + 1; tally && later < command.maps.size(); ++later) {
        tally->AddNotTried(command.maps[later]);
      }
      break;
    }
  }
  // A script reads the JSON total whatever the number of maps; in words,
  // the total of one map would only repeat its summary.
  const bool json = command.summary == t3d::CommandLine::Summary::kJson;
  if (options.summarize && (json || command.maps.size() > 1)) SendTotal(command, streams.summaries, total);
  if (tally) {
    Send(streams.messages, "\n");
    for (const std::string& line : tally->Lines()) SendLine(streams.messages, line);
  }
  if (failed) return StatusAfterWrites(kMapFailed);
  return StatusAfterWrites(skipped ? kUsageOrSkipped : kAllConverted);
}

// --renames-template: every map converted in memory and its summary noted,
// then the renames file written to standard output, which a designer
// redirects into a file. The maps' errors and skips go to standard error;
// their Info: lines, the same for every map, are left out.
int WriteRenamesTemplate(const t3d::CommandLine& command, t3dconv::FileOptions options) {
  options.dryRun = true;
  options.summarize = true;
  options.messages = [](std::string_view line) {
    if (!line.starts_with("Info: ")) SendLine(t3d::Console::kError, line);
  };
  t3d::RenamesTemplate renames_template;
  bool failed = false;
  bool skipped = false;
  for (const std::string& map : command.maps) {
    t3dconv::Result result =
        map == "-" ? t3dconv::ConvertStandardStreams(map, options) : t3dconv::ConvertFile(map, options);
    t3d::AddEncodingAdvice(result, command.encoding);
    if (result.outcome() == t3dconv::Outcome::kConverted) renames_template.Add(map, result.summary);
    if (result.outcome() == t3dconv::Outcome::kSkipped) skipped = true;
    if (result.outcome() == t3dconv::Outcome::kFailed) {
      ReportFailure(map, result);
      failed = true;
    }
    if ((failed && !command.keep_going) || !console_error.empty()) break;
  }
  Send(t3d::Console::kOut, renames_template.Text());
  if (failed) return StatusAfterWrites(kMapFailed);
  return StatusAfterWrites(skipped ? kUsageOrSkipped : kAllConverted);
}

// The arguments after the program's name: on Windows split from the
// system's command line, where a word typed without quotes has its
// wildcards expanded; elsewhere as the shell gave them.
std::vector<t3d::Argument> ReadArguments(int argc, char** argv) {
  if (std::optional<std::string> line = t3d::SystemCommandLine()) return t3d::SplitWindowsCommandLine(*line);
  std::vector<t3d::Argument> arguments;
  for (int k = 1; k < argc; ++k) arguments.push_back({argv[k], false});
  return arguments;
}

// Parses the arguments, expanding the wildcards of map arguments where the
// system leaves that to the program.
t3d::CommandLine ParseArguments(const std::vector<t3d::Argument>& arguments) {
  std::vector<std::string> texts;
  for (const t3d::Argument& argument : arguments) texts.push_back(argument.text);
  return t3d::ParseCommandLine(texts, t3d::kThisSystem, [&](size_t index) -> std::vector<std::string> {
    if (!arguments[index].expand_wildcards) return {texts[index]};
    return t3d::ExpandWildcards(texts[index], t3d::FindWildcardMatches);
  });
}

// Runs the command line; with `tally`, noting what became of each map.
int Run(const t3d::CommandLine& command, t3d::MapTally* tally) {
  switch (command.action) {
    case t3d::CommandLine::Action::kHelp:
      Send(t3d::Console::kOut, t3d::HelpText());
      return StatusAfterWrites(kAllConverted);
    case t3d::CommandLine::Action::kVersion:
      Send(t3d::Console::kOut, t3d::VersionText());
      return StatusAfterWrites(kAllConverted);
    case t3d::CommandLine::Action::kError:
      SendLine(t3d::Console::kError, command.error);
      return kUsageOrSkipped;
    case t3d::CommandLine::Action::kConvert:
      break;
  }
  t3dconv::FileOptions options = MakeFileOptions(command);
  if (!ReadRenameFiles(command, options.renames)) return kUsageOrSkipped;
  // Nothing is written but the template, so no output can clash.
  if (command.renames_template) return WriteRenamesTemplate(command, std::move(options));
  const std::vector<std::string> problems = t3d::CheckOutputs(command.maps, options);
  for (const std::string& problem : problems) SendLine(t3d::Console::kError, problem);
  if (!problems.empty()) return kUsageOrSkipped;
  return ConvertMaps(command, std::move(options), tally);
}

}  // namespace

int main(int argc, char** argv) {
  t3d::ReadyProcess();
  const std::vector<t3d::Argument> arguments = ReadArguments(argc, argv);
  const t3d::ConsoleState console = t3d::InspectConsole();
  const t3d::ConsoleEnding ending =
      t3d::PlanConsoleEnding(console.attached_processes, console.stdout_is_console, !arguments.empty());
  t3d::CommandLine command;
  command.action = t3d::CommandLine::Action::kHelp;
  if (!ending.help_without_arguments) command = ParseArguments(arguments);
  t3d::MapTally tally;
  if (ending.tell_every_map) t3d::ReadyForOwnWindow(command);
  const int status = Run(command, ending.tell_every_map ? &tally : nullptr);
  if (ending.wait_for_key) t3d::WaitForKeyPress("\nPress any key to close this window.\n");
  return status;
}
