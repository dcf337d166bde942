// The converter of one map file: the in-memory Converter, with the two
// operations that read the map and write its conversion, processFile and
// outputFile, and their forms for standard input and output. Every file is
// reached through the FileSystem it is given.
#pragma once

#include <memory>
#include <string>

#include "converter/converter.h"
#include "library/early_output.h"
#include "library/file_system.h"
#include "library/line_writer.h"

namespace t3d {

class FileConverter : public Converter {
 public:
  FileConverter(FileSystem& files, MessageSink messages, Tuning tuning = {});

  // Checks that `path` names a regular file, reads it and fills `lines`.
  // Returns false (after saying so) when it is missing or not a regular
  // file; throws ConversionError when it cannot be read (kCannotRead) or is
  // not valid in the encoding set (UTF-8 by default).
  virtual bool processFile(const std::string& path);
  // Writes `lines` beside the input, each line ended by a line feed, in
  // the form the map was read in, replacing an existing output whole and
  // only once complete. Throws ConversionError when it cannot be written
  // (kCannotWrite). The writing is a phase to the progress hook, which may
  // end it before the output is replaced.
  virtual void outputFile(const std::string& path);
  // outputFile's writing, to `output_path` as given (another directory).
  void WriteOutput(const std::string& output_path);
  // What a dry run checks in place of writing: that the directory of
  // `output_path` is one, as writing there needs. Throws ConversionError
  // (kCannotWrite, as writing would) when it is not.
  void CheckOutputDirectory(const std::string& output_path);
  // Once the map is loaded, before the pass: has the lines the pass is done
  // with written to `output_path` while the conversion goes on (see
  // EarlyOutput), when the map is large enough for it to pay. The output
  // replaces the old one only in WriteOutput, as ever.
  void StartWritingEarly(const std::string& output_path);
  // processFile and outputFile for a map that comes on standard input
  // (read to its end) and goes to standard output. Throw ConversionError
  // when reading or writing fails.
  void ReadStandardInput();
  void WriteStandardOutput();

  // Why processFile skipped the map ("No such file or directory", "Is a
  // directory"); empty when it did not.
  const std::string& skip_reason() const { return skip_reason_; }

 private:
  // The writing phase to the progress hook, if any.
  void ReportWriting(int percent);
  // `sink`, which first looks whether the conversion was cancelled.
  PieceSink CheckingCancel(PieceSink sink);

  FileSystem& files_;
  std::string skip_reason_;
  // A member of this class, so gone before the converter's lines, which
  // its thread reads.
  std::unique_ptr<EarlyOutput> early_output_;
};

}  // namespace t3d
