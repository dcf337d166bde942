// The public entry points, over the Converter.

#include <new>

#include "converter/converter.h"
#include "converter/renames.h"
#include "driver/map_files.h"
#include "t3dconv/t3dconv.h"

namespace t3dconv {

struct RenamesAccess {
  static const t3d::RenameTable& Table(const Renames& renames) {
    // Shared by every Renames that has no table, and static so that the reference handed out stays
    // valid.
    static const t3d::RenameTable kNone;
    return renames.table_ ? *renames.table_ : kNone;
  }
};

namespace {

// The user's renames, the last step of every conversion.
void ApplyRenames(t3d::Converter& converter, const Renames& renames) {
  converter.ApplyRenames(RenamesAccess::Table(renames));
}

// Converts the map that `load` puts into the converter.
template <typename Load>
MapResult Convert(Load load, const Renames& renames, const MessageSink& messages) {
  // Only a ConversionError becomes part of the result, with `lines` left empty; other exceptions,
  // std::bad_alloc among them, pass on to the caller.
  MapResult result;
  t3d::Converter converter(messages);
  try {
    load(converter);
    converter.parseT3D();
    ApplyRenames(converter, renames);
  } catch (const t3d::ConversionError& error) {
    result.error = error.what();
    result.errorLine = error.line();
    return result;
  }
  result.lines.reserve(converter.lines.size());
  // Each line is copied into a string of its own, since the converter that supplies the views is
  // destroyed on return.
  converter.lines.ForEach([&](std::string_view line) { result.lines.emplace_back(line); });
  return result;
}

const Renames kNoRenames;

}  // namespace

// The table is made when the first renames are added; until then, and
// after a move, there is none, which stands for an empty one.
Renames::Renames() = default;
Renames::~Renames() = default;
// Copies the table itself, so renames added to one object later don't show up in the other.
Renames::Renames(const Renames& other)
    : table_(other.table_ ? std::make_unique<t3d::RenameTable>(*other.table_) : nullptr) {}
Renames& Renames::operator=(const Renames& other) {
  // The new table is complete before the old one is let go, so a copy that throws leaves this
  // object as it was.
  if (this != &other) table_ = other.table_ ? std::make_unique<t3d::RenameTable>(*other.table_) : nullptr;
  return *this;
}
Renames::Renames(Renames&& other) noexcept = default;
Renames& Renames::operator=(Renames&& other) noexcept = default;

std::string Renames::Add(std::string_view name, std::string_view text) {
  if (!table_) table_ = std::make_unique<t3d::RenameTable>();
  return table_->Add(name, text);
}

// The path doubles as the name given to Add. When the file can't be read, nothing is added and the
// reason comes back with the path in front.
std::string Renames::AddFile(const std::string& path) {
  std::string text;
  std::string failure = t3d::ReadTextFile(path, text);
  if (!failure.empty()) return path + ": " + failure;
  return Add(path, text);
}

// Both forms of emptiness count: no table yet, and a table made by an Add that left no entries in
// it.
bool Renames::empty() const { return !table_ || table_->empty(); }
size_t Renames::size() const { return table_ ? table_->size() : 0; }

// Every line gets a line feed, the last one too: {"a", "b"} gives "a\nb\n", and no lines give an
// empty text.
std::string MapResult::Text() const {
  std::string text;
  for (const std::string& line : lines) text.append(line).push_back('\n');
  return text;
}

MapResult ConvertMap(std::string_view text, const MessageSink& messages) {
  return ConvertMap(text, kNoRenames, messages);
}

MapResult ConvertMap(std::string_view text, const Renames& renames, const MessageSink& messages) {
  // The converter gets a string of its own, so the result doesn't depend on the caller's text.
  // Capturing by reference works because Convert calls the loader before it returns.
  return Convert([&](t3d::Converter& converter) { converter.LoadText(std::string(text)); }, renames,
                 messages);
}

MapResult ConvertMapLines(const std::vector<std::string>& lines, const MessageSink& messages) {
  return ConvertMapLines(lines, kNoRenames, messages);
}

MapResult ConvertMapLines(const std::vector<std::string>& lines, const Renames& renames,
                          const MessageSink& messages) {
  return Convert([&](t3d::Converter& converter) { converter.LoadLines(lines); }, renames, messages);
}

FileResult ConvertFile(const std::string& path, const FileOptions& options, const MessageSink& messages) {
  FileResult result;
  // Set before anything can be skipped or fail, so the caller learns the intended path in those
  // cases too.
  result.outputPath = OutputPathFor(path, options);
  if (messages) messages("Info: Processing file " + path);
  // The converter's own output: checked once the path is known to be a
  // file, so that a missing one gets the usual skip line.
  if (!options.force && t3d::IsConvertedMapName(path) && t3d::IsRegularFile(path)) {
    if (messages) {
      messages("Error: processFile: Input file " + path + " is already a converted map! Skipping.");
    }
    result.outcome = FileOutcome::kSkipped;
    return result;
  }
  try {
    t3d::Converter converter(messages);
    // False here or from parseT3D means the map is skipped, with `error` left unset; failures that
    // carry a message arrive as exceptions instead.
    if (!converter.processFile(path)) {
      result.outcome = FileOutcome::kSkipped;
      return result;
    }
    if (!converter.parseT3D()) {
      result.outcome = FileOutcome::kSkipped;
      return result;
    }
    ApplyRenames(converter, options.renames);
    // Tests the same condition as OutputPathFor below. Change both together, or the path reported
    // may no longer be the one written.
    if (options.outputDirectory.empty()) {
      converter.outputFile(path);
    } else {
      converter.WriteOutput(result.outputPath);
    }
    result.outcome = FileOutcome::kConverted;
  } catch (const t3d::ConversionError& error) {
    result.error = error.what();
    result.errorLine = error.line();
  } catch (const std::bad_alloc&) {
    // Running out of memory belongs to no line of the map, so `errorLine` keeps its default.
    result.error = "out of memory";
  }
  return result;
}

FileResult ConvertFile(const std::string& path, const MessageSink& messages) {
  return ConvertFile(path, FileOptions{}, messages);
}

FileResult ConvertStream(int input, int output, const std::string& name, const MessageSink& messages) {
  return ConvertStream(input, output, name, kNoRenames, messages);
}

// `name` is used only in the message, and `outputPath` stays unset, as the output is a descriptor.
// Neither descriptor is closed here; that is left to the caller.
FileResult ConvertStream(int input, int output, const std::string& name, const Renames& renames,
                         const MessageSink& messages) {
  FileResult result;
  if (messages) messages("Info: Processing file " + name);
  try {
    t3d::Converter converter(messages);
    converter.ReadInput(input);
    if (!converter.parseT3D()) {
      result.outcome = FileOutcome::kSkipped;
      return result;
    }
    ApplyRenames(converter, renames);
    // Comes after parsing and renaming, so a map that is skipped or fails in those steps never
    // reaches this write.
    converter.WriteOutput(output);
    result.outcome = FileOutcome::kConverted;
  } catch (const t3d::ConversionError& error) {
    result.error = error.what();
    result.errorLine = error.line();
  } catch (const std::bad_alloc&) {
    result.error = "out of memory";
  }
  return result;
}

std::string OutputPathFor(std::string_view inputPath) { return t3d::OutputPathFor(inputPath); }

std::string OutputPathFor(std::string_view inputPath, const FileOptions& options) {
  if (options.outputDirectory.empty()) return t3d::OutputPathFor(inputPath);
  return t3d::OutputPathIn(options.outputDirectory, inputPath);
}

}  // namespace t3dconv
