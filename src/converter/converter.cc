#include "converter/converter.h"

#include "converter/numbers.h"
#include "converter/rule_table.h"
#include "converter/text_lines.h"

namespace t3d {

Converter::Converter(MessageSink messages) : messages_(std::move(messages)) {
  for (const ItemRow& row : kAngrealClassRows) {
    angrealClassMap.emplace(std::string(row.source), std::string(row.target));
  }
  angrealNameMap.assign(kAngrealNameRows.begin(), kAngrealNameRows.end());
}

namespace {

[[noreturn]] void FailOnUtf8(size_t line, const Utf8Error& error) {
  throw ConversionError(line, "not valid UTF-8: " + error.reason +
                                  ". Maps saved by older editors are often in a Windows code page; "
                                  "convert the file to UTF-8 first, for example with "
                                  "iconv -f WINDOWS-1252 -t UTF-8");
}

}  // namespace

void Converter::LoadText(std::string text) {
  if (auto error = FindInvalidUtf8(text)) FailOnUtf8(LineNumberAt(text, error->offset), *error);
  TakeLines(buffer_.Assign(std::move(text)));
}

void Converter::LoadLines(std::span<const std::string> input) {
  size_t total = 0;
  std::vector<size_t> sizes;
  sizes.reserve(input.size());
  for (size_t i = 0; i < input.size(); ++i) {
    if (auto error = FindInvalidUtf8(input[i])) FailOnUtf8(i + 1, *error);
    total += input[i].size() + 1;
    sizes.push_back(input[i].size());
  }
  // One text holding every line followed by a line feed, as the rule search
  // and the writer expect; the sizes, not the line feeds, mark where lines
  // end, so a terminator inside a line splits nothing.
  std::string text;
  text.reserve(total);
  for (const std::string& line : input) text.append(line).push_back('\n');
  TakeLines(buffer_.AssignLines(std::move(text), sizes));
}

void Converter::TakeLines(std::span<const std::string_view> view) {
  rule_lines_.lines = FindRuleLines(buffer_.input(), view);
  rule_lines_.view_count = view.size();
  lineOffset = 0;
}

std::string Converter::OutputText() const {
  size_t total = 0;
  lines.ForEach([&](std::string_view line) { total += line.size() + 1; });
  std::string text;
  text.reserve(total);
  lines.ForEach([&](std::string_view line) {
    text.append(line);
    text.push_back('\n');
  });
  return text;
}

size_t Converter::FindActorEnd(size_t k) {
  size_t end = buffer_.NextEndActor(k);
  return end < lines.size() ? end : 0;
}

size_t Converter::FindActorStart(size_t k) { return buffer_.PreviousBeginActor(k); }

void Converter::InsertLine(size_t pos, std::string_view text, int64_t& count) {
  buffer_.Insert(pos, text);
  ++count;
}

void Converter::SetLine(size_t pos, const std::optional<std::string>& text) {
  if (text) buffer_.Set(pos, *text);
}

int32_t Converter::ReadInt32(size_t pos, std::string_view text) const {
  if (auto value = ParseInt32(text)) return *value;
  FailAt(pos, DescribeBadInt32(text));
}

float Converter::ReadFloat(size_t pos, std::string_view text) const {
  if (auto value = ParseFloat(text)) return *value;
  FailAt(pos, DescribeBadFloat(text));
}

void Converter::FailAt(size_t pos, const std::string& reason) const {
  // Every line at or below the one the pass stands on is still an input
  // line, shifted down by the lines inserted so far.
  auto input_line = static_cast<int64_t>(pos) - lineOffset + 1;
  throw ConversionError(input_line > 0 ? static_cast<size_t>(input_line) : 0, reason);
}

void Converter::Say(std::string_view message) const {
  if (messages_) messages_(message);
}

}  // namespace t3d
