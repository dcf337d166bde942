// t3dconv [OPTION]... MAP...: converts each map and writes MAP-Unreal.t3d
// beside it, or into the directory given with -o; "-" converts standard
// input to standard output. `t3dconv --help` lists the options.
//
// Maps are converted one after another. A path that is not a regular file,
// or whose name marks it as a converted map, is reported and skipped. The
// first fatal error (unreadable or non-UTF-8 input, a property that must be
// a number and is not, an output that cannot be written) ends the run,
// leaving the outputs already written in place; with -k it ends only the
// map in hand. Exit status: 0 when every map was converted, 1 when one
// could not be, 2 for a wrong command line (a renames file that cannot be
// read or holds an error included) or a skipped map.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "driver/command_line.h"
#include "t3dconv/t3dconv.h"

namespace {

constexpr int kAllConverted = 0;
constexpr int kMapFailed = 1;
constexpr int kUsageOrSkipped = 2;

// Writes `text` whole to `fd`. What a closed pipe or terminal refuses is
// dropped: the maps matter more than the messages.
void Send(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<size_t>(written));
  }
}

// One message, sent in one piece so that lines never interleave.
void SendLine(int fd, std::string_view line) {
  std::string text(line);
  text.push_back('\n');
  Send(fd, text);
}

// What stops the run before any map is touched: an output directory that
// is not one, and two maps that would write the same output file.
std::vector<std::string> CheckOutputs(const std::vector<std::string>& maps,
                                      const t3dconv::FileOptions& options) {
  std::vector<std::string> problems;
  if (options.outputDirectory.empty()) return problems;
  const std::string& directory = options.outputDirectory;
  struct stat info;
  if (::stat(directory.c_str(), &info) != 0) {
    problems.push_back("t3dconv: output directory '" + directory + "': " + std::strerror(errno));
  } else if (!S_ISDIR(info.st_mode)) {
    problems.push_back("t3dconv: output directory '" + directory + "': " + std::strerror(ENOTDIR));
  }
  std::map<std::string, std::string> map_of_output;
  for (const std::string& map : maps) {
    if (map == "-") continue;  // goes to standard output
    std::string output = t3dconv::OutputPathFor(map, options);
    auto [first, inserted] = map_of_output.emplace(output, map);
    // The same path twice is the same map converted twice, as without -o.
    if (!inserted && first->second != map) {
      problems.push_back("t3dconv: " + first->second + " and " + map + " would both be written to " + output);
    }
  }
  return problems;
}

void ReportFailure(const std::string& map, const t3dconv::FileResult& result) {
  std::string where = result.errorLine > 0 ? map + ":" + std::to_string(result.errorLine) : map;
  SendLine(STDERR_FILENO, "Error: " + where + ": " + result.error);
}

}  // namespace

int main(int argc, char** argv) {
  // A closed standard output (`| head`) must not end the run: writes to it
  // then fail with EPIPE and are dropped, and every map is still converted.
  ::signal(SIGPIPE, SIG_IGN);

  const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
  const t3d::CommandLine command = t3d::ParseCommandLine(args);
  switch (command.action) {
    case t3d::CommandLine::Action::kHelp:
      Send(STDOUT_FILENO, t3d::HelpText());
      return kAllConverted;
    case t3d::CommandLine::Action::kVersion:
      Send(STDOUT_FILENO, t3d::VersionText());
      return kAllConverted;
    case t3d::CommandLine::Action::kError:
      SendLine(STDERR_FILENO, command.error);
      return kUsageOrSkipped;
    case t3d::CommandLine::Action::kConvert:
      break;
  }

  t3dconv::FileOptions options;
  options.outputDirectory = command.output_directory;
  options.force = command.force;
  // The renames files, read whole before any map is touched.
  for (const std::string& file : command.rename_files) {
    std::string error = options.renames.AddFile(file);
    if (!error.empty()) {
      SendLine(STDERR_FILENO, "t3dconv: " + error);
      return kUsageOrSkipped;
    }
  }
  const std::vector<std::string> problems = CheckOutputs(command.maps, options);
  for (const std::string& problem : problems) SendLine(STDERR_FILENO, problem);
  if (!problems.empty()) return kUsageOrSkipped;

  // When a map goes to standard output, every message of the run goes to
  // standard error, so that standard output holds the map alone.
  const bool map_on_stdout = std::ranges::find(command.maps, "-") != command.maps.end();
  const int message_fd = map_on_stdout ? STDERR_FILENO : STDOUT_FILENO;
  const t3dconv::MessageSink messages = [&](std::string_view line) {
    if (command.quiet && line.starts_with("Info: ")) return;
    SendLine(message_fd, line);
  };

  bool failed = false;
  bool skipped = false;
  for (const std::string& map : command.maps) {
    t3dconv::FileResult result =
        map == "-" ? t3dconv::ConvertStream(STDIN_FILENO, STDOUT_FILENO, map, options.renames, messages)
                   : t3dconv::ConvertFile(map, options, messages);
    if (result.outcome == t3dconv::FileOutcome::kSkipped) skipped = true;
    if (result.outcome != t3dconv::FileOutcome::kFailed) continue;
    ReportFailure(map, result);
    failed = true;
    if (!command.keep_going) break;
  }
  if (failed) return kMapFailed;
  return skipped ? kUsageOrSkipped : kAllConverted;
}
