// The public entry points, over the Converter.

#include <new>
#include <optional>

#include "converter/converter.h"
#include "converter/large_map.h"
#include "converter/renames.h"
#include "library/file_conversion.h"
#include "library/file_converter.h"
#include "library/file_system.h"
#include "library/map_files.h"
#include "t3dconv/t3dconv.h"

namespace t3dconv {

// The renames, indexed for the conversion.
struct Renames::Table : t3d::RenameTable {};

namespace {

// No renames. An object of this file alone: a static local of an inline
// function would be a unique global symbol, which keeps the shared library
// from ever being unloaded.
const t3d::RenameTable kNoRenames;

}  // namespace

struct RenamesAccess {
  static const t3d::RenameTable& Table(const Renames& renames);
};

const t3d::RenameTable& RenamesAccess::Table(const Renames& renames) {
  return renames.table_ ? *renames.table_ : kNoRenames;
}

namespace {

// Runs `steps`; a failure, a map that does not fit in memory included, is
// recorded in `result` rather than thrown: the library never ends the
// calling program. False on failure.
template <typename Result, typename Steps>
bool Guarded(Result& result, Steps steps) {
  try {
    steps();
    return true;
  } catch (const t3d::ConversionError& error) {
    result.error = error.what();
    result.errorLine = error.line();
  } catch (const std::bad_alloc&) {
    result.error = "out of memory";
  }
  return false;
}

// The converter's tuning `base` for what the caller allows.
t3d::Tuning TuningFor(const MapOptions& options, t3d::Tuning base = {}) {
  base.threads = base.threads && options.useThreads;
  return base;
}

// The steps of every conversion once the map is loaded: the pass, the
// user's renames, and the summary, taken once every step has run.
template <typename Result>
void ConvertLoaded(t3d::Converter& converter, const MapOptions& options, Result& result) {
  converter.parseT3D();
  converter.ApplyRenames(RenamesAccess::Table(options.renames));
  if (options.summarize) result.summary = converter.Summarize();
}

// Converts the map that `load` puts into the converter, into lines.
template <typename Load>
MapResult Convert(Load load, const MapOptions& options, const MessageSink& messages) {
  MapResult result;
  t3d::Converter converter(messages, TuningFor(options));
  converter.SetEncoding(options.encoding);
  Guarded(result, [&] {
    load(converter);
    ConvertLoaded(converter, options, result);
    result.lines.reserve(converter.lines.size());
    converter.lines.ForEach([&](std::string_view line) { result.lines.emplace_back(line); });
  });
  if (!result.ok()) result.lines.clear();
  return result;
}

constexpr std::string_view kDryRunDone =
    "Info: Dry run, output file not written, proceeding to the next file, if any.";

// Reads a map with `read` (false: the input was skipped, and said so),
// converts it, and finishes with `write`; `start_writing` is called before
// the conversion when the map is to be written. A failure is recorded in
// `result`: the library never ends the calling program.
template <typename Read, typename StartWriting, typename Write>
void ConvertWith(t3d::FileSystem& files, const FileOptions& options, const t3d::Tuning& tuning,
                 const MessageSink& messages, Read read, StartWriting start_writing, Write write,
                 FileResult& result) {
  // Without threads of ours, the library's own (the read in halves, the
  // early writer, the sync of a large output) are refused as well.
  std::optional<t3d::NoThreadsBeside> no_threads;
  if (!options.useThreads) no_threads.emplace();
  Guarded(result, [&] {
    t3d::FileConverter converter(files, messages, TuningFor(options, tuning));
    converter.SetEncoding(options.encoding);
    if (!read(converter)) {
      result.outcome = FileOutcome::kSkipped;
      result.error = converter.skip_reason();
      return;
    }
    if (!options.dryRun) start_writing(converter);
    ConvertLoaded(converter, options, result);
    if (options.dryRun) {
      if (messages) messages(kDryRunDone);
    } else {
      write(converter);
    }
    result.outcome = FileOutcome::kConverted;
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
std::string Renames::Add(std::string_view name, std::string_view text) {
  try {
    if (!table_) table_ = std::make_unique<Table>();
    return table_->Add(name, text);
  } catch (const std::bad_alloc&) {
    return std::string(name) + ": out of memory";
  }
}

std::string Renames::AddFile(const std::string& path) {
  try {
    t3d::FileContent content = t3d::SystemFileSystem().ReadFile(path);
    if (content.status != t3d::FileContent::Status::kRead) return path + ": " + content.reason;
    return Add(path, content.text);
  } catch (const std::bad_alloc&) {
    return path + ": out of memory";
  }
}

bool Renames::empty() const { return !table_ || table_->empty(); }
size_t Renames::size() const { return table_ ? table_->size() : 0; }

std::string MapResult::Text() const {
  std::string text;
  for (const std::string& line : lines) text.append(line).push_back('\n');
  return text;
}

MapResult ConvertMap(std::string_view text, const MessageSink& messages) {
  return ConvertMap(text, MapOptions{}, messages);
}

MapResult ConvertMap(std::string_view text, const MapOptions& options, const MessageSink& messages) {
  return Convert([&](t3d::Converter& converter) { converter.LoadBytes(std::string(text)); }, options,
                 messages);
}

MapResult ConvertMapLines(const std::vector<std::string>& lines, const MessageSink& messages) {
  return ConvertMapLines(lines, MapOptions{}, messages);
}

MapResult ConvertMapLines(const std::vector<std::string>& lines, const MapOptions& options,
                          const MessageSink& messages) {
  return Convert([&](t3d::Converter& converter) { converter.LoadLines(lines); }, options, messages);
}

FileResult ConvertFile(const std::string& path, const FileOptions& options, const MessageSink& messages) {
  return t3d::ConvertFile(t3d::SystemFileSystem(), path, options, messages);
}

FileResult ConvertFile(const std::string& path, const MessageSink& messages) {
  return ConvertFile(path, FileOptions{}, messages);
}

FileResult ConvertStandardStreams(const std::string& name, const MessageSink& messages) {
  return ConvertStandardStreams(name, FileOptions{}, messages);
}

FileResult ConvertStandardStreams(const std::string& name, const FileOptions& options,
                                  const MessageSink& messages) {
  return t3d::ConvertStandardStreams(t3d::SystemFileSystem(), name, options, messages);
}

std::optional<Encoding> ParseEncoding(std::string_view name) { return t3d::ParseEncoding(name); }

EncodedMapResult ConvertEncodedMap(std::string_view bytes, const MapOptions& options,
                                   const MessageSink& messages) {
  EncodedMapResult result;
  t3d::Converter converter(messages, TuningFor(options));
  converter.SetEncoding(options.encoding);
  Guarded(result, [&] {
    converter.LoadBytes(std::string(bytes));
    ConvertLoaded(converter, options, result);
    result.bytes = converter.OutputBytes();
  });
  if (!result.ok()) result.bytes.clear();
  result.encoding = t3d::ToEncoding(converter.form().encoding);
  result.encodingName = t3d::DescribeForm(converter.form());
  return result;
}

std::string OutputPathFor(std::string_view inputPath) { return t3d::OutputPathFor(inputPath); }

std::string OutputPathFor(std::string_view inputPath, const FileOptions& options) {
  if (options.outputDirectory.empty()) return t3d::OutputPathFor(inputPath);
  return t3d::OutputPathIn(options.outputDirectory, inputPath);
}

}  // namespace t3dconv

namespace t3d {

t3dconv::FileResult ConvertFile(FileSystem& files, const std::string& path,
                                const t3dconv::FileOptions& options, const t3dconv::MessageSink& messages,
                                const Tuning& tuning) {
  t3dconv::FileResult result;
  result.outputPath = t3dconv::OutputPathFor(path, options);
  if (messages) messages("Info: Processing file " + path);
  // The converter's own output: checked once the path is known to be a
  // file, so that a missing one gets the usual skip line.
  if (!options.force && IsConvertedMapName(path) && files.IsRegularFile(path)) {
    if (messages) {
      messages("Error: processFile: Input file " + path + " is already a converted map! Skipping.");
    }
    result.outcome = t3dconv::FileOutcome::kSkipped;
    result.error = "already a converted map";
    return result;
  }
  t3dconv::ConvertWith(
      files, options, tuning, messages, [&](FileConverter& converter) { return converter.processFile(path); },
      [&](FileConverter& converter) {
        // The user's renames may change any line after the pass, which
        // would undo the early writing.
        if (t3dconv::RenamesAccess::Table(options.renames).empty())
          converter.StartWritingEarly(result.outputPath);
      },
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

t3dconv::FileResult ConvertStandardStreams(FileSystem& files, const std::string& name,
                                           const t3dconv::FileOptions& options,
                                           const t3dconv::MessageSink& messages) {
  t3dconv::FileResult result;
  if (messages) messages("Info: Processing file " + name);
  t3dconv::ConvertWith(
      files, options, Tuning(), messages,
      [](FileConverter& converter) {
        converter.ReadStandardInput();
        return true;
      },
      [](FileConverter&) {}, [](FileConverter& converter) { converter.WriteStandardOutput(); }, result);
  return result;
}

}  // namespace t3d
