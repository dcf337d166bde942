// Which lines of a map link to lightning, and what a link does.
//
// A Lightning actor names the lights it flashes by their Tag (its
// LightTag), and a RandomLightning actor fires its Event at the actors
// carrying that Tag. A line links to a recorded value when, after some
// " Tag=" on it, the rest of the line is exactly that value (the leading
// blank keeps "LightTag=" lines out). A light whose line links to a light
// tag becomes a DistanceLightning; an ambient sound whose line links to an
// event is given the times of each record firing it. The links after the
// pass (lightning_links.cc) and the links made as lines are handed on
// (early_links.cc) find and make them with the same code, here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "converter/converter.h"
#include "converter/line_buffer.h"
#include "converter/occurrences.h"
#include "converter/patterns.h"

namespace t3d {

inline constexpr std::string_view kTagKey = " Tag=";
inline constexpr std::string_view kAmbientSoundClass = "DynamicAmbientSound";

size_t HashValue(std::string_view value);

// A set of hashes, other than 0, of at most `count` values. A map may
// record a tag or event for each of its actors, so the set is one table
// sized once, with no allocation per hash.
class HashSet {
 public:
  explicit HashSet(size_t count);
  void Insert(size_t hash);
  bool Contains(size_t hash) const;

 private:
  std::vector<size_t> slots_;  // 0: empty
};

// The recorded tags and events, indexed by value. Empty values link to
// nothing. The index lets a walk over the map cost one hash lookup per
// " Tag=" instead of one search per recorded value. It holds views into
// the lists it is made from, which must outlive it.
class TagLinks {
 public:
  TagLinks(const std::vector<std::string>& light_tags, const std::vector<Converter::S_RLEvent>& events);

  // What one line links to: whether it carries a recorded light tag, and
  // the indices of the event records it carries, in record order.
  struct Links {
    bool light_tag = false;
    std::vector<size_t> events;
  };
  void Find(std::string_view line, Links& links) const;

  // Whether `value`, the rest of a line after a " Tag=", is a recorded tag
  // or event.
  bool IsRecorded(std::string_view value) const;
  // The HashValue of every recorded tag and event.
  HashSet ValueHashes() const;

  // Calls `fn(event, records)` for every recorded event that `line` carries,
  // with the number of records of that event.
  template <typename Fn>
  void ForEachEvent(std::string_view line, Fn fn) const;

 private:
  // Notes the length of a non-empty value; false for an empty one.
  bool Add(std::string_view value);
  bool HasLength(size_t size) const { return size < has_length_.size() && has_length_[size]; }

  // A cheap filter before hashing: most rests of lines have a length that
  // no recorded value has.
  std::vector<bool> has_length_;
  std::unordered_set<std::string_view> light_tags_;
  std::unordered_map<std::string_view, std::vector<size_t>> events_;
};

// Calls `fn(after)` for every " Tag=" in `text`, in order, with the position
// just after it.
template <typename Fn>
void ForEachTagKey(std::string_view text, Fn fn) {
  ForEachOccurrence(text, kTagKey, [&](size_t pos) { fn(pos + kTagKey.size()); });
}

template <typename Fn>
void TagLinks::ForEachEvent(std::string_view line, Fn fn) const {
  ForEachTagKey(line, [&](size_t after) {
    std::string_view value = line.substr(after);
    if (!HasLength(value.size())) return;
    if (auto found = events_.find(value); found != events_.end()) fn(found->first, found->second.size());
  });
}

// The end of the line of `text` that holds position `from`: where the next
// line terminator starts, or the end of the text.
size_t LineEndFrom(std::string_view text, size_t from);

// Values longer than this are not hashed when their mark is found: a line
// holding many marks would have its rest hashed once for each.
inline constexpr size_t kHashedValueMax = 256;

// Where " Tag=" stands in `text`. With `hash_values`, also the hash of the
// rest of each line after it, taken while the text is at hand (a thread
// looks for the marks during the pass); 0 for a value longer than
// kHashedValueMax. The end of a line is looked for once, however many marks
// it holds.
TagMarkList FindTagMarks(std::string_view text, bool hash_values);

// A walk over the marks of " Tag=" in the map's text as read. Most lines
// reach the linking step unchanged, as views into that text; a line among
// them can only link if one of these marks falls inside it, which is
// cheaper to ask than to search the line. Lines must be asked for in text
// order.
class TagMarks {
 public:
  TagMarks(std::string_view text, std::span<const char* const> marks) : text_(text), marks_(marks) {}
  // The same, also told where " Tag=" stands in the line buffer's arena
  // (KeptMarks), so that a rewritten or inserted line can be passed over
  // unread when none stands in it.
  TagMarks(std::string_view text, std::span<const char* const> marks, std::span<const char* const> kept_marks)
      : text_(text), marks_(marks), kept_marks_(kept_marks), kept_marks_known_(true) {}

  bool IsUnchangedLine(std::string_view line) const {
    return line.data() >= text_.data() && line.data() < text_.data() + text_.size();
  }

  // The first position in [from, to) of `lines` whose line is not an
  // unchanged one that ends before the next mark not yet passed, or `to`:
  // most lines are, and such a line holds no mark.
  size_t SkipUnmarked(const LineBuffer& lines, size_t from, size_t to) const;

  // Whether " Tag=" starts inside `line`, an unchanged line.
  bool AnyWithin(std::string_view line);
  // Whether " Tag=" may start inside `line`, a rewritten or inserted one.
  bool AnyWithinKept(std::string_view line) const;

 private:
  std::string_view text_;
  std::span<const char* const> marks_;
  size_t next_ = 0;
  std::span<const char* const> kept_marks_;  // in address order
  bool kept_marks_known_ = false;
};

// Where " Tag=" stands in the arena of `lines`, in address order: every
// rewritten or inserted line that holds one holds one of these. (Room that
// rewrites left may add some that no line holds.)
std::vector<const char*> KeptMarks(const LineBuffer& lines);

// The lines that link, in order: where each stands as the walk that found
// them began, whether it carries a recorded light tag, and the indices of
// the event records it carries, which stand in `events` from `first_event`
// on.
struct LinkingLines {
  struct Line {
    size_t view;
    bool light_tag;
    size_t first_event;
    size_t event_count;
    bool operator==(const Line&) const = default;
  };
  std::vector<Line> lines;
  std::vector<size_t> events;

  void Append(const LinkingLines& more);
  std::span<const size_t> EventsOf(const Line& line) const {
    return {events.data() + line.first_event, line.event_count};
  }
};

// The lines among positions [begin, end) of `lines` that carry a recorded
// light tag or event. Only lines that were rewritten or inserted, and lines
// as read that hold a mark, are looked at.
LinkingLines FindLinkingLinesIn(const LineBuffer& lines, const TagLinks& tag_links, TagMarks& marks,
                                size_t begin, size_t end);

// What a walk of links did: lights renamed, sounds given times.
struct LinkCounts {
  size_t lights = 0;
  size_t sounds = 0;
};

inline constexpr std::string_view kDefaultMaxReCheckTime = "7.000000";
inline constexpr std::string_view kDefaultMinReCheckTime = "3.000000";

// Makes the links of `linking` in `lines`, whose line `view` stands at
// `view + inserted` (each line inserted here is counted in `inserted`).
// Every line inserted goes directly below an opening line at or above the
// line in hand, and only opening lines at or above it are rewritten, so a
// linking line's text is still the one it was found by. `lines` gives
// operator[], FindActorStart (the nearest "Begin Actor" line above, line 0
// excluded), Set (a new text, if any) and Insert(pos, text, inserted).
// `before_line(view)` is called before the links of each linking line.
template <typename Lines, typename BeforeLine>
void MakeLinks(Lines& lines, const LinkingLines& linking, const std::vector<Converter::S_RLEvent>& records,
               int64_t& inserted, LinkCounts& counts, BeforeLine before_line) {
  size_t last_sound = SIZE_MAX;  // the opening line of the last sound given times
  for (const LinkingLines::Line& link : linking.lines) {
    const size_t i = link.view;
    // Where view line i stands now.
    auto here = [&] { return i + static_cast<size_t>(inserted); };
    before_line(i);
    if (link.light_tag) {
      // Renaming twice would change nothing, so one rename serves every
      // recorded tag the line carries.
      const size_t start = lines.FindActorStart(here());
      const std::optional<std::string> renamed = RenameClass(lines[start], "Light", "DistanceLightning");
      if (renamed) ++counts.lights;
      lines.Set(start, renamed);
    }
    for (size_t record_index : linking.EventsOf(link)) {
      const Converter::S_RLEvent& record = records[record_index];
      const size_t start = lines.FindActorStart(here());
      if (!Contains(lines[start], kAmbientSoundClass)) continue;
      const std::string_view min_time = record.minLightningTime.empty()
                                            ? kDefaultMinReCheckTime
                                            : std::string_view(record.minLightningTime);
      const std::string_view max_time = record.maxLightningTime.empty()
                                            ? kDefaultMaxReCheckTime
                                            : std::string_view(record.maxLightningTime);
      lines.Insert(start + 1, "    minReCheckTime=" + std::string(min_time), inserted);
      lines.Insert(start + 1, "    maxReCheckTime=" + std::string(max_time), inserted);
      // Every line of an actor finds the same opening line, which the
      // insertions below it do not move.
      if (start != last_sound) ++counts.sounds;
      last_sound = start;
    }
  }
}

}  // namespace t3d
