// The links made between lightning actors and the lights and sounds they
// name, once the whole map has been seen (the handlers in
// handlers/lightning.cc collect the tags and events during the pass): a
// light whose Tag a Lightning actor names as its LightTag becomes a
// DistanceLightning actor, and an ambient sound whose Tag a RandomLightning
// actor fires as its Event is given that actor's re-check times.

#include <future>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "converter/converter.h"
#include "converter/early_links.h"
#include "converter/large_map.h"
#include "converter/patterns.h"
#include "converter/progress.h"
#include "converter/tag_links.h"

namespace t3d {

namespace {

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
// The walk is that of the links over their linking lines, without the
// insertions, at the cost of one lookup per " Tag=". An inserted line that
// holds "Begin Actor" (a lightning time may be any text) would move the
// opening line that the sound lines below it find; then every line carrying
// an event counts, ambient sound or not, which can only count more.
LinkGrowth CountLinkGrowth(Converter& converter, const TagLinks& tag_links, const LinkingLines& linking) {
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
  for (const LinkingLines::Line& link : linking.lines) {
    if (link.event_count == 0) continue;
    const size_t i = link.view;
    tag_links.ForEachEvent(converter.lines[i], [&](std::string_view event, size_t records) {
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

}  // namespace

void Converter::ProcessLightningEvents() {
  if (lightTags.empty() && rlEvents.empty()) return;
  // When the pass recorded what was told before it, the lines handed on
  // were walked for their links with these very records (early_links.h).
  const bool told =
      early_links_ && finished_lines_ != nullptr && early_links_->SameRecords(lightTags, rlEvents);
  if (early_links_ && early_links_->linked_any() && !told) StopWritingEarly();
  std::optional<TagLinks> own_links;
  const TagLinks& tag_links = told ? early_links_->tag_links() : own_links.emplace(lightTags, rlEvents);
  const TagMarkList tag_marks = TakeTagMarks();
  const bool may_link =
      !tuning_.search_text_for_links || lines_given_ || AnyLineMayLink(lines, tag_links, tag_marks);
  // The walk covers the lines as they stand now. Every line it inserts goes
  // directly below an opening line at or above the line in hand, so view
  // line i is found at i + inserted, and its text there is still the one it
  // had when the walk began: only opening lines at or above the line in hand
  // are ever rewritten. So the lines that link are found first, from the
  // lines as they stand, and the links made after.
  const size_t view_count = lines.size();
  const LinkingLines linking = may_link ? FindLinkingLinesOfMap(tag_links, tag_marks, told) : LinkingLines();
  if (!rlEvents.empty()) {
    const LinkGrowth growth = CountLinkGrowth(*this, tag_links, linking);
    if (growth.lines > link_line_limit) {
      throw ConversionError(t3dconv::ErrorKind::kTooManyLightningLinks, 0,
                            LinkGrowthMessage(growth, link_line_limit));
    }
  }
  Progress progress("Info: Post-processing ", messages_, progress_hook_, t3dconv::Phase::kLinking);
  const bool linked_early = early_links_ && PrepareLinksOfLinesHandedOn(linking);
  // The converter's own lines, as MakeLinks takes them.
  struct BufferLines {
    Converter& converter;
    std::string_view operator[](size_t pos) const { return converter.lines[pos]; }
    size_t FindActorStart(size_t k) { return converter.FindActorStart(k); }
    void Set(size_t pos, const std::optional<std::string>& text) { converter.SetLine(pos, text); }
    void Insert(size_t pos, std::string_view text, int64_t& count) { converter.InsertLine(pos, text, count); }
  } buffer_lines{*this};
  int64_t inserted = 0;
  size_t next = 0;  // the first position whose progress is not yet reported
  LinkCounts counts;
  MakeLinks(buffer_lines, linking, rlEvents, inserted, counts, [&](size_t i) {
    // Only linking lines insert, so nothing was inserted since `next` and
    // the stretch is reported at once, as if line by line.
    progress.UpdateRange(next, i, lines.size());
    progress.Update(i, lines.size());
    next = i + 1;
  });
  linked.lights += counts.lights;
  linked.sounds += counts.sounds;
  progress.UpdateRange(next, view_count, lines.size());
  progress.Finish();
  if (linked_early) CheckLinksOfLinesHandedOn();
}

LinkingLines Converter::FindLinkingLinesOfMap(const TagLinks& tag_links, const TagMarkList& tag_marks,
                                              bool told) const {
  // The rewritten and inserted lines, mostly polygon lines, are many, and
  // reading each for " Tag=" costs more than searching the arena whole.
  const std::vector<const char*> kept_marks = KeptMarks(lines);
  TagMarks marks(lines.input(), tag_marks.marks, kept_marks);
  if (!told) return FindLinkingLinesIn(lines, tag_links, marks, 0, lines.size());
  return early_links_->LinkingLinesAround(lines.size(), [&](size_t from, size_t to) {
    return FindLinkingLinesIn(lines, tag_links, marks, from, to);
  });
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
