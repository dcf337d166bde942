// t3dconv as a library: converting maps from the source game's T3D to the
// T3D that the editor of Unreal imports. This is its C++ interface, for
// programs built with the same compiler and standard library as the library
// itself (the types of the standard library cross it); <t3dconv/t3dconv_c.h>
// is its C interface, for every other compiler and language.
//
// The functions, one for each kind of input, each with options that default:
//   - ConvertMap converts the bytes of a map held in memory, in the
//     encoding MapOptions name (UTF-8 unless set), without copying them;
//     ConvertMapLines converts a map held as lines. Neither touches a
//     file. The converted map comes back in the result, or in pieces to an
//     OutputSink the caller gives. For editor plug-ins, batch front ends
//     and tests.
//   - ConvertFile does what the t3dconv command does for one argument:
//     checks and reads MAP, converts it and writes MAP-Unreal.t3d beside it
//     or into the directory FileOptions name (atomically: a failed,
//     cancelled or interrupted run never leaves a partial file in its
//     place; on POSIX systems, where the temporary file beside it must be
//     named from the start, a process killed by SIGKILL may leave it,
//     always as ".t3dconv-XXXXXXXXXX.partial", and the next process to
//     write into that directory removes it). The map is read whole before
//     it is converted, so another program changing or truncating it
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
// Every one of them gives a Result: what became of the map (ok(), or an
// ErrorKind with a message and the input line at fault), and what the
// conversion gave.
//
// Threads: calls may run at once on different threads as long as they
// convert different maps (no two write one output path). Options, and the
// Renames they hold, may be shared by calls at once as long as no thread
// changes them meanwhile; their callbacks are then called by each call on
// its own thread. A call may start threads of its own for a large map (32
// MB or more) or a large output; they end before it returns, and only the
// calling thread calls a callback back. Another thread may cancel a call
// through MapOptions::cancel.
//
// Nothing here prints, installs a signal handler or ends the program: a
// map that cannot be converted, and one that does not fit in memory, is
// reported in the result. (Writing to a
// pipe that nobody reads any more raises SIGPIPE, as any write does; a
// program that calls ConvertStandardStreams with such an output and wants
// the error instead ignores SIGPIPE, as the t3dconv command does.)
//
// Callbacks: console messages ("Info: Processing 10%", ...) go to
// MapOptions::messages as they occur, one line each without terminator;
// progress as numbers goes to MapOptions::progress, which may stop the
// conversion. Messages and errors quote paths and class names as they are,
// control characters included: a program that shows them on a terminal
// escapes those first, as the t3dconv command and SummaryText do. An
// exception thrown by a callback (a MessageSink, a ProgressSink or an
// OutputSink) ends the call as a cancel does (the threads of the call are
// joined, a temporary file is removed, nothing is written) and then leaves
// the call as it was thrown: it is not turned into a Result.
//
// Messages and errors give no advice for the t3dconv command (its options
// are not the caller's): a program that offers its user another encoding,
// say, reads Result::suggestedEncoding.
//
// Example:
//   t3dconv::MapOptions options;
//   options.messages = [](std::string_view line) { std::cout << line << '\n'; };
//   t3dconv::Result result = t3dconv::ConvertMap(text, options);
//   if (!result.ok()) std::cerr << "line " << result.errorLine << ": " << result.error << '\n';
#pragma once

// The version of this header. LibraryVersion() gives that of the library a
// program runs with: a plug-in may compare the two.
#define T3DCONV_VERSION_MAJOR 0
#define T3DCONV_VERSION_MINOR 4
#define T3DCONV_VERSION_PATCH 0
#define T3DCONV_VERSION_STRING "0.4.0"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace t3d {
struct RenamesAccess;  // the library's own way to the renames' table
}  // namespace t3d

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
// (The values are those of the C interface's T3DCONV_ENCODING_...)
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

// What kept a call from doing what it was asked, so that a program can tell
// one failure from another without reading the message. (The values are
// those of the C interface's T3DCONV_ERROR_...; new kinds may be added.)
enum class ErrorKind {
  kNone = 0,                   // nothing: the map was converted (or the renames added)
  kInvalidEncoding = 1,        // the bytes are not valid in the encoding asked for (see
                               // Result::suggestedEncoding), or the converted map holds a
                               // character its encoding cannot write
  kInvalidNumber = 2,          // a property value that must be a number is not one, or
                               // is out of range
  kTooManyLightningLinks = 3,  // linking lights and sounds to lightning would add
                               // more lines than any real map needs (ten million)
  kOutOfMemory = 4,            // the map does not fit in memory
  kCannotRead = 5,             // the map, or a renames file, could not be read
  kCannotWrite = 6,            // the output could not be written (a file, standard
                               // output, or an OutputSink that refused it)
  kSkippedNotAFile = 7,        // ConvertFile: the path is missing or not a regular
                               // file; the message says which ("Is a directory")
  kSkippedConvertedMap = 8,    // ConvertFile: the file name ends in -Unreal.t3d, the
                               // mark of this converter's output, and `force` is off
  kUsage = 9,                  // the call was given what it cannot take: a renames line at
                               // fault, or through the C interface a null pointer or an
                               // unknown value
  kCancelled = 10,             // MapOptions::progress said stop, or MapOptions::cancel was set
  kInternal = 11,              // C interface only: a failure the library did not foresee
};

// The steps of a conversion, as MapOptions::progress reports them.
enum class Phase {
  kReading = 0,     // reading the map and finding its lines
  kConverting = 1,  // the pass that converts the lines
  kLinking = 2,     // linking lights and ambient sounds to lightning (maps with
                    // lightning actors only)
  kWriting = 3,     // writing the converted map out (not on a dry run)
};

// How far a conversion has come.
struct ProgressReport {
  // The path given to ConvertFile, the name given to ConvertStandardStreams,
  // empty for a map in memory.
  std::string_view map;
  Phase phase = Phase::kReading;
  // 0 when the phase begins, 100 when it ends, and between them each whole
  // percent it passes (reading and writing have no steps between); it
  // never falls within a phase.
  int percent = 0;
};

// What a ProgressSink asks of the conversion.
enum class ProgressReply {
  kContinue,
  kStop,  // end the conversion now: its result is kCancelled, nothing is written
};

// Receives the progress of a conversion, on the calling thread.
using ProgressSink = std::function<ProgressReply(const ProgressReport&)>;

// Receives the converted map in pieces, in order: its bytes in the map's
// encoding (a UTF-16 byte-order mark first, when it had one), each line
// followed by a line feed. A piece is valid only during the call. Returns
// false to refuse the rest: the conversion then ends with kCannotWrite.
using OutputSink = std::function<bool(std::string_view bytes)>;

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
//   t3dconv::Result added = options.renames.Add("mymod.txt", "MyStart=PlayerStart\npackage
//   JamesT=CastleTex\n"); if (added.ok()) result = t3dconv::ConvertMap(text, options);
struct Result;
class Renames {
 public:
  Renames();
  ~Renames();
  Renames(const Renames& other);
  Renames& operator=(const Renames& other);
  Renames(Renames&& other) noexcept;
  Renames& operator=(Renames&& other) noexcept;

  // Adds the renames in `text`, a renames file's content (UTF-8, or UTF-16
  // with its byte-order mark); `name` stands for the file in errors. All or
  // nothing: a text with a line at fault adds none of its renames. The
  // result is ok(), or says why: kUsage for a line at fault, kInvalidEncoding
  // for bytes that are not text, kOutOfMemory; `error` is then "NAME:LINE:
  // reason" and `errorLine` that line.
  Result Add(std::string_view name, std::string_view text);
  // Reads the renames file `path` and adds its renames as Add does. A file
  // that cannot be read gives kCannotRead, with the error "PATH: reason".
  Result AddFile(const std::string& path);

  bool empty() const;
  size_t size() const;

 private:
  friend struct t3d::RenamesAccess;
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

// Options of every conversion (FileOptions adds those of files), and the
// callbacks that follow it.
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
  // The console messages, as the t3dconv command prints them; none if unset.
  MessageSink messages = {};
  // Progress as numbers: called as each phase begins, at each whole
  // percent of the conversion and the links, and as each phase ends.
  ProgressSink progress = {};
  // A flag that another thread may set to end the conversion: it is looked
  // at whenever progress is reported (set or not) and while the output is
  // written, so the call returns soon after, with kCancelled and nothing
  // written. The flag must outlive the call; the library only reads it.
  const std::atomic<bool>* cancel = nullptr;
};

// How a conversion ended, in three: what SummaryText, SummaryJson and
// RunTotal tell.
enum class Outcome {
  kConverted,  // ok(): converted (and written, unless on a dry run)
  kSkipped,    // ConvertFile left the path alone (kSkippedNotAFile,
               // kSkippedConvertedMap); the skip message was sent
  kFailed,     // any other error: nothing was written for this map
};

// What became of a call: the same shape from every entry point. The fields
// that an entry point has nothing for stay empty (noted below).
struct Result {
  // kNone when the map was converted; otherwise what kept it from being.
  ErrorKind errorKind = ErrorKind::kNone;
  // Why, in words: "\"1-2\" is not a whole number", "cannot write
  // out/e1-Unreal.t3d: Permission denied", for a skipped map "No such file
  // or directory" or "already a converted map", "cancelled". Empty when
  // ok().
  std::string error;
  // The 1-based input line at fault, or 0 when no single line is (lines
  // counted in the decoded text, or as given to ConvertMapLines).
  size_t errorLine = 0;
  // kInvalidEncoding: an encoding the bytes seem to be in, to read them in
  // instead (kAuto when it is one of several); none when there is no
  // telling.
  std::optional<Encoding> suggestedEncoding;

  // ConvertMap and ConvertMapLines without an OutputSink: the converted map
  // in the encoding it was read in (a UTF-16 byte-order mark is written
  // again), every line followed by a line feed. Empty otherwise, and when
  // the conversion failed.
  std::string output;
  // ConvertFile: where the converted map goes (OutputPathFor). Empty for
  // the others.
  std::string outputPath;
  // What the map was read and written as (never kAuto), and the same in
  // words, e.g. "utf-16 little-endian with byte-order mark". Empty words
  // when the map was not read.
  Encoding encoding = Encoding::kUtf8;
  std::string encodingName;
  // What the conversion did, when the options' `summarize` asked for it.
  MapSummary summary;

  bool ok() const { return errorKind == ErrorKind::kNone; }
  Outcome outcome() const {
    if (ok()) return Outcome::kConverted;
    if (errorKind == ErrorKind::kSkippedNotAFile || errorKind == ErrorKind::kSkippedConvertedMap)
      return Outcome::kSkipped;
    return Outcome::kFailed;
  }
};

// Converts the T3D bytes of one map (lines ending in LF, CR, CR LF, U+2028
// or U+2029) read in `options.encoding`: UTF-8 unless set. The bytes are
// read where they are, not copied, and must not change until the call
// returns. The converted map goes to `output` when given, in pieces, and
// into the result's `output` otherwise: in the same encoding either way.
Result ConvertMap(std::string_view bytes, const MapOptions& options = {}, const OutputSink& output = {});

// The same for a map given as lines of UTF-8 without terminators (the
// encoding of the options is ignored: output in UTF-8). The lines are taken
// as they are: a line holding a terminator stays one line, an empty last
// line stays, and no lines at all give an empty map. `errorLine` counts
// these lines. (The lines are joined into one text first: a map held so is
// copied once.)
Result ConvertMapLines(const std::vector<std::string>& lines, const MapOptions& options = {},
                       const OutputSink& output = {});

// Where and what ConvertFile converts: the options of every conversion
// (encoding, summary, renames, callbacks), and those of files.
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
  // The output's directory is still checked, as writing would need it:
  // one that is missing or not a directory fails the map as the real run
  // does (kCannotWrite).
  bool dryRun = false;
};

// Converts the map at `path` and writes it to OutputPathFor(path, options).
// Sends "Info: Processing file PATH" first, then the conversion's messages.
// Without options, the output goes beside the input.
Result ConvertFile(const std::string& path, const FileOptions& options = {});

// Converts the map read from standard input up to its end and writes it to
// standard output. `name` stands for the map in "Info: Processing file
// NAME" and in progress reports. Of the options those of every conversion
// count, and `dryRun` (a dry run reads the input but writes nothing).
Result ConvertStandardStreams(const std::string& name, const FileOptions& options = {});

// "maps/e1.t3d" -> "maps/e1-Unreal.t3d": the file name's extension (not a
// dot in a directory name or at the start of the file name) is replaced.
// Placed by `options`: "maps/e1.t3d" with the output directory "out" gives
// "out/e1-Unreal.t3d"; on Windows "out\e1-Unreal.t3d", whether the
// directory is given as "out", "out\" or "out/".
std::string OutputPathFor(std::string_view inputPath, const FileOptions& options = {});

// The summary of the map `mapPath` in words, one line per element, as
// `t3dconv --summary` prints it after the map's closing message:
//   Summary: maps/e1.t3d -> maps/e1-Unreal.t3d
//     converted: 5 Lightning -> DynamicAmbientSound, 6 RainCyd -> RainEmitter
//     linked: 5 lights -> DistanceLightning, 5 sounds given re-check times
//     unchanged classes: 809 Brush, 39 Light, 4 PlayerStart
//     lines: 10692 read, 82 rewritten, 15 added
//     needs: 2 packages to port: JamesT (Texture: 40, Sound: 2), WoTSounds (Sound: 3)
//     uses from Unreal: UnrealI (Class: 12), UnrealShare (Class: 11)
//     surfaces: 812 polygons use 37 textures, 4 polygons have no texture
// (the last three are NeedsText(summary.needs), each only when there is
// something to say). A skipped or failed map gets one line:
// "Summary: maps/e1.t3d skipped: No such file or directory" (the reason is
// Result::error; the t3dconv command, whose message just before tells it,
// leaves it out), "Summary: maps/e1.t3d failed at line 12: \"1-2\" is not
// a whole number". `dryRun` notes that the output was not written. Control
// characters in paths and class names are written out visibly ("\x1b",
// "\r", "\u009b"), so the lines are safe to print.
std::vector<std::string> SummaryText(const std::string& mapPath, const Result& result, bool dryRun = false);

// The lines of the summary in words that tell what `needs` holds, each only
// when there is something to say (none for a map that needs nothing):
//   needs: 1 package to port: JamesT (Texture: 40, Sound: 2)
//   uses from Unreal: UnrealI (Class: 12), UnrealShare (Class: 1)
//   surfaces: 812 polygons use 37 textures, 1 polygon has no texture
// Packages come in the order of `packages`, their kinds in that of `kinds`,
// each as the map writes it and its count ("Class: 1", "StaticMesh: 2"); a
// list too long for one readable line takes a line for each item, indented
// under its head. Lines of SummaryText for a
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
// failed map has "reason" (Result::error: "No such file or directory",
// "already a converted map", "\"1-2\" is not a whole number", ...) instead;
// a failed one also has "error" (the same text) and "line" (the input line
// at fault, 0 when none).
std::string SummaryJson(const std::string& mapPath, const Result& result, bool dryRun = false);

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
  void Add(const Result& result);
  // The same, taking the first converted map's needs from `result` rather
  // than copying them (a map may name a million packages).
  void Add(Result&& result);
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
