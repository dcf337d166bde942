#include "library/map_files.h"

#include <functional>

#include "converter/converter.h"
#include "library/file_system.h"
#include "library/line_writer.h"

namespace t3d {

namespace {

// The position after the last folder separator in `path`: where its file
// name starts.
size_t FileNameStart(std::string_view path) {
  size_t k = path.size();
  while (k > 0 && !IsPathSeparator(path[k - 1])) --k;
  return k;
}

}  // namespace

std::string OutputPathFor(std::string_view input_path) {
  size_t name_start = FileNameStart(input_path);
  size_t stem_start = input_path.find_first_not_of('.', name_start);
  size_t dot = input_path.rfind('.');
  std::string_view stem = input_path;
  if (stem_start != std::string_view::npos && dot != std::string_view::npos && dot > stem_start) {
    stem = input_path.substr(0, dot);
  }
  return std::string(stem) + "-Unreal.t3d";
}

bool IsConvertedMapName(std::string_view path) {
  return path.substr(FileNameStart(path)).ends_with("-Unreal.t3d");
}

std::string OutputPathIn(std::string_view directory, std::string_view input_path) {
  std::string beside = OutputPathFor(input_path);
  std::string path(directory);
  if (path.empty() || !IsPathSeparator(path.back())) path.push_back('/');
  return path + beside.substr(FileNameStart(beside));
}

namespace {

// Writes to `path`, atomically, what `write` hands to the sink it is given.
std::string WriteAtomically(const std::string& path, const std::function<bool(const PieceSink&)>& write) {
  std::string reason;
  std::unique_ptr<AtomicFile> file = CreateAtomicFile(path, reason);
  if (!file) return reason;
  // A failed write or commit removes the temporary file (the object's end
  // does too), so nothing partial stays.
  if (!write([&](std::span<const std::string_view> pieces) { return file->Write(pieces); }) ||
      !file->Commit()) {
    return file->reason();
  }
  return {};
}

}  // namespace

std::string WriteLinesAtomically(const std::string& path, const LineBuffer& lines) {
  return WriteAtomically(path, [&](const PieceSink& sink) { return WriteLines(lines, sink); });
}

bool Converter::processFile(const std::string& path) {
  FileContent content = ReadWholeFile(path);
  switch (content.status) {
    case FileContent::Status::kNotRegular:
      Say("Error: processFile: Input file " + path + " does not exist or is not a valid file! Skipping.");
      return false;
    case FileContent::Status::kFailed:
      throw ConversionError(0, "cannot read the map: " + content.reason);
    case FileContent::Status::kRead:
      break;
  }
  // The text read here is the only copy of the map the conversion sees:
  // nothing reads the file again, so changes to it meanwhile cannot reach
  // the output.
  LoadBytes(std::move(content.text));
  return true;
}

void Converter::outputFile(const std::string& path) { WriteOutput(OutputPathFor(path)); }

void Converter::WriteOutput(const std::string& output_path) {
  std::string failure =
      WriteAtomically(output_path, [&](const PieceSink& sink) { return WriteConvertedMap(*this, sink); });
  if (!failure.empty()) {
    throw ConversionError(0, "cannot write " + output_path + ": " + failure);
  }
  Say("Info: Output file written, proceeding to the next file, if any.");
}

}  // namespace t3d
