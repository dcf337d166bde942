#include "library/file_converter.h"

#include "library/atomic_output.h"
#include "library/line_writer.h"
#include "library/map_files.h"

namespace t3d {

namespace {

constexpr std::string_view kWritten = "Info: Output file written, proceeding to the next file, if any.";

}  // namespace

FileConverter::FileConverter(FileSystem& files, MessageSink messages, Tuning tuning)
    : Converter(std::move(messages), tuning), files_(files) {}

bool FileConverter::processFile(const std::string& path) {
  FileContent content = files_.ReadFile(path);
  switch (content.status) {
    case FileContent::Status::kNotRegular:
      skip_reason_ = content.reason;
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

void FileConverter::outputFile(const std::string& path) { WriteOutput(OutputPathFor(path)); }

void FileConverter::StartWritingEarly(const std::string& output_path) {
  if (!CanHandOnLines()) return;
  early_output_ = EarlyOutput::Start(files_, output_path);
  if (early_output_) HandFinishedLinesTo(*early_output_);
}

void FileConverter::WriteOutput(const std::string& output_path) {
  StopHandingOnLines();
  if (early_output_ && !early_output_->stopped() && early_output_->path() == output_path) {
    const std::string failure = early_output_->Finish(lines);
    early_output_.reset();
    if (!failure.empty()) throw ConversionError(0, "cannot write " + output_path + ": " + failure);
    Say(kWritten);
    return;
  }
  early_output_.reset();
  std::string failure = WriteAtomically(
      files_, output_path, [&](const PieceSink& sink) { return WriteConvertedMap(*this, sink); });
  if (!failure.empty()) {
    throw ConversionError(0, "cannot write " + output_path + ": " + failure);
  }
  Say(kWritten);
}

void FileConverter::ReadStandardInput() {
  FileContent content = files_.ReadStandardInput();
  if (content.status != FileContent::Status::kRead) {
    throw ConversionError(0, "cannot read the map: " + content.reason);
  }
  LoadBytes(std::move(content.text));
}

void FileConverter::WriteStandardOutput() {
  std::string reason;
  if (!WriteConvertedMap(*this, [&](std::span<const std::string_view> pieces) {
        return files_.WriteStandardOutput(pieces, reason);
      })) {
    throw ConversionError(0, "cannot write the converted map: " + reason);
  }
  Say(kWritten);
}

}  // namespace t3d
