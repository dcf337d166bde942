// t3dconv as a library: converting maps from the source game's T3D to the
// T3D that the editor of Unreal imports.
//
// The functions:
//   - ConvertMap converts a map held in memory as text, and ConvertMapLines
//     one held as lines; neither touches a file. For editor plug-ins, batch
//     front ends and tests. ConvertEncodedMap does the same for the bytes
//     of a map in another encoding than UTF-8 (see Encoding).
//   - ConvertFile does what the t3dconv command does for one argument:
//     checks and reads MAP, converts it and writes MAP-Unreal.t3d beside it
//     or into the directory FileOptions name (atomically: a failed or
//     interrupted run never leaves a partial file in its place; on POSIX
//     systems, where the temporary file beside it must be named from the
//     start, a process killed by SIGKILL may leave it, always as
//     ".t3dconv-XXXXXXXXXX.partial", and the next process to write into
//     that directory removes it). The map is read whole
//     before it is converted, so another program changing or truncating it
//     meanwhile does not disturb the conversion.
//   - ConvertStandardStreams does the same from standard input to standard
//     output, as the command does for "-".
//   - OutputPathFor names the file ConvertFile writes.
//   - SummaryText and SummaryJson put what a conversion did (MapSummary,
//     collected when asked for) into words or a JSON object, as the t3dconv
//     command's --summary shows them; TotalText and TotalJson do the same
//     for a whole run (RunTotal). A batch front end prints them as the
//     command does, or reads MapSummary itself.
//   - ParseEncoding reads the name of an encoding.
//   - Renames holds renames of the user's own, read from renames files, for
//     classes the built-in conversion does not know and packages ported
//     under another name; MapOptions and FileOptions carry them into a
//     conversion.
//
// Threads: calls may run at once on different threads as long as they
// convert different maps (no two write one output path). Options, and the
// Renames they hold, may be shared by calls at once as long as no thread
// changes them meanwhile. A MessageSink is called on the thread of its call.
// A call may start threads of its own for a large map (32 MB or more) or a
// large output; they end before it returns.
//
// Nothing here prints, installs a signal handler or ends the program: a
// map that cannot be converted, and one that does not fit in memory, is
// reported in the result. (Writing to a
// pipe that nobody reads any more raises SIGPIPE, as any write does; a
// program that calls ConvertStandardStreams with such an output and wants
// the error instead ignores SIGPIPE, as the t3dconv command does.)
//
// Console messages ("Info: Processing 10%", ...) are passed to a callback as
// they occur, one line each without terminator. Messages and errors quote
// paths and class names as they are, control characters included: a program
// that shows them on a terminal escapes those first, as the t3dconv command
// and SummaryText do.
//
// Example:
//   t3dconv::MapResult result = t3dconv::ConvertMap(text, [](std::string_view line) {
//     std::cout << line << '\n';
//   });
//   if (!result.ok()) std::cerr << "line " << result.errorLine << ": " << result.error << '\n';
#pragma once

// The version of this header. LibraryVersion() gives that of the library a
// program runs with: a plug-in may compare the two.
#define T3DCONV_VERSION_MAJOR 0
#define T3DCONV_VERSION_MINOR 3
#define T3DCONV_VERSION_PATCH 0
#define T3DCONV_VERSION_STRING "0.3.0"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Everything declared from here on is the library's interface: the shared
// library, built with hidden visibility, exports it and nothing else. (The
// Windows DLL exports the same names, listed when it is linked.)
#ifdef __GNUC__
#pragma GCC visibility push(default)
#endif

namespace t3dconv {

// Receives each console message, without line terminator.
using MessageSink = std::function<void(std::string_view)>;

// Text encodings. The converter works on UTF-8; level editors save maps in
// the ANSI code page (Windows-1252) or, when a map holds characters beyond
// it, as UTF-16 little-endian with a byte-order mark. A map read in another
// encoding than UTF-8 is converted and written back in the same encoding,
// byte order and byte-order mark, with line feeds as line ends.
enum class Encoding {
  kUtf8,               // "utf-8", the default: the bytes are converted as they are
  kUtf16,              // "utf-16": a byte-order mark decides the byte order;
                       // little-endian when there is none
  kWindows1252,        // "windows-1252": one byte per character
  kAuto,               // "auto": UTF-16 for a UTF-16 byte-order mark, or for first
                       // two bytes that are an ASCII character and a NUL (in
                       // either order); else UTF-8 if the bytes are valid UTF-8;
                       // else Windows-1252. The choice is sent as a message,
                       // "Info: Encoding utf-16 little-endian with byte-order mark"
                       // say, before the conversion's own.
  kUtf16LittleEndian,  // "utf-16le": as utf-16, and little-endian when there
                       // is no mark; a byte-order mark still decides
  kUtf16BigEndian,     // "utf-16be": as utf-16, but big-endian when there is
                       // no mark; a byte-order mark still decides
};

// The encoding named "utf-8", "utf-16", "utf-16le", "utf-16be",
// "windows-1252" or "auto", in any case and with the usual other spellings
// ("UTF8", "utf16le", "windows1252", "cp1252"); nothing for another name.
std::optional<Encoding> ParseEncoding(std::string_view name);

// Renames of the user's own, for classes the built-in conversion does not
// know and for packages ported under another name: the content of one or
// more renames files. Each line of such a file is "Source=Target", a class
// rename, or "package Old=New", a package rename (blanks around the names
// ignored); blank lines and lines starting with "#" are comments; CR LF
// line ends are accepted. All names are words (letters, digits, "_", not
// starting with a digit). A Source or an Old may be given only once; a
// Source may not be a class the built-in conversion handles itself, nor an
// Old the map's own package "MyLevel".
//
// The renames are applied after the built-in conversion. Class renames
// apply only to lines it left as they were: the class of an opening line
// ("Begin Actor Class=Source ...", whole word) and every object reference
// ("=Source'Package.Object'"). Then package renames apply to every line:
// the package of each object reference "=Kind'Old.Object'" or
// "=Kind'Old.Group.Object'" becomes New, the rest kept. Renames do not
// chain. A summary counts the actors renamed among the converted ones, and
// its needs name the packages by their new names.
//
// Example:
//   t3dconv::MapOptions options;
//   std::string error = options.renames.Add("mymod.txt", "MyStart=PlayerStart\npackage JamesT=CastleTex\n");
//   if (error.empty()) result = t3dconv::ConvertMap(text, options);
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
  struct Table;  // the renames, indexed for the conversion
  std::unique_ptr<Table> table_;
};

// Actors of one class that the conversion gave another class.
struct ClassChange {
  std::string from;
  std::string to;
  size_t actors = 0;
};

// Actors of one class that the conversion left as they were.
struct ClassCount {
  std::string name;
  size_t actors = 0;
};

// References to objects of one kind ("Class", "Sound", "Texture"...).
struct KindCount {
  std::string kind;
  size_t references = 0;
};

// A package that the objects a converted map references come from.
struct PackageNeed {
  std::string package;
  // One of Unreal's own packages (Core, Engine, UnrealShare, UnrealI, UPak),
  // which its editor has; the others must be ported or replaced.
  bool unreal = false;
  size_t references = 0;  // the sum of the `references` of `kinds`
  // Most references first, then by kind name with case ignored.
  std::vector<KindCount> kinds = {};
};

// A texture that surfaces of a converted map are drawn with.
struct TextureUse {
  std::string name;
  size_t polygons = 0;
};

// What a converted map still needs from outside it, counted in the map as
// converted (renames included):
//   - every object reference "=KIND'PACKAGE.NAME'" or
//     "=KIND'PACKAGE.GROUP.NAME'" (KIND and PACKAGE are words, GROUP and
//     NAME runs of letters, digits and "_") counts for its package and its
//     kind, but those of the map's own package: "MyLevel" (case ignored),
//     and every package holding an object named like an actor of the map
//     (an opening line "Begin Actor ... Name=X" and a reference
//     "...'P.X'" make P the map's own);
//   - every line holding "Begin Polygon" counts the name after its
//     "Texture=" (after a blank, up to the next blank), or counts as a
//     polygon without a texture when it has none, an empty one or "None".
//     Textures carry no package there: the editor looks them up among the
//     packages it has loaded.
// Package and texture names are taken as written, case included; the lists
// are ordered by name with case ignored, then byte by byte.
struct MapNeeds {
  std::vector<PackageNeed> packages = {};
  std::vector<TextureUse> surfaceTextures = {};
  size_t untexturedPolygons = 0;

  // The packages that are not Unreal's own.
  size_t PackagesToPort() const;
  // The sum of the `polygons` of `surfaceTextures`.
  size_t TexturedPolygons() const;
  bool empty() const { return packages.empty() && surfaceTextures.empty() && untexturedPolygons == 0; }
  // Adds the needs of another map: the counts of the same package, kind
  // and texture are added up, and the lists stay in order.
  void Add(const MapNeeds& other);
};

// What the conversion of one map did. An actor is an input line holding
// "Begin Actor"; its class is the text after the first "Class=" on that line
// up to the next blank, tab or the line's end (a line without "Class=" is
// not counted). It is converted when its line carries another class in the
// output, unchanged otherwise. Lines the conversion inserts are never
// actors.
struct MapSummary {
  size_t linesRead = 0;       // input lines
  size_t linesRewritten = 0;  // input lines whose text differs in the output
  size_t linesAdded = 0;      // lines the conversion inserted
  // By the row of the conversion table that converts the source class;
  // classes converted otherwise come after, by name.
  std::vector<ClassChange> converted;
  // Largest count first, then by name.
  std::vector<ClassCount> unchanged;
  size_t linkedLights = 0;  // lights that became DistanceLightning
  size_t linkedSounds = 0;  // ambient sounds given re-check times
  // Actors of the classes the built-in conversion handles, converted or
  // not: none in a map of another game than the one it converts from.
  size_t sourceGameActors = 0;
  // What the converted map needs from outside it.
  MapNeeds needs = {};

  // The sum of the `actors` of `converted`.
  size_t ActorsConverted() const;
};

// Options of every conversion (FileOptions adds those of files).
struct MapOptions {
  // The encoding the map is read in and its output written in
  // (ConvertMapLines takes lines of text and ignores it).
  Encoding encoding = Encoding::kUtf8;
  // Fill the result's `summary` (it costs one more walk over the map).
  bool summarize = false;
  // Renames of the user's own, applied after the built-in conversion.
  Renames renames = {};
  // Whether the conversion of a large map (32 MB or more) may do some of
  // its work on threads of its own, beside the caller's: finding the lines
  // and checking the UTF-8 in two halves at once, looking for what the
  // lightning links need, writing the output while the map is converted.
  // The output is the same either way. A program that wants no threads of
  // ours (an editor with its own) sets false: the conversion, and for
  // ConvertFile the reading of the file and the writing and syncing of its
  // output, then run on the calling thread alone.
  bool useThreads = true;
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
  // What the conversion did, when MapOptions::summarize asked for it.
  MapSummary summary;

  bool ok() const { return error.empty(); }
  // The converted map as text: every line followed by a line feed.
  std::string Text() const;
};

// Converts the T3D text of one map (lines ending in LF, CR, CR LF, U+2028
// or U+2029), given as bytes in `options.encoding`: UTF-8 unless set. The
// result's lines are UTF-8 whatever the encoding (ConvertEncodedMap gives
// the bytes back in it).
MapResult ConvertMap(std::string_view text, const MessageSink& messages = {});
MapResult ConvertMap(std::string_view text, const MapOptions& options, const MessageSink& messages = {});

// The same for a map given as lines without terminators. The lines are
// taken as they are: a line holding a terminator stays one line, an empty
// last line stays, and no lines at all give an empty map. `errorLine` counts
// these lines.
MapResult ConvertMapLines(const std::vector<std::string>& lines, const MessageSink& messages = {});
MapResult ConvertMapLines(const std::vector<std::string>& lines, const MapOptions& options,
                          const MessageSink& messages = {});

struct EncodedMapResult {
  // The converted map in the encoding it was read in: a UTF-16 byte-order
  // mark is written again, every line ends in a line feed. Empty when
  // conversion failed.
  std::string bytes;
  // What the map was read and written as (never kAuto), and the same in
  // words, e.g. "utf-16 little-endian with byte-order mark".
  Encoding encoding = Encoding::kUtf8;
  std::string encodingName;
  // As in MapResult: why conversion failed, and the 1-based input line at
  // fault (lines counted in the decoded text), or 0; what it did.
  std::string error;
  size_t errorLine = 0;
  MapSummary summary;

  bool ok() const { return error.empty(); }
};

// Converts the bytes of one map read in `options.encoding`.
EncodedMapResult ConvertEncodedMap(std::string_view bytes, const MapOptions& options,
                                   const MessageSink& messages = {});

enum class FileOutcome {
  kConverted,  // MAP-Unreal.t3d was written (converted only, on a dry run)
  kSkipped,    // the path is not a regular file, or names a converted map;
               // the skip message was sent
  kFailed,     // nothing was written for this map; see `error`
};

struct FileResult {
  FileOutcome outcome = FileOutcome::kFailed;
  std::string outputPath;  // where the converted map goes
  // kFailed: the reason ("cannot write ...", "out of memory"). kSkipped:
  // why ("No such file or directory", "Is a directory", "already a
  // converted map").
  std::string error;
  size_t errorLine = 0;  // kFailed: the 1-based input line at fault, or 0
  // kConverted: what the conversion did, when FileOptions::summarize asked
  // for it.
  MapSummary summary;
};

// Where and what ConvertFile converts: the options of every conversion
// (encoding, summary, renames), and those of files.
struct FileOptions : MapOptions {
  // The directory the output goes into, under the file name it would have
  // beside its input; empty: beside the input.
  std::string outputDirectory;
  // A map whose file name ends in "-Unreal.t3d" is taken for an output of
  // this converter (converting it again would corrupt it) and skipped,
  // unless `force` is set.
  bool force = false;
  // Convert in memory but write nothing: the closing message becomes
  // "Info: Dry run, output file not written, proceeding to the next file, if any."
  bool dryRun = false;
};

// Converts the map at `path` and writes it to OutputPathFor(path, options).
// Sends "Info: Processing file PATH" first, then the conversion's messages.
FileResult ConvertFile(const std::string& path, const FileOptions& options, const MessageSink& messages = {});
// The same with the default options: the output beside the input.
FileResult ConvertFile(const std::string& path, const MessageSink& messages = {});

// Converts the map read from standard input up to its end and writes it to
// standard output. `name` stands for the map in "Info: Processing file
// NAME".
FileResult ConvertStandardStreams(const std::string& name, const MessageSink& messages = {});
// The same with the options of every conversion and `dryRun` (a dry run
// reads the input but writes nothing); the rest is ignored.
FileResult ConvertStandardStreams(const std::string& name, const FileOptions& options,
                                  const MessageSink& messages = {});

// "maps/e1.t3d" -> "maps/e1-Unreal.t3d": the file name's extension (not a
// dot in a directory name or at the start of the file name) is replaced.
std::string OutputPathFor(std::string_view inputPath);
// The same placed by `options`: "maps/e1.t3d" with the output directory
// "out" gives "out/e1-Unreal.t3d"; on Windows "out\e1-Unreal.t3d", whether
// the directory is given as "out", "out\" or "out/".
std::string OutputPathFor(std::string_view inputPath, const FileOptions& options);

// The summary of the map `mapPath` in words, one line per element, as
// `t3dconv --summary` prints it after the map's closing message:
//   Summary: maps/e1.t3d -> maps/e1-Unreal.t3d
//     converted: 5 Lightning -> DynamicAmbientSound, 6 RainCyd -> RainEmitter
//     linked: 5 lights -> DistanceLightning, 5 sounds given re-check times
//     unchanged classes: 809 Brush, 39 Light, 4 PlayerStart
//     lines: 10692 read, 82 rewritten, 15 added
//     needs: 2 packages to port: JamesT (40 textures, 2 sounds), WoTSounds (3 sounds)
//     uses from Unreal: UnrealI (12 classes), UnrealShare (11 classes)
//     surfaces: 812 polygons use 37 textures, 4 polygons have no texture
// (the last three are NeedsText(summary.needs), each only when there is
// something to say). A skipped or failed map gets one line:
// "Summary: maps/e1.t3d skipped",
// "Summary: maps/e1.t3d failed at line 12". `dryRun` notes that the output
// was not written. Control characters in paths and class names are written
// out visibly ("\x1b", "\r", "\u009b"), so the lines are safe to print.
std::vector<std::string> SummaryText(const std::string& mapPath, const FileResult& result,
                                     bool dryRun = false);

// The lines of the summary in words that tell what `needs` holds, each only
// when there is something to say (none for a map that needs nothing):
//   needs: 1 package to port: JamesT (40 textures, 2 sounds)
//   uses from Unreal: UnrealI (12 classes), UnrealShare (1 class)
//   surfaces: 812 polygons use 37 textures, 1 polygon has no texture
// Packages come in the order of `packages`, their kinds in that of `kinds`,
// each as its count and the kind in lower case, in the plural unless the
// count is 1 ("1 class", "2 meshes", "3 skies"). Lines of SummaryText for a
// map; after TotalText, those of RunTotal::needs name what the maps of a run
// need together.
std::vector<std::string> NeedsText(const MapNeeds& needs);

// The same as one line of JSON (no line feed):
//   {"map": "maps/e1.t3d", "output": "maps/e1-Unreal.t3d", "outcome": "converted",
//    "written": true, "lines": {"read": 10692, "rewritten": 82, "added": 15},
//    "converted": [{"from": "Lightning", "to": "DynamicAmbientSound", "actors": 5}],
//    "unchanged": [{"class": "Brush", "actors": 809}], "links": {"lights": 5, "sounds": 5},
//    "needs": {"packages": [{"package": "JamesT", "unreal": false, "references": 42,
//                            "kinds": {"Texture": 40, "Sound": 2}}],
//              "surface_textures": [{"name": "Stone2", "polygons": 12}],
//              "untextured_polygons": 4}}
// `outcome` is "converted", "skipped" or "failed". "lines", "converted",
// "unchanged", "links" and "needs" (MapNeeds: "kinds" as an object in the
// order of PackageNeed::kinds) come with a converted map only. A skipped or
// failed map has "reason" (FileResult::error: "No such file or directory",
// "already a converted map", "\"1-2\" is not a whole number", ...) instead;
// a failed one also has "error" (the same text) and "line" (the input line
// at fault, 0 when none).
std::string SummaryJson(const std::string& mapPath, const FileResult& result, bool dryRun = false);

// How a run of several maps went, for the last line of the summaries.
struct RunTotal {
  size_t converted = 0;
  size_t skipped = 0;
  size_t failed = 0;
  size_t notTried = 0;  // maps left alone after a fatal error ended the run
  size_t actorsConverted = 0;
  // The classes the converted maps left unchanged, their actors added up:
  // most actors first, then by name.
  std::vector<ClassCount> unchanged = {};
  // What the converted maps need together: MapNeeds::Add of each.
  MapNeeds needs = {};

  // Counts one more map.
  void Add(const FileResult& result);
  // The same, taking the first converted map's needs from `result` rather
  // than copying them (a map may name a million packages).
  void Add(FileResult&& result);
};
// "Total: 3 maps converted, 1 skipped, 0 failed; 17 actors converted", with
// ", 2 not tried" after "failed" when maps were not tried. The t3dconv
// command prints NeedsText(total.needs) after it.
std::string TotalText(const RunTotal& total);
// {"total": {"converted": 3, "skipped": 1, "failed": 0, "not_tried": 0, "actors": 17,
//  "unchanged": [...], "needs": {...}}}, "unchanged" and "needs" as in
// SummaryJson.
std::string TotalJson(const RunTotal& total);

}  // namespace t3dconv

namespace t3dconv {
// The version of the library, T3DCONV_VERSION_STRING of the header it was
// built with: "0.2.0", say.
const char* LibraryVersion();
}  // namespace t3dconv

#ifdef __GNUC__
#pragma GCC visibility pop
#endif
