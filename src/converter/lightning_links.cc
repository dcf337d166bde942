// The links made between lightning actors and the lights and sounds they
// name, once the whole map has been seen (the handlers in
// handlers/lightning.cc collect the tags and events during the pass): a
// light whose Tag a Lightning actor names as its LightTag becomes a
// DistanceLightning actor, and an ambient sound whose Tag a RandomLightning
// actor fires as its Event is given that actor's re-check times.

#include <algorithm>
#include <bit>
#include <functional>
#include <future>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "converter/converter.h"
#include "converter/large_map.h"
#include "converter/occurrences.h"
#include "converter/patterns.h"
#include "converter/progress.h"
#include "converter/text_lines.h"

namespace t3d {

namespace {

constexpr std::string_view kTagKey = " Tag=";

size_t HashValue(std::string_view value) { return std::hash<std::string_view>()(value); }

// Calls `fn(after)` for every " Tag=" in `text`, in order, with the position
// just after it.
template <typename Fn>
void ForEachTagKey(std::string_view text, Fn fn) {
  ForEachOccurrence(text, kTagKey, [&](size_t pos) { fn(pos + kTagKey.size()); });
}

constexpr std::string_view kDefaultMaxReCheckTime = "7.000000";
constexpr std::string_view kDefaultMinReCheckTime = "3.000000";

// A set of hashes, other than 0, of at most `count` values. A map may
// record a tag or event for each of its actors, so the set is one table
// sized once, with no allocation per hash.
class HashSet {
 public:
  explicit HashSet(size_t count) : slots_(std::bit_ceil(2 * count + 2)) {}

  void Insert(size_t hash) {
    if (hash == 0) return;
    size_t slot = hash & (slots_.size() - 1);
    while (slots_[slot] != 0 && slots_[slot] != hash) slot = (slot + 1) & (slots_.size() - 1);
    slots_[slot] = hash;
  }

  bool Contains(size_t hash) const {
    if (hash == 0) return false;
    for (size_t slot = hash & (slots_.size() - 1);; slot = (slot + 1) & (slots_.size() - 1)) {
      if (slots_[slot] == hash) return true;
      if (slots_[slot] == 0) return false;
    }
  }

 private:
  std::vector<size_t> slots_;  // 0: empty
};

// The recorded tags and events, indexed by value. A line links to a value
// when, after some " Tag=" on it, the rest of the line is exactly that value
// (the leading blank keeps "LightTag=" lines out). Empty values link to
// nothing. The index lets the walk over the map cost one hash lookup per
// " Tag=" instead of one search per recorded value.
class TagLinks {
 public:
  TagLinks(const std::vector<std::string>& light_tags, const std::vector<Converter::S_RLEvent>& events) {
    for (const std::string& tag : light_tags) {
      if (Add(tag)) light_tags_.insert(tag);
    }
    for (size_t index = 0; index < events.size(); ++index) {
      if (Add(events[index].event)) events_[events[index].event].push_back(index);
    }
  }

  // What one line links to: whether it carries a recorded light tag, and
  // the indices of the event records it carries, in record order.
  struct Links {
    bool light_tag = false;
    std::vector<size_t> events;
  };

  void Find(std::string_view line, Links& links) const {
    links.light_tag = false;
    links.events.clear();
    bool several_event_values = false;
    ForEachTagKey(line, [&](size_t after) {
      std::string_view value = line.substr(after);
      if (value.size() >= has_length_.size() || !has_length_[value.size()]) return;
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

  // Whether `value`, the rest of a line after a " Tag=", is a recorded tag
  // or event.
  bool IsRecorded(std::string_view value) const {
    if (value.size() >= has_length_.size() || !has_length_[value.size()]) return false;
    return light_tags_.contains(value) || events_.contains(value);
  }
  // The HashValue of every recorded tag and event.
  HashSet ValueHashes() const {
    HashSet hashes(light_tags_.size() + events_.size());
    for (std::string_view tag : light_tags_) hashes.Insert(HashValue(tag));
    for (const auto& [event, records] : events_) hashes.Insert(HashValue(event));
    return hashes;
  }

  // Calls `fn(event, records)` for every recorded event that `line` carries,
  // with the number of records of that event.
  template <typename Fn>
  void ForEachEvent(std::string_view line, Fn fn) const {
    ForEachTagKey(line, [&](size_t after) {
      std::string_view value = line.substr(after);
      if (value.size() >= has_length_.size() || !has_length_[value.size()]) return;
      if (auto found = events_.find(value); found != events_.end()) fn(found->first, found->second.size());
    });
  }

 private:
  // Notes the length of a non-empty value; false for an empty one.
  bool Add(std::string_view value) {
    if (value.empty()) return false;
    if (value.size() >= has_length_.size()) has_length_.resize(value.size() + 1);
    has_length_[value.size()] = true;
    return true;
  }

  // A cheap filter before hashing: most rests of lines have a length that
  // no recorded value has.
  std::vector<bool> has_length_;
  std::unordered_set<std::string_view> light_tags_;
  std::unordered_map<std::string_view, std::vector<size_t>> events_;
};

// The end of the line of `text` that holds position `from`: where the next
// line terminator starts, or the end of the text.
size_t LineEndFrom(std::string_view text, size_t from) {
  size_t pos = NextCandidate(text, from);
  while (pos < text.size() && TerminatorLength(text, pos) == 0) pos = NextCandidate(text, pos + 1);
  return pos;
}

// Values longer than this are not hashed when their mark is found: a line
// holding many marks would have its rest hashed once for each.
constexpr size_t kHashedValueMax = 256;

// Where " Tag=" stands in `text`. With `hash_values`, also the hash of the
// rest of each line after it, taken while the text is at hand (a thread
// looks for the marks during the pass); 0 for a value longer than
// kHashedValueMax. The end of a line is looked for once, however many marks
// it holds.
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

// Marks looked at in the text before any hash is: in a map whose lines link,
// one of the first few marks mostly does, and the hashes of the recorded
// values are then never needed.
constexpr size_t kMarksReadFirst = 16;

// Whether some line may link, told without a walk over the lines, most of
// which are neither rewritten nor marked.
// - A line still as read holds " Tag=" only at a mark. The value after it
//   is looked at in the text, or, when the mark has a hash of it, the hash
//   is looked for among those of the recorded values. (A hash of 0 may be
//   a true one, and then the text is looked at too.)
// - A rewritten or inserted line lies in the line buffer's arena, followed
//   by a line feed, and holds none itself, so the rest after a " Tag=" in
//   the arena runs to its next line feed.
// A hash that two values share, and text that no line shows any more (a
// line as read that was rewritten, room that rewrites left), may raise a
// false alarm, which costs only the walk.
bool AnyLineMayLink(const LineBuffer& lines, const TagLinks& tag_links, const TagMarkList& tag_marks) {
  const std::string_view text = lines.input();
  std::optional<HashSet> recorded;
  size_t line_end = 0;
  for (size_t m = 0; m < tag_marks.marks.size(); ++m) {
    const size_t hash = m < tag_marks.value_hashes.size() ? tag_marks.value_hashes[m] : 0;
    if (hash != 0 && m >= kMarksReadFirst) {
      if (!recorded) recorded = tag_links.ValueHashes();
      if (recorded->Contains(hash)) return true;
      continue;
    }
    const size_t after = static_cast<size_t>(tag_marks.marks[m] - text.data()) + kTagKey.size();
    if (after > line_end) line_end = LineEndFrom(text, after);
    if (tag_links.IsRecorded(text.substr(after, line_end - after))) return true;
  }
  bool may_link = false;
  lines.ForEachArenaChunk([&](std::string_view bytes) {
    size_t feed = 0;
    ForEachTagKey(bytes, [&](size_t after) {
      if (after > feed) feed = std::min(bytes.find('\n', after), bytes.size());
      may_link = may_link || tag_links.IsRecorded(bytes.substr(after, feed - after));
    });
  });
  return may_link;
}

// A walk over the marks of " Tag=" in the map's text as read. Most lines
// reach the linking step unchanged, as views into that text; a line among
// them can only link if one of these marks falls inside it, which is
// cheaper to ask than to search the line.
class TagMarks {
 public:
  TagMarks(std::string_view text, std::span<const char* const> marks) : text_(text), marks_(marks) {}

  bool IsUnchangedLine(std::string_view line) const {
    return line.data() >= text_.data() && line.data() < text_.data() + text_.size();
  }

  // The first position at or after `from` of `lines` whose line is not an
  // unchanged one that ends before the next mark not yet passed: most lines
  // are, and such a line holds no mark.
  //
  // One comparison of offsets from the start of the text tells both: a
  // line of the arena, a separate allocation, lies wholly below the text
  // (its end's offset wraps around to a huge number) or wholly above it
  // (past every mark).
  size_t SkipUnmarked(const LineBuffer& lines, size_t from) const {
    const auto text_start = reinterpret_cast<uintptr_t>(text_.data());
    const uintptr_t mark_offset =
        (next_ < marks_.size() ? reinterpret_cast<uintptr_t>(marks_[next_]) : text_start + text_.size()) -
        text_start;
    return lines.SkipWhile(from, [=](std::string_view line) {
      return reinterpret_cast<uintptr_t>(line.data() + line.size()) - text_start <= mark_offset;
    });
  }

  // Whether " Tag=" starts inside `line`, an unchanged line. Lines must be
  // asked for in text order.
  bool AnyWithin(std::string_view line) {
    while (next_ < marks_.size() && marks_[next_] < line.data()) ++next_;
    const bool within = next_ < marks_.size() && marks_[next_] < line.data() + line.size();
    // Lines that hold a mark lie far apart in a large map: the caller reads
    // this one now, so ask for one a few marks ahead to be in the cache by
    // its turn.
    if (within && next_ + kPrefetchAhead < marks_.size()) __builtin_prefetch(marks_[next_ + kPrefetchAhead]);
    return within;
  }

 private:
  static constexpr size_t kPrefetchAhead = 8;
  std::string_view text_;
  std::span<const char* const> marks_;
  size_t next_ = 0;
};

constexpr std::string_view kAmbientSoundClass = "DynamicAmbientSound";

// The lines the links would add, in all and for the one event that adds
// most, with what makes it up.
struct LinkGrowth {
  size_t lines = 0;
  std::string_view worst_event;
  size_t worst_lines = 0;
  size_t worst_records = 0;  // random-lightning actors firing it
  size_t worst_sounds = 0;   // ambient sounds carrying it
};

// Counts the lines the links will add before any is added: an ambient
// sound line that carries an event gets two for each random-lightning actor
// firing it, so a few thousand of each make hundreds of millions of lines.
// The walk is that of the links, without the insertions, at the cost of one
// lookup per " Tag=". An inserted line that holds "Begin Actor" (a lightning
// time may be any text) would move the opening line that the sound lines
// below it find; then every line carrying an event counts, ambient sound or
// not, which can only count more.
LinkGrowth CountLinkGrowth(Converter& converter, const TagLinks& tag_links, const TagMarkList& tag_marks) {
  bool times_open_blocks = false;
  for (const Converter::S_RLEvent& record : converter.rlEvents) {
    times_open_blocks = times_open_blocks || Contains(record.maxLightningTime, "Begin Actor") ||
                        Contains(record.minLightningTime, "Begin Actor");
  }
  struct Tally {
    size_t lines = 0;
    size_t records = 0;
    size_t sounds = 0;
    size_t last_start = SIZE_MAX;
  };
  std::unordered_map<std::string_view, Tally> by_event;
  LinkGrowth growth;
  const Tally* worst = nullptr;
  TagMarks marks(converter.lines.input(), tag_marks.marks);
  const size_t count = converter.lines.size();
  for (size_t i = 0; i < count; ++i) {
    i = marks.SkipUnmarked(converter.lines, i);
    if (i >= count) break;
    const std::string_view text = converter.lines[i];
    if (marks.IsUnchangedLine(text) && !marks.AnyWithin(text)) continue;
    tag_links.ForEachEvent(text, [&](std::string_view event, size_t records) {
      const size_t start = converter.FindActorStart(i);
      if (!times_open_blocks && !Contains(converter.lines[start], kAmbientSoundClass)) return;
      Tally& tally = by_event[event];
      tally.lines += 2 * records;
      tally.records = records;
      if (start != tally.last_start) ++tally.sounds;
      tally.last_start = start;
      growth.lines += 2 * records;
      if (!worst || tally.lines > worst->lines) worst = &tally, growth.worst_event = event;
    });
  }
  if (worst) {
    growth.worst_lines = worst->lines;
    growth.worst_records = worst->records;
    growth.worst_sounds = worst->sounds;
  }
  return growth;
}

// The error for links past the limit, naming the event that adds most.
std::string LinkGrowthMessage(const LinkGrowth& growth, size_t limit) {
  return "the lightning links would add " + std::to_string(growth.lines) + " lines, more than the limit of " +
         std::to_string(limit) + ": " + std::to_string(growth.worst_lines) + " of them for the event \"" +
         std::string(growth.worst_event) + "\", which " + std::to_string(growth.worst_records) +
         " random-lightning actors fire and " + std::to_string(growth.worst_sounds) +
         " ambient sounds carry as their Tag";
}

// The lines that link, in order: where each stands as the links' walk
// begins, whether it carries a recorded light tag, and the indices of the
// event records it carries, which stand in `events` from `first_event` on.
struct LinkingLines {
  struct Line {
    size_t view;
    bool light_tag;
    size_t first_event;
    size_t event_count;
  };
  std::vector<Line> lines;
  std::vector<size_t> events;

  void Append(const LinkingLines& more) {
    const size_t events_before = events.size();
    for (Line line : more.lines) {
      line.first_event += events_before;
      lines.push_back(line);
    }
    events.insert(events.end(), more.events.begin(), more.events.end());
  }
};

// The lines among positions [begin, end) of the converter's lines that
// carry a recorded light tag or event. Only lines that were rewritten or
// inserted, and lines as read that hold a mark, are looked at.
LinkingLines FindLinkingLinesIn(const LineBuffer& lines, const TagLinks& tag_links,
                                std::span<const char* const> tag_marks, size_t begin, size_t end) {
  // A walk that starts past some marks passes them at its first line as
  // read that ends past them.
  TagMarks marks(lines.input(), tag_marks);
  LinkingLines found;
  TagLinks::Links links;
  for (size_t i = begin; i < end; ++i) {
    i = marks.SkipUnmarked(lines, i);
    if (i >= end) break;
    const std::string_view text = lines[i];
    if (marks.IsUnchangedLine(text) && !marks.AnyWithin(text)) continue;
    tag_links.Find(text, links);
    if (!links.light_tag && links.events.empty()) continue;
    found.lines.push_back({i, links.light_tag, found.events.size(), links.events.size()});
    found.events.insert(found.events.end(), links.events.begin(), links.events.end());
  }
  return found;
}

// FindLinkingLinesIn over every line. For a large map the second half is
// looked at on a thread of its own: nothing changes the lines meanwhile.
LinkingLines FindLinkingLines(const Converter& converter, const TagLinks& tag_links,
                              std::span<const char* const> tag_marks) {
  const LineBuffer& lines = converter.lines;
  const size_t count = lines.size();
  const size_t middle = count / 2;
  std::future<LinkingLines> second_half;
  if (UsesThreads(converter.tuning(), lines.input().size()) && middle > 0) {
    second_half = StartBeside([&] { return FindLinkingLinesIn(lines, tag_links, tag_marks, middle, count); });
  }
  // Without a thread, this one looks at every line.
  if (!second_half.valid()) return FindLinkingLinesIn(lines, tag_links, tag_marks, 0, count);
  LinkingLines found = FindLinkingLinesIn(lines, tag_links, tag_marks, 0, middle);
  found.Append(second_half.get());
  return found;
}

}  // namespace

void Converter::ProcessLightningEvents() {
  if (lightTags.empty() && rlEvents.empty()) return;
  const TagLinks tag_links(lightTags, rlEvents);
  const TagMarkList tag_marks = TakeTagMarks();
  const bool may_link =
      !tuning_.search_text_for_links || lines_given_ || AnyLineMayLink(lines, tag_links, tag_marks);
  if (may_link && !rlEvents.empty()) {
    const LinkGrowth growth = CountLinkGrowth(*this, tag_links, tag_marks);
    if (growth.lines > link_line_limit) throw ConversionError(0, LinkGrowthMessage(growth, link_line_limit));
  }
  Progress progress("Info: Post-processing ", messages_);
  // The walk covers the lines as they stand now. Every line it inserts goes
  // directly below an opening line at or above the line in hand, so view
  // line i is found at i + inserted, and its text there is still the one it
  // had when the walk began: only opening lines at or above the line in hand
  // are ever rewritten. So the lines that link are found first, from the
  // lines as they stand, and the links made after.
  const size_t view_count = lines.size();
  const LinkingLines linking =
      may_link ? FindLinkingLines(*this, tag_links, tag_marks.marks) : LinkingLines();
  int64_t inserted = 0;
  size_t last_sound = SIZE_MAX;  // the opening line of the last sound given times
  size_t next = 0;               // the first position whose progress is not yet reported
  for (const LinkingLines::Line& link : linking.lines) {
    const size_t i = link.view;
    // Where view line i stands now.
    auto here = [&] { return i + static_cast<size_t>(inserted); };
    // Only linking lines insert, so nothing was inserted since `next` and
    // the stretch is reported at once, as if line by line.
    progress.UpdateRange(next, i, lines.size());
    progress.Update(i, lines.size());
    next = i + 1;
    if (link.light_tag) {
      // Renaming twice would change nothing, so one rename serves every
      // recorded tag the line carries.
      const size_t start = FindActorStart(here());
      const std::optional<std::string> renamed = RenameClass(lines[start], "Light", "DistanceLightning");
      if (renamed) ++linked.lights;
      SetLine(start, renamed);
    }
    const std::span<const size_t> events(linking.events.data() + link.first_event, link.event_count);
    for (size_t record_index : events) {
      const S_RLEvent& record = rlEvents[record_index];
      const size_t start = FindActorStart(here());
      if (!Contains(lines[start], kAmbientSoundClass)) continue;
      const std::string_view min_time = record.minLightningTime.empty()
                                            ? kDefaultMinReCheckTime
                                            : std::string_view(record.minLightningTime);
      const std::string_view max_time = record.maxLightningTime.empty()
                                            ? kDefaultMaxReCheckTime
                                            : std::string_view(record.maxLightningTime);
      InsertLine(start + 1, "    minReCheckTime=" + std::string(min_time), inserted);
      InsertLine(start + 1, "    maxReCheckTime=" + std::string(max_time), inserted);
      // Every line of an actor finds the same opening line, which the
      // insertions below it do not move.
      if (start != last_sound) ++linked.sounds;
      last_sound = start;
    }
  }
  progress.UpdateRange(next, view_count, lines.size());
}

std::future<TagMarkList> Converter::StartFindingTagMarks() const {
  const std::string_view text = buffer_.input();
  // The hashes are of values cut where a line of the text ends, which for
  // lines given one by one is not always where the line does.
  if (!UsesThreads(tuning_, text.size()) || lines_given_) return {};
  // Without a thread, the links look for the marks themselves.
  return StartBeside([text] { return FindTagMarks(text, true); });
}

TagMarkList Converter::TakeTagMarks() {
  if (!tag_marks_) return FindTagMarks(lines.input(), false);
  TagMarkList marks = std::move(*tag_marks_);
  tag_marks_.reset();
  return marks;
}

}  // namespace t3d
