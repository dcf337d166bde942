// The public entry points, over the Converter.

#include <new>

#include "converter/converter.h"
#include "driver/map_files.h"
#include "t3dconv/t3dconv.h"

namespace t3dconv {

namespace {

MapResult Convert(std::string text, const MessageSink& messages) {
  MapResult result;
  t3d::Converter converter(messages);
  try {
    converter.LoadText(std::move(text));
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

t3d::Encoding Internal(Encoding encoding) {
  switch (encoding) {
    case Encoding::kUtf8:
      return t3d::Encoding::kUtf8;
    case Encoding::kUtf16:
      return t3d::Encoding::kUtf16;
    case Encoding::kWindows1252:
      return t3d::Encoding::kWindows1252;
    case Encoding::kAuto:
      break;
  }
  return t3d::Encoding::kAuto;
}

Encoding Public(t3d::Encoding encoding) {
  switch (encoding) {
    case t3d::Encoding::kUtf8:
      return Encoding::kUtf8;
    case t3d::Encoding::kUtf16:
      return Encoding::kUtf16;
    case t3d::Encoding::kWindows1252:
      return Encoding::kWindows1252;
    case t3d::Encoding::kAuto:
      break;
  }
  return Encoding::kAuto;
}

FileResult ConvertFileIn(const std::string& path, t3d::Encoding encoding, const MessageSink& messages) {
  FileResult result;
  result.outputPath = OutputPathFor(path);
  if (messages) messages("Info: Processing file " + path);
  try {
    t3d::Converter converter(messages);
    converter.SetEncoding(encoding);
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

}  // namespace

std::string MapResult::Text() const {
  std::string text;
  for (const std::string& line : lines) text.append(line).push_back('\n');
  return text;
}

MapResult ConvertMap(std::string_view text, const MessageSink& messages) {
  return Convert(std::string(text), messages);
}

MapResult ConvertMapLines(const std::vector<std::string>& lines, const MessageSink& messages) {
  std::string text;
  for (const std::string& line : lines) text.append(line).push_back('\n');
  return Convert(std::move(text), messages);
}

FileResult ConvertFile(const std::string& path, const MessageSink& messages) {
  return ConvertFileIn(path, t3d::Encoding::kUtf8, messages);
}

std::optional<Encoding> ParseEncoding(std::string_view name) {
  if (auto encoding = t3d::ParseEncoding(name)) return Public(*encoding);
  return std::nullopt;
}

EncodedMapResult ConvertEncodedMap(std::string_view bytes, Encoding encoding, const MessageSink& messages) {
  EncodedMapResult result;
  t3d::Converter converter(messages);
  converter.SetEncoding(Internal(encoding));
  try {
    // A std::string has the readable byte after the text that UTF-8 needs.
    auto owned = std::make_shared<const std::string>(bytes);
    converter.LoadBytes(*owned, owned);
    converter.parseT3D();
    result.bytes = converter.OutputBytes();
  } catch (const t3d::ConversionError& error) {
    result.error = error.what();
    result.errorLine = error.line();
  } catch (const std::bad_alloc&) {
    result.error = "out of memory";
  }
  result.encoding = Public(converter.form().encoding);
  result.encodingName = t3d::DescribeForm(converter.form());
  return result;
}

FileResult ConvertFile(const std::string& path, Encoding encoding, const MessageSink& messages) {
  return ConvertFileIn(path, Internal(encoding), messages);
}

std::string OutputPathFor(std::string_view inputPath) { return t3d::OutputPathFor(inputPath); }

}  // namespace t3dconv
