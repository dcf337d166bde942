#include "converter/tag_links.h"

#include <algorithm>
#include <bit>
#include <functional>

#include "converter/text_lines.h"

namespace t3d {

size_t HashValue(std::string_view value) { return std::hash<std::string_view>()(value); }

HashSet::HashSet(size_t count) : slots_(std::bit_ceil(2 * count + 2)) {}

void HashSet::Insert(size_t hash) {
  if (hash == 0) return;
  size_t slot = hash & (slots_.size() - 1);
  while (slots_[slot] != 0 && slots_[slot] != hash) slot = (slot + 1) & (slots_.size() - 1);
  slots_[slot] = hash;
}

bool HashSet::Contains(size_t hash) const {
  if (hash == 0) return false;
  for (size_t slot = hash & (slots_.size() - 1);; slot = (slot + 1) & (slots_.size() - 1)) {
    if (slots_[slot] == hash) return true;
    if (slots_[slot] == 0) return false;
  }
}

TagLinks::TagLinks(const std::vector<std::string>& light_tags,
                   const std::vector<Converter::S_RLEvent>& events) {
  for (const std::string& tag : light_tags) {
    if (Add(tag)) light_tags_.insert(tag);
  }
  for (size_t index = 0; index < events.size(); ++index) {
    if (Add(events[index].event)) events_[events[index].event].push_back(index);
  }
}

void TagLinks::Find(std::string_view line, Links& links) const {
  links.light_tag = false;
  links.events.clear();
  bool several_event_values = false;
  ForEachTagKey(line, [&](size_t after) {
    std::string_view value = line.substr(after);
    if (!HasLength(value.size())) return;
    if (light_tags_.contains(value)) links.light_tag = true;
    if (auto found = events_.find(value); found != events_.end()) {
      several_event_values = !links.events.empty();
      links.events.insert(links.events.end(), found->second.begin(), found->second.end());
    }
  });
  // Each " Tag=" leaves a value of its own length, so two of them can link
  // to different events, and the records must still come in list order.
  if (several_event_values) std::sort(links.events.begin(), links.events.end());
}

bool TagLinks::IsRecorded(std::string_view value) const {
  if (!HasLength(value.size())) return false;
  return light_tags_.contains(value) || events_.contains(value);
}

HashSet TagLinks::ValueHashes() const {
  HashSet hashes(light_tags_.size() + events_.size());
  for (std::string_view tag : light_tags_) hashes.Insert(HashValue(tag));
  for (const auto& [event, records] : events_) hashes.Insert(HashValue(event));
  return hashes;
}

bool TagLinks::Add(std::string_view value) {
  if (value.empty()) return false;
  if (value.size() >= has_length_.size()) has_length_.resize(value.size() + 1);
  has_length_[value.size()] = true;
  return true;
}

size_t LineEndFrom(std::string_view text, size_t from) {
  size_t pos = NextCandidate(text, from);
  while (pos < text.size() && TerminatorLength(text, pos) == 0) pos = NextCandidate(text, pos + 1);
  return pos;
}

TagMarkList FindTagMarks(std::string_view text, bool hash_values) {
  TagMarkList found;
  size_t line_end = 0;
  ForEachTagKey(text, [&](size_t after) {
    found.marks.push_back(text.data() + after - kTagKey.size());
    if (!hash_values) return;
    if (after > line_end) line_end = LineEndFrom(text, after);
    found.value_hashes.push_back(
        line_end - after <= kHashedValueMax ? HashValue(text.substr(after, line_end - after)) : 0);
  });
  return found;
}

// One comparison of offsets from the start of the text tells both: a line
// of the arena, a separate allocation, lies wholly below the text (its
// end's offset wraps around to a huge number) or wholly above it (past
// every mark).
size_t TagMarks::SkipUnmarked(const LineBuffer& lines, size_t from, size_t to) const {
  const auto text_start = reinterpret_cast<uintptr_t>(text_.data());
  const uintptr_t mark_offset =
      (next_ < marks_.size() ? reinterpret_cast<uintptr_t>(marks_[next_]) : text_start + text_.size()) -
      text_start;
  return lines.SkipWhile(from, to, [=](std::string_view line) {
    return reinterpret_cast<uintptr_t>(line.data() + line.size()) - text_start <= mark_offset;
  });
}

bool TagMarks::AnyWithinKept(std::string_view line) const {
  if (!kept_marks_known_) return true;
  // The arena's chunks are separate allocations, so their addresses are
  // ordered by std::less.
  const std::less<const char*> before;
  const auto mark = std::lower_bound(kept_marks_.begin(), kept_marks_.end(), line.data(), before);
  return mark != kept_marks_.end() && before(*mark, line.data() + line.size());
}

std::vector<const char*> KeptMarks(const LineBuffer& lines) {
  std::vector<const char*> marks;
  lines.ForEachArenaChunk([&](std::string_view bytes) {
    ForEachTagKey(bytes, [&](size_t after) { marks.push_back(bytes.data() + after - kTagKey.size()); });
  });
  // Chunks are allocations of their own, in no order of addresses.
  std::sort(marks.begin(), marks.end(), std::less<const char*>());
  return marks;
}

bool TagMarks::AnyWithin(std::string_view line) {
  while (next_ < marks_.size() && marks_[next_] < line.data()) ++next_;
  return next_ < marks_.size() && marks_[next_] < line.data() + line.size();
}

void LinkingLines::Append(const LinkingLines& more) {
  const size_t events_before = events.size();
  for (Line line : more.lines) {
    line.first_event += events_before;
    lines.push_back(line);
  }
  events.insert(events.end(), more.events.begin(), more.events.end());
}

// A walk that starts past some marks passes them at its first line as read
// that ends past them.
LinkingLines FindLinkingLinesIn(const LineBuffer& lines, const TagLinks& tag_links, TagMarks& marks,
                                size_t begin, size_t end) {
  LinkingLines found;
  TagLinks::Links links;
  for (size_t i = begin; i < end; ++i) {
    i = marks.SkipUnmarked(lines, i, end);
    if (i >= end) break;
    const std::string_view text = lines[i];
    if (marks.IsUnchangedLine(text) ? !marks.AnyWithin(text) : !marks.AnyWithinKept(text)) continue;
    tag_links.Find(text, links);
    if (!links.light_tag && links.events.empty()) continue;
    found.lines.push_back({i, links.light_tag, found.events.size(), links.events.size()});
    found.events.insert(found.events.end(), links.events.begin(), links.events.end());
  }
  return found;
}

}  // namespace t3d
