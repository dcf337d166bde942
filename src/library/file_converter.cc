/*
 * Joins the in-memory converter to the file system: input is read whole and handed to LoadBytes,
 * and the converted lines leave by one of three ways. WriteOutput finishes the early output if one
 * was started for the same path and not stopped, and otherwise writes the whole map through
 * WriteAtomically; WriteStandardOutput sends it straight to the stream. Failures leave as
 * ConversionError, and progress calls may throw too, which is how a cancel ends the writing.
 */
#include "library/file_converter.h"

#include "converter/progress.h"
#include "library/atomic_output.h"
#include "library/line_writer.h"
#include "library/map_files.h"

namespace t3d {

namespace {

constexpr std::string_view kWritten = "Info: Output file written, proceeding to the next file, if any.";

[[noreturn]] void CannotRead(const std::string& reason) {
  throw ConversionError(t3dconv::ErrorKind::kCannotRead, 0, "cannot read the map: " + reason);
}

[[noreturn]] void CannotWrite(const std::string& what, const std::string& reason) {
  throw ConversionError(t3dconv::ErrorKind::kCannotWrite, 0, "cannot write " + what + ": " + reason);
}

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
      // Needs no break: CannotRead always throws.
      CannotRead(content.reason);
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
  // Start may return null; early_output_ then stays empty and WriteOutput takes the ordinary way.
  early_output_ = EarlyOutput::Start(files_, output_path);
  if (early_output_) HandFinishedLinesTo(*early_output_);
}

void FileConverter::CheckOutputDirectory(const std::string& output_path) {
  const size_t name_start = FileNameStart(output_path);
  // The separator stays on the directory: for "out/a.map" with the name at 4 this gives "out/",
  // while a bare name gives ".".
  const std::string directory = name_start == 0 ? "." : output_path.substr(0, name_start);
  if (std::string reason = files_.CheckDirectory(directory); !reason.empty())
    CannotWrite(output_path, reason);
}

void FileConverter::WriteOutput(const std::string& output_path) {
  StopHandingOnLines();
  ReportWriting(0);
  if (early_output_ && !early_output_->stopped() && early_output_->path() == output_path) {
    // The last report runs inside Finish, before the file replaces the output, so a cancel thrown
    // there leaves the old output in place.
    const std::string failure = early_output_->Finish(lines, [&] { ReportWriting(100); });
    // `failure` is a copy, so it outlives this reset, which on failure drops the temporary file
    // before the throw.
    early_output_.reset();
    if (!failure.empty()) CannotWrite(output_path, failure);
    Say(kWritten);
    return;
  }
  // An early output that was stopped, or was meant for another path, goes with its temporary file
  // before the map is written afresh from the first line.
  early_output_.reset();
  std::string failure = WriteAtomically(files_, output_path, [&](const PieceSink& sink) {
    // The output replaces the old one only after the last report, so that
    // a cancel leaves none behind.
    const bool written = WriteConvertedMap(*this, CheckingCancel(sink));
    if (written) ReportWriting(100);
    return written;
  });
  if (!failure.empty()) CannotWrite(output_path, failure);
  Say(kWritten);
}

void FileConverter::ReadStandardInput() {
  FileContent content = files_.ReadStandardInput();
  if (content.status != FileContent::Status::kRead) CannotRead(content.reason);
  LoadBytes(std::move(content.text));
}

void FileConverter::WriteStandardOutput() {
  std::string reason;
  ReportWriting(0);
  if (!WriteConvertedMap(*this, CheckingCancel([&](std::span<const std::string_view> pieces) {
        return files_.WriteStandardOutput(pieces, reason);
      }))) {
    CannotWrite("the converted map", reason);
  }
  // Unlike a file, the stream cannot be held back: a cancel thrown by this report comes after the
  // whole map has been written.
  ReportWriting(100);
  Say(kWritten);
}

void FileConverter::ReportWriting(int percent) {
  if (progress_hook()) progress_hook()->Report(t3dconv::Phase::kWriting, percent);
}

// The hook is looked up once and captured by value, since the returned sink outlives this call.
// Each call of the sink checks first, so a cancel takes effect between two writes and not within
// one; with no hook the sink comes back unwrapped.
PieceSink FileConverter::CheckingCancel(PieceSink sink) {
  ProgressHook* hook = progress_hook();
  if (!hook) return sink;
  return [hook, sink = std::move(sink)](std::span<const std::string_view> pieces) {
    hook->Check();
    return sink(pieces);
  };
}

}  // namespace t3d
