#include "converter/converter.h"

#include "converter/early_links.h"
#include "converter/numbers.h"
#include "converter/rule_scan.h"
#include "converter/text_lines.h"

namespace t3d {

namespace {

const TextMap<std::string>& AngrealClassTable() {
  static const TextMap<std::string> table = [] {
    TextMap<std::string> built;
    for (const ItemRow& row : kAngrealClassRows)
      built.emplace(std::string(row.source), std::string(row.target));
    return built;
  }();
  return table;
}

constexpr t3dconv::ErrorKind kInvalidEncoding = t3dconv::ErrorKind::kInvalidEncoding;

[[noreturn]] void FailOnUtf8(size_t line, std::string_view text, const Utf8Error& error) {
  throw ConversionError(kInvalidEncoding, line, InvalidUtf8Message(text, error.reason),
                        SuggestedEncoding(text, Encoding::kUtf8));
}

}  // namespace

Converter::Converter(MessageSink messages, Tuning tuning)
    : angrealClassMap(AngrealClassTable()), messages_(std::move(messages)), tuning_(tuning) {}

Converter::~Converter() = default;

void Converter::LoadText(TextBuffer text) {
  if (auto form = Utf16WithoutMark(text)) {
    throw ConversionError(kInvalidEncoding, 1, Utf16WithoutMarkMessage(*form),
                          SuggestedEncoding(text, Encoding::kUtf8));
  }
  // The walk that finds the lines tells where the text stops being plain
  // ASCII, which is valid UTF-8: the check starts there. The first error
  // is the same, as no character starts before that point and runs on
  // past it.
  const size_t ascii_end = AssignText(std::move(text));
  const std::string_view input = buffer_.input();
  if (auto error = FindInvalidUtf8(input.substr(ascii_end), ScanPath::kFastest, ThreadMinBytes(tuning_))) {
    const size_t line = LineNumberAt(input, ascii_end + error->offset);
    const std::string message = InvalidUtf8Message(input, error->reason);
    const std::optional<Encoding> suggested = SuggestedEncoding(input, Encoding::kUtf8);
    AssignText(TextBuffer());  // a map that failed to load leaves none behind
    throw ConversionError(kInvalidEncoding, line, message, suggested);
  }
}

void Converter::LoadValidText(TextBuffer text) { AssignText(std::move(text)); }

size_t Converter::AssignText(TextBuffer text) {
  // The lines and the lines a rule applies to are found in one walk.
  RuleLines rules;
  size_t ascii_end = 0;
  const std::span<const LineRef> view =
      buffer_.Assign(std::move(text), [&](std::string_view input, size_t room, LongLines& long_lines) {
        ScannedMap scanned = ScanMap(input, ScanPath::kFastest, ThreadMinBytes(tuning_), room);
        rules = std::move(scanned.rules);
        ascii_end = scanned.ascii_end;
        long_lines.TakeFrom(scanned.long_lines);
        return std::move(scanned.lines);
      });
  TakeLines(view, std::move(rules));
  return ascii_end;
}

void Converter::LoadLines(std::span<const std::string> input) {
  size_t total = 0;
  std::vector<size_t> sizes;
  sizes.reserve(input.size());
  for (size_t i = 0; i < input.size(); ++i) {
    if (auto error = FindInvalidUtf8(input[i])) FailOnUtf8(i + 1, input[i], *error);
    total += input[i].size() + 1;
    sizes.push_back(input[i].size());
  }
  // One text holding every line followed by a line feed, as the rule search
  // and the writer expect; the sizes, not the line feeds, mark where lines
  // end, so a terminator inside a line splits nothing.
  std::string text;
  text.reserve(total);
  for (const std::string& line : input) text.append(line).push_back('\n');
  const std::span<const LineRef> view = buffer_.AssignLines(std::move(text), sizes);
  TakeLines(view, FindRuleLines(buffer_.input(), view));
  lines_given_ = true;
}

void Converter::TakeLines(std::span<const LineRef> view, RuleLines rules) {
  run_.reset();
  lines_scanned_ = 0;
  tag_marks_.reset();
  lines_given_ = false;
  rule_lines_.lines = std::move(rules);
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

void Converter::LoadBytes(TextBuffer bytes) {
  if (auto mismatch = FormMismatch(bytes, encoding_)) {
    throw ConversionError(kInvalidEncoding, 1, *mismatch, SuggestedEncoding(bytes, encoding_));
  }
  form_ = ResolveForm(bytes, encoding_);
  if (encoding_ == Encoding::kAuto) Say("Info: Encoding " + DescribeForm(form_));
  if (form_.encoding == FormEncoding::kUtf8) {
    // Choosing UTF-8, auto found the bytes valid already.
    if (encoding_ == Encoding::kAuto) {
      LoadValidText(std::move(bytes));
    } else {
      LoadText(std::move(bytes));
    }
    return;
  }
  TextBuffer text;
  auto allocate = [&](size_t size) {
    // Every byte is written by the decoder.
    text = TextBuffer::WithRoom(size);
    text.Resize(size);
    return text.data();
  };
  if (auto error = DecodeTo(bytes, form_, allocate)) {
    throw ConversionError(kInvalidEncoding, error->line, error->reason, SuggestedEncoding(bytes, encoding_));
  }
  bytes = TextBuffer();  // the decoded text replaces the bytes
  LoadValidText(std::move(text));
}

bool Converter::WriteBytes(const std::function<bool(std::string_view bytes)>& write) const {
  // The lines are encoded in batches of about a megabyte, each a run of
  // whole lines with their line feeds, and handed on at once: the output
  // is never held whole.
  constexpr size_t kBatch = size_t{1} << 20;
  Encoder encoder(form_);
  std::string batch;
  size_t lines_before = 0;  // lines in the batches already encoded
  size_t batch_lines = 0;
  auto flush = [&] {
    if (auto failure = encoder.Append(batch)) {
      size_t line = lines_before + LineNumberAt(batch, failure->offset);
      throw ConversionError(kInvalidEncoding, 0,
                            "line " + std::to_string(line) + " of the converted map: " + failure->reason);
    }
    lines_before += batch_lines;
    batch_lines = 0;
    batch.clear();
    bool ok = encoder.bytes().empty() || write(encoder.bytes());
    encoder.bytes().clear();
    return ok;
  };
  bool ok = true;
  lines.ForEach([&](std::string_view line) {
    if (!ok) return;
    batch.append(line).push_back('\n');
    ++batch_lines;
    if (batch.size() >= kBatch) ok = flush();
  });
  return ok && flush();
}

std::string Converter::OutputBytes() const {
  std::string bytes;
  WriteBytes([&](std::string_view piece) {
    bytes.append(piece);
    return true;
  });
  return bytes;
}

size_t Converter::FindActorEnd(size_t k) {
  size_t end = buffer_.NextEndActor(k);
  return end < lines.size() ? end : 0;
}

size_t Converter::FindActorStart(size_t k) { return buffer_.PreviousBeginActor(k); }

UnclosedRun* Converter::RunFor(size_t index, size_t end) {
  if (end <= index) return nullptr;  // no closing line, or the opening line holds it
  const size_t opening = index - static_cast<size_t>(lineOffset);
  const size_t end_view = end - static_cast<size_t>(lineOffset);
  if (run_ && run_->Serves(opening, end_view)) return run_.get();
  // Past the run, or a rewrite put an End Actor line into it.
  EndRun();
  const size_t block = end - index - 1;
  if (block < tuning_.run_min_lines) {
    lines_scanned_ += block;
    return nullptr;
  }
  run_ = std::make_unique<UnclosedRun>(*this, opening, end_view);
  return run_.get();
}

void Converter::EndRun() {
  if (!run_) return;
  run_->SweepTo(run_->end());
  lines_scanned_ += run_->visits();
  run_.reset();
}

void Converter::InsertLine(size_t pos, std::string_view text, int64_t& count) {
  buffer_.Insert(pos, text);
  ++count;
}

void Converter::SetLine(size_t pos, const std::optional<std::string>& text) {
  if (text) SetLineText(pos, *text);
}

void Converter::SetLineText(size_t pos, std::string_view text) {
  buffer_.Set(pos, text);
  if (run_) run_->NoteRewrite(static_cast<int64_t>(pos) - lineOffset, text);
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
  throw ConversionError(t3dconv::ErrorKind::kInvalidNumber,
                        input_line > 0 ? static_cast<size_t>(input_line) : 0, reason);
}

void Converter::Say(std::string_view message) const {
  if (messages_) messages_(message);
}

}  // namespace t3d
