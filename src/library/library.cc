// The public entry points, over the Converter.

#include <new>
#include <optional>

#include "converter/converter.h"
#include "converter/large_map.h"
#include "converter/renames.h"
#include "library/call_progress.h"
#include "library/file_conversion.h"
#include "library/file_converter.h"
#include "library/file_system.h"
#include "library/line_writer.h"
#include "library/map_files.h"
#include "t3dconv/t3dconv.h"

namespace t3dconv {

// The renames, indexed for the conversion.
struct Renames::Table : t3d::RenameTable {};

}  // namespace t3dconv

namespace t3d {

// The library's way to the table of a Renames. It stands outside namespace
// t3dconv, which the shared library exports, so that it stays inside.
struct RenamesAccess {
  static const RenameTable& Table(const t3dconv::Renames& renames);
  static RenameTable& Edit(t3dconv::Renames& renames);
};

namespace {

// No renames. An object of this file alone: a static local of an inline
// function would be a unique global symbol, which keeps the shared library
// from ever being unloaded.
const RenameTable kNoRenames;

}  // namespace

const RenameTable& RenamesAccess::Table(const t3dconv::Renames& renames) {
  return renames.table_ ? *renames.table_ : kNoRenames;
}

RenameTable& RenamesAccess::Edit(t3dconv::Renames& renames) {
  if (!renames.table_) renames.table_ = std::make_unique<t3dconv::Renames::Table>();
  return *renames.table_;
}

}  // namespace t3d

namespace t3dconv {

namespace {

using t3d::ConversionError;

void Fail(Result& result, ErrorKind kind, std::string error, size_t line = 0,
          std::optional<Encoding> suggested = std::nullopt) {
  result.errorKind = kind;
  result.error = std::move(error);
  result.errorLine = line;
  result.suggestedEncoding = suggested;
}

// Runs `steps`; a failure, a map that does not fit in memory included, is
// recorded in `result` rather than thrown: the library never ends the
// calling program. (What a callback throws is the caller's own, and goes
// back to it.) False on failure.
template <typename Steps>
bool Guarded(Result& result, Steps steps) {
  try {
    steps();
    return true;
  } catch (const ConversionError& error) {
    Fail(result, error.kind(), error.what(), error.line(), error.suggested_encoding());
  } catch (const std::bad_alloc&) {
    Fail(result, ErrorKind::kOutOfMemory, "out of memory");
  }
  return false;
}

// The converter's tuning `base` for what the caller allows.
t3d::Tuning TuningFor(const MapOptions& options, t3d::Tuning base = {}) {
  base.threads = base.threads && options.useThreads;
  return base;
}

// Loads the map with `load`, as the reading phase.
template <typename Load>
void LoadWith(t3d::Converter& converter, t3d::ProgressHook& progress, Result& result, Load load) {
  progress.Report(Phase::kReading, 0);
  load(converter);
  result.encoding = t3d::ToEncoding(converter.form().encoding);
  result.encodingName = t3d::DescribeForm(converter.form());
  progress.Report(Phase::kReading, 100);
}

// The steps of every conversion once the map is loaded: the pass, the
// user's renames, and the summary, taken once every step has run.
void ConvertLoaded(t3d::Converter& converter, const MapOptions& options, Result& result) {
  converter.parseT3D();
  converter.ApplyRenames(t3d::RenamesAccess::Table(options.renames));
  if (converter.progress_hook()) converter.progress_hook()->Check();
  if (options.summarize) result.summary = converter.Summarize();
}

// The converted map, every line followed by a line feed, into `text`.
void Collect(const t3d::Converter& converter, std::string& text) {
  if (converter.form().encoding == t3d::FormEncoding::kUtf8) {
    size_t total = 0;
    converter.lines.ForEach([&](std::string_view line) { total += line.size() + 1; });
    text.reserve(total);
  }
  t3d::WriteConvertedMap(converter, [&](std::span<const std::string_view> pieces) {
    for (std::string_view piece : pieces) text.append(piece);
    return true;
  });
}

// Hands the converted map to `output`, piece by piece, or into `text`
// without one, as the writing phase.
void Deliver(const t3d::Converter& converter, t3d::ProgressHook& progress, const OutputSink& output,
             std::string& text) {
  progress.Report(Phase::kWriting, 0);
  if (!output) {
    Collect(converter, text);
  } else if (!t3d::WriteConvertedMap(converter, [&](std::span<const std::string_view> pieces) {
               progress.Check();
               for (std::string_view piece : pieces) {
                 if (!piece.empty() && !output(piece)) return false;
               }
               return true;
             })) {
    throw ConversionError(ErrorKind::kCannotWrite, 0, "the output sink refused the converted map");
  }
  progress.Report(Phase::kWriting, 100);
}

// Converts the map that `load` puts into the converter, in memory.
template <typename Load>
Result ConvertInMemory(Load load, const MapOptions& options, const OutputSink& output) {
  Result result;
  t3d::CallProgress progress(options, {});
  t3d::Converter converter(options.messages, TuningFor(options));
  converter.SetEncoding(options.encoding);
  converter.SetProgressHook(&progress);
  Guarded(result, [&] {
    LoadWith(converter, progress, result, load);
    ConvertLoaded(converter, options, result);
    Deliver(converter, progress, output, result.output);
  });
  if (!result.ok()) result.output.clear();
  return result;
}

constexpr std::string_view kDryRunDone =
    "Info: Dry run, output file not written, proceeding to the next file, if any.";

// Reads a map with `read` (false: the input was skipped, and said so),
// converts it, and finishes with `write`; `start_writing` is called before
// the conversion when the map is to be written, `check_dry_run` in its
// place on a dry run; `tuning` is the converter's (ConvertFile's own
// callers may lower its sizes). A failure is recorded in `result`: the
// library never ends the calling program.
template <typename Read, typename StartWriting, typename CheckDryRun, typename Write>
void ConvertWith(t3d::FileSystem& files, const FileOptions& options, const t3d::Tuning& tuning,
                 std::string_view map, Read read, StartWriting start_writing, CheckDryRun check_dry_run,
                 Write write, Result& result) {
  // Without threads of ours, the library's own (the read in halves, the
  // early writer, the sync of a large output) are refused as well.
  std::optional<t3d::NoThreadsBeside> no_threads;
  if (!options.useThreads) no_threads.emplace();
  t3d::CallProgress progress(options, map);
  Guarded(result, [&] {
    t3d::FileConverter converter(files, options.messages, TuningFor(options, tuning));
    converter.SetEncoding(options.encoding);
    converter.SetProgressHook(&progress);
    bool read_it = false;
    LoadWith(converter, progress, result, [&](t3d::Converter&) { read_it = read(converter); });
    if (!read_it) {
      Fail(result, ErrorKind::kSkippedNotAFile, converter.skip_reason());
      result.encodingName.clear();
      return;
    }
    options.dryRun ? check_dry_run(converter) : start_writing(converter);
    ConvertLoaded(converter, options, result);
    if (options.dryRun) {
      if (options.messages) options.messages(kDryRunDone);
    } else {
      write(converter);
    }
  });
}

}  // namespace

// The table is made when the first renames are added; until then, and
// after a move, there is none, which stands for an empty one.
Renames::Renames() = default;
Renames::~Renames() = default;
Renames::Renames(const Renames& other)
    : table_(other.table_ ? std::make_unique<Table>(*other.table_) : nullptr) {}
Renames& Renames::operator=(const Renames& other) {
  if (this != &other) table_ = other.table_ ? std::make_unique<Table>(*other.table_) : nullptr;
  return *this;
}
Renames::Renames(Renames&& other) noexcept = default;
Renames& Renames::operator=(Renames&& other) noexcept = default;

// A renames file too large for memory is an error like any other, not the
// end of the calling program.
Result Renames::Add(std::string_view name, std::string_view text) {
  Result result;
  try {
    if (std::optional<t3d::RenamesError> error = t3d::RenamesAccess::Edit(*this).Read(name, text)) {
      Fail(result, error->bad_encoding ? ErrorKind::kInvalidEncoding : ErrorKind::kUsage,
           std::move(error->message), error->line);
    }
  } catch (const std::bad_alloc&) {
    Fail(result, ErrorKind::kOutOfMemory, std::string(name) + ": out of memory");
  }
  return result;
}

Result Renames::AddFile(const std::string& path) {
  try {
    t3d::FileContent content = t3d::SystemFileSystem().ReadFile(path);
    if (content.status != t3d::FileContent::Status::kRead) {
      Result result;
      Fail(result, ErrorKind::kCannotRead, path + ": " + content.reason);
      return result;
    }
    return Add(path, content.text);
  } catch (const std::bad_alloc&) {
    Result result;
    Fail(result, ErrorKind::kOutOfMemory, path + ": out of memory");
    return result;
  }
}

bool Renames::empty() const { return !table_ || table_->empty(); }
size_t Renames::size() const { return table_ ? table_->size() : 0; }

Result ConvertMap(std::string_view bytes, const MapOptions& options, const OutputSink& output) {
  return ConvertInMemory(
      [&](t3d::Converter& converter) { converter.LoadBytes(t3d::TextBuffer::Borrow(bytes)); }, options,
      output);
}

Result ConvertMapLines(const std::vector<std::string>& lines, const MapOptions& options,
                       const OutputSink& output) {
  MapOptions as_lines = options;
  as_lines.encoding = Encoding::kUtf8;  // lines are text: nothing to decode or encode
  return ConvertInMemory([&](t3d::Converter& converter) { converter.LoadLines(lines); }, as_lines, output);
}

Result ConvertFile(const std::string& path, const FileOptions& options) {
  return t3d::ConvertFile(t3d::SystemFileSystem(), path, options);
}

Result ConvertStandardStreams(const std::string& name, const FileOptions& options) {
  return t3d::ConvertStandardStreams(t3d::SystemFileSystem(), name, options);
}

std::optional<Encoding> ParseEncoding(std::string_view name) { return t3d::ParseEncoding(name); }

std::string OutputPathFor(std::string_view inputPath, const FileOptions& options) {
  if (options.outputDirectory.empty()) return t3d::OutputPathFor(inputPath);
  return t3d::OutputPathIn(options.outputDirectory, inputPath);
}

}  // namespace t3dconv

namespace t3d {

t3dconv::Result ConvertFile(FileSystem& files, const std::string& path, const t3dconv::FileOptions& options,
                            const Tuning& tuning) {
  t3dconv::Result result;
  result.outputPath = t3dconv::OutputPathFor(path, options);
  const t3dconv::MessageSink& messages = options.messages;
  if (messages) messages("Info: Processing file " + path);
  // The converter's own output: checked once the path is known to be a
  // file, so that a missing one gets the usual skip line.
  if (!options.force && IsConvertedMapName(path) && files.IsRegularFile(path)) {
    if (messages) {
      messages("Error: processFile: Input file " + path + " is already a converted map! Skipping.");
    }
    t3dconv::Fail(result, t3dconv::ErrorKind::kSkippedConvertedMap, "already a converted map");
    return result;
  }
  t3dconv::ConvertWith(
      files, options, tuning, path, [&](FileConverter& converter) { return converter.processFile(path); },
      [&](FileConverter& converter) {
        // The user's renames may change any line after the pass, which
        // would undo the early writing.
        if (RenamesAccess::Table(options.renames).empty()) converter.StartWritingEarly(result.outputPath);
      },
      [&](FileConverter& converter) { converter.CheckOutputDirectory(result.outputPath); },
      [&](FileConverter& converter) {
        if (options.outputDirectory.empty()) {
          converter.outputFile(path);
        } else {
          converter.WriteOutput(result.outputPath);
        }
      },
      result);
  return result;
}

t3dconv::Result ConvertStandardStreams(FileSystem& files, const std::string& name,
                                       const t3dconv::FileOptions& options) {
  t3dconv::Result result;
  if (options.messages) options.messages("Info: Processing file " + name);
  t3dconv::ConvertWith(
      files, options, Tuning(), name,
      [](FileConverter& converter) {
        converter.ReadStandardInput();
        return true;
      },
      [](FileConverter&) {}, [](FileConverter&) {},
      [](FileConverter& converter) { converter.WriteStandardOutput(); }, result);
  return result;
}

}  // namespace t3d
