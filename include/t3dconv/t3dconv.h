// t3dconv as a library: converting maps from the source game's T3D to the
// T3D that the editor of Unreal imports.
//
// Two entry points:
//   - ConvertMap works on a map held in memory and touches no file, for
//     editor plug-ins, batch front ends and tests;
//   - ConvertFile does what the t3dconv command does for one argument:
//     checks and reads MAP, converts it and writes MAP-Unreal.t3d beside it
//     (atomically: a failed or interrupted run never leaves a partial file).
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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace t3dconv {

// Receives each console message, without line terminator.
using MessageSink = std::function<void(std::string_view)>;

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

// The same for a map given as lines without terminators.
MapResult ConvertMapLines(const std::vector<std::string>& lines, const MessageSink& messages = {});

enum class FileOutcome {
  kConverted,  // MAP-Unreal.t3d was written
  kSkipped,    // the path is not a regular file; the skip message was sent
  kFailed,     // nothing was written for this map; see `error`
};

struct FileResult {
  FileOutcome outcome = FileOutcome::kFailed;
  std::string outputPath;  // where the converted map goes
  std::string error;       // kFailed: the reason
  size_t errorLine = 0;    // kFailed: the 1-based input line at fault, or 0
};

// Converts the map at `path` and writes it to OutputPathFor(path). Sends
// "Info: Processing file PATH" first, then the conversion's messages.
FileResult ConvertFile(const std::string& path, const MessageSink& messages = {});

// Text encodings. The converter works on UTF-8; level editors save maps in
// the ANSI code page (Windows-1252) or, when a map holds characters beyond
// it, as UTF-16 little-endian with a byte-order mark. A map read in another
// encoding than UTF-8 is converted and written back in the same encoding,
// byte order and byte-order mark, with line feeds as line ends.
enum class Encoding {
  kUtf8,         // "utf-8", the default: the bytes are converted as they are
  kUtf16,        // "utf-16": a byte-order mark decides the byte order;
                 // little-endian when there is none
  kWindows1252,  // "windows-1252": one byte per character
  kAuto,         // "auto": UTF-16 for a UTF-16 byte-order mark, or for first
                 // two bytes that are an ASCII character and a NUL (in
                 // either order); else UTF-8 if the bytes are valid UTF-8;
                 // else Windows-1252
};

// The encoding named "utf-8", "utf-16", "windows-1252" or "auto" (in any
// case: "UTF-8" too); nothing for another name.
std::optional<Encoding> ParseEncoding(std::string_view name);

struct EncodedMapResult {
  // The converted map in the encoding it was read in: a UTF-16 byte-order
  // mark is written again, every line ends in a line feed. Empty when
  // conversion failed.
  std::string bytes;
  // What the map was read and written as (never kAuto once resolved), and
  // the same in words, e.g. "utf-16 little-endian with byte-order mark".
  Encoding encoding = Encoding::kUtf8;
  std::string encodingName;
  // As in MapResult: why conversion failed, and the 1-based input line at
  // fault (lines counted in the decoded text), or 0.
  std::string error;
  size_t errorLine = 0;

  bool ok() const { return error.empty(); }
};

// Converts the bytes of one map read in `encoding`. With Encoding::kAuto
// the first message is "Info: Encoding " and the encoding chosen.
EncodedMapResult ConvertEncodedMap(std::string_view bytes, Encoding encoding,
                                   const MessageSink& messages = {});

// ConvertFile reading the map in `encoding` and writing the output in the
// same form. With Encoding::kAuto, "Info: Encoding ..." follows
// "Info: Processing file PATH".
FileResult ConvertFile(const std::string& path, Encoding encoding, const MessageSink& messages = {});

// "maps/e1.t3d" -> "maps/e1-Unreal.t3d": the file name's extension (not a
// dot in a directory name or at the start of the file name) is replaced.
std::string OutputPathFor(std::string_view inputPath);

}  // namespace t3dconv
