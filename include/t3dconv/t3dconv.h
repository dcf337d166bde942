// t3dconv as a library: converting maps from the source game's T3D to the
// T3D that the editor of Unreal imports.
//
// Four functions, and a table of renames of the user's own (Renames):
//   - ConvertMap converts a map held in memory as text, and ConvertMapLines
//     one held as lines; neither touches a file. For editor plug-ins, batch
//     front ends and tests.
//   - ConvertFile does what the t3dconv command does for one argument:
//     checks and reads MAP, converts it and writes MAP-Unreal.t3d beside it
//     (atomically: a failed or interrupted run never leaves a partial file).
//     The map is read whole before it is converted, so another program
//     changing or truncating it meanwhile does not disturb the conversion.
//   - OutputPathFor names the file ConvertFile writes.
//
// Nothing here prints, installs a signal handler or ends the program: a
// map that cannot be converted is reported in the result.
//
// Console messages ("Info: Processing 10%", ...) are passed to a callback as
// they occur, one line each without terminator.
//
// Example:
//   t3dconv::MapResult result = t3dconv::ConvertMap(text, [](std::string_view line) {
//     std::cout << line << '\n';
//   });
//   if (!result.ok()) std::cerr << "line " << result.errorLine << ": " << result.error << '\n';
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace t3d {
class RenameTable;
}

namespace t3dconv {

// Receives each console message, without line terminator.
using MessageSink = std::function<void(std::string_view)>;

// Renames of the user's own, for classes the built-in conversion does not
// know: the content of one or more renames files. Each line of such a file
// is "Source=Target" (blanks around the names ignored); blank lines and
// lines starting with "#" are comments; CR LF line ends are accepted. Both
// names are words (letters, digits, "_", not starting with a digit). A
// Source may be given only once, and not be a class the built-in
// conversion handles itself.
//
// The renames are applied after the built-in conversion, only to lines it
// left as they were: the class of an opening line ("Begin Actor
// Class=Source ...", whole word) and every object reference
// ("=Source'Package.Object'"). Renames do not chain.
//
// Example:
//   t3dconv::Renames renames;
//   std::string error = renames.Add("mymod.txt", "MyStart=PlayerStart\n");
//   if (error.empty()) result = t3dconv::ConvertMap(text, renames);
class Renames {
 public:
  Renames();
  ~Renames();
  Renames(const Renames& other);
  Renames& operator=(const Renames& other);
  Renames(Renames&& other) noexcept;
  Renames& operator=(Renames&& other) noexcept;

  // Adds the renames in `text`, a renames file's content; `name` stands for
  // the file in errors. Returns an empty string, or "NAME:LINE: reason" for
  // the first line at fault (the lines before it are added).
  std::string Add(std::string_view name, std::string_view text);
  // Reads the renames file `path` and adds its renames. Returns an empty
  // string, "PATH: reason" when the file cannot be read, or
  // "PATH:LINE: reason" as Add does.
  std::string AddFile(const std::string& path);

  bool empty() const;
  size_t size() const;

 private:
  friend struct RenamesAccess;
  std::unique_ptr<t3d::RenameTable> table_;
};

struct MapResult {
  // The converted map, one element per line, without terminators. Written
  // out, each line is followed by a line feed. Empty when conversion failed.
  std::vector<std::string> lines;
  // Why conversion failed (the map is not UTF-8, or a property value that
  // must be a number is not one); empty on success.
  std::string error;
  // The 1-based input line at fault, or 0 when no single line is.
  size_t errorLine = 0;

  bool ok() const { return error.empty(); }
  // The converted map as text: every line followed by a line feed.
  std::string Text() const;
};

// Converts the T3D text of one map (UTF-8; lines ending in LF, CR, CR LF,
// U+2028 or U+2029).
MapResult ConvertMap(std::string_view text, const MessageSink& messages = {});

// The same for a map given as lines without terminators. The lines are
// taken as they are: a line holding a terminator stays one line, an empty
// last line stays, and no lines at all give an empty map. `errorLine` counts
// these lines.
MapResult ConvertMapLines(const std::vector<std::string>& lines, const MessageSink& messages = {});

// The same two with the user's renames applied after the conversion.
MapResult ConvertMap(std::string_view text, const Renames& renames, const MessageSink& messages = {});
MapResult ConvertMapLines(const std::vector<std::string>& lines, const Renames& renames,
                          const MessageSink& messages = {});

enum class FileOutcome {
  kConverted,  // MAP-Unreal.t3d was written
  kSkipped,    // the path is not a regular file, or names a converted map;
               // the skip message was sent
  kFailed,     // nothing was written for this map; see `error`
};

struct FileResult {
  FileOutcome outcome = FileOutcome::kFailed;
  std::string outputPath;  // where the converted map goes
  std::string error;       // kFailed: the reason
  size_t errorLine = 0;    // kFailed: the 1-based input line at fault, or 0
};

// Where and what ConvertFile converts.
struct FileOptions {
  // The directory the output goes into, under the file name it would have
  // beside its input; empty: beside the input.
  std::string outputDirectory;
  // A map whose file name ends in "-Unreal.t3d" is taken for an output of
  // this converter (converting it again would corrupt it) and skipped,
  // unless `force` is set.
  bool force = false;
  // Renames of the user's own, applied after the built-in conversion.
  Renames renames;
};

// Converts the map at `path` and writes it to OutputPathFor(path, options).
// Sends "Info: Processing file PATH" first, then the conversion's messages.
FileResult ConvertFile(const std::string& path, const FileOptions& options, const MessageSink& messages = {});
// The same with the default options: the output beside the input.
FileResult ConvertFile(const std::string& path, const MessageSink& messages = {});

// Converts the map read from the descriptor `input` up to its end and
// writes it to the descriptor `output` (standard input and output, say).
// `name` stands for the map in "Info: Processing file NAME".
FileResult ConvertStream(int input, int output, const std::string& name, const MessageSink& messages = {});
// The same with the user's renames applied after the conversion.
FileResult ConvertStream(int input, int output, const std::string& name, const Renames& renames,
                         const MessageSink& messages = {});

// "maps/e1.t3d" -> "maps/e1-Unreal.t3d": the file name's extension (not a
// dot in a directory name or at the start of the file name) is replaced.
std::string OutputPathFor(std::string_view inputPath);
// The same placed by `options`: "maps/e1.t3d" with the output directory
// "out" gives "out/e1-Unreal.t3d".
std::string OutputPathFor(std::string_view inputPath, const FileOptions& options);

}  // namespace t3dconv
