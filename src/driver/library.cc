// The public entry points, over the Converter.

#include <new>

#include "converter/converter.h"
#include "driver/map_files.h"
#include "t3dconv/t3dconv.h"

namespace t3dconv {

namespace {

// Converts the map that `load` puts into the converter.
template <typename Load>
MapResult Convert(Load load, const MessageSink& messages) {
  MapResult result;
  t3d::Converter converter(messages);
  try {
    load(converter);
    converter.parseT3D();
  } catch (const t3d::ConversionError& error) {
    result.error = error.what();
    result.errorLine = error.line();
    return result;
  }
  result.lines.reserve(converter.lines.size());
  converter.lines.ForEach([&](std::string_view line) { result.lines.emplace_back(line); });
  return result;
}

}  // namespace

std::string MapResult::Text() const {
  std::string text;
  for (const std::string& line : lines) text.append(line).push_back('\n');
  return text;
}

MapResult ConvertMap(std::string_view text, const MessageSink& messages) {
  return Convert([&](t3d::Converter& converter) { converter.LoadText(std::string(text)); }, messages);
}

MapResult ConvertMapLines(const std::vector<std::string>& lines, const MessageSink& messages) {
  return Convert([&](t3d::Converter& converter) { converter.LoadLines(lines); }, messages);
}

FileResult ConvertFile(const std::string& path, const MessageSink& messages) {
  FileResult result;
  result.outputPath = OutputPathFor(path);
  if (messages) messages("Info: Processing file " + path);
  try {
    t3d::Converter converter(messages);
    if (!converter.processFile(path)) {
      result.outcome = FileOutcome::kSkipped;
      return result;
    }
    if (!converter.parseT3D()) {
      result.outcome = FileOutcome::kSkipped;
      return result;
    }
    converter.outputFile(path);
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

}  // namespace t3dconv
