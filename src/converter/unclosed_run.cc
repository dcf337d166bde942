/*
 * Keeps track of which lines of a run, from just below its opening line up to `end`, hold a given
 * key, so that repeated questions need not search the text again. Holding builds a key's set when
 * first asked, and NoteRewrite passes later changes to each index. Lines go by view numbers, which
 * Position turns into places in the converter's lines.
 */
#include "converter/unclosed_run.h"

#include <string>

#include "converter/converter.h"
#include "converter/patterns.h"

namespace t3d {

// The lines holding one key.
class UnclosedRun::KeyLines : public UnclosedRun::Index {
 public:
  explicit KeyLines(std::string_view key) : key_(key) {}

  // The answer is passed on when false too, so a rewrite that loses the key counts as much as one
  // that gains it.
  void Note(size_t view, std::string_view text) override { SetMember(lines_, view, Contains(text, key_)); }

  const std::string& key() const { return key_; }
  const LineSet& lines() const { return lines_; }

 private:
  std::string key_;
  LineSet lines_;
};

UnclosedRun::UnclosedRun(Converter& converter, size_t opening, size_t end)
    : converter_(converter), swept_(opening), end_(end) {}

const LineSet& UnclosedRun::Holding(std::string_view key) {
  for (KeyLines* lines : key_lines_) {
    if (lines->key() == key) return lines->lines();
  }
  auto index = std::make_unique<KeyLines>(key);
  // The object is on the heap, so the pointer in key_lines_ and the returned reference stay good
  // when indexes_ grows.
  KeyLines& made = *index;
  key_lines_.push_back(&made);
  indexes_.emplace_back(typeid(KeyLines), std::move(index));
  for (size_t view = swept_ + 1; view < end_; ++view) made.Note(view, Line(view));
  visits_ += end_ - swept_ - 1;
  return made.lines();
}

void UnclosedRun::SweepTo(size_t view) {
  if (view <= swept_) return;
  swept_ = view;
  for (const auto& entry : indexes_) entry.second->SweepTo(view);
}

void UnclosedRun::NoteRewrite(int64_t view, std::string_view text) {
  // Compared as signed, so a negative view is dropped before the cast below could turn it into a
  // huge one.
  if (view <= static_cast<int64_t>(swept_) || view >= static_cast<int64_t>(end_)) return;
  for (const auto& entry : indexes_) entry.second->Note(static_cast<size_t>(view), text);
}

bool UnclosedRun::ReadWhole(std::string_view line) {
  static constexpr std::string_view kKeys[] = {
      "LightTag=",         "ThunderSound=",     "ThunderRadius=", "Event=",
      "MaxLightningTime=", "MinLightningTime=", " Location=",     "Pool(",
  };
  for (std::string_view key : kKeys) {
    if (Contains(line, key)) return true;
  }
  return false;
}

void UnclosedRun::Rewrite(size_t view, const std::string& text) { converter_.SetLine(Position(view), text); }

std::string_view UnclosedRun::Line(size_t view) const { return converter_.lines[Position(view)]; }

// The offset is read at each call, so a view number outlasts a change of lineOffset, but a
// position worked out earlier does not. With an offset of 3, view 10 stands at 13.
size_t UnclosedRun::Position(size_t view) const { return view + static_cast<size_t>(converter_.lineOffset); }

size_t UnclosedRun::ViewOf(size_t pos) const { return pos - static_cast<size_t>(converter_.lineOffset); }

// Writes to the buffer directly, not through SetLine as Rewrite does, and calls no NoteRewrite
// here.
void UnclosedRun::SetQuietly(size_t view, std::string_view text) {
  converter_.buffer_.Set(Position(view), text);
}

std::optional<size_t> UnclosedRun::First(const LineSet& set, size_t first, size_t end) {
  const size_t line = set.NextFrom(first);
  if (line >= end) return std::nullopt;
  ++visits_;
  return line;
}

std::optional<size_t> UnclosedRun::Last(const LineSet& set, size_t first, size_t end) {
  const size_t last = set.LastBefore(end);
  // npos is tested by itself, as comparing with `first` need not rule it out.
  if (last == LineSet::npos || last < first) return std::nullopt;
  ++visits_;
  return last;
}

std::vector<size_t> UnclosedRun::Within(const LineSet& set, size_t first, size_t end) {
  std::vector<size_t> lines;
  for (size_t line = set.NextFrom(first); line < end; line = set.NextFrom(line + 1)) lines.push_back(line);
  visits_ += lines.size();
  return lines;
}

}  // namespace t3d
