#include "converter/early_links.h"

#include <algorithm>
#include <set>
#include <utility>

#include "converter/patterns.h"

namespace t3d {

namespace {

constexpr std::string_view kBeginActor = "Begin Actor";

// A copy of a stretch of the map's lines, its line 0 being line `first`
// of the map, that MakeLinks makes links in as in the map itself. It is a
// gap buffer, as the map is: the links insert below opening lines further
// and further down.
class LinkWindow {
 public:
  LinkWindow(std::vector<std::string_view> lines, size_t first, std::deque<std::string>& texts)
      : slots_(std::move(lines)), first_(first), texts_(texts) {
    gap_begin_ = gap_end_ = slots_.size();
  }

  size_t size() const { return slots_.size() - GapSize(); }
  std::string_view operator[](size_t pos) const { return slots_[Slot(pos)]; }

  // As the map's FindActorStart: the nearest line at or above `k`, line 0
  // of the map excluded, that holds "Begin Actor", or `k` when none does.
  // One it would look for above the copy makes the copy fail.
  size_t FindActorStart(size_t k) {
    if (begin_known_ && k >= begin_at_) {
      if (k <= scanned_to_) return begin_at_;
      for (size_t pos = k; pos > scanned_to_; --pos) {
        if (Contains((*this)[pos], kBeginActor)) return Found(pos, k);
      }
      scanned_to_ = k;
      return begin_at_;
    }
    for (size_t pos = k + 1; pos-- > 0;) {
      if (first_ + pos == 0) return k;
      if (Contains((*this)[pos], kBeginActor)) return Found(pos, k);
    }
    failed_ = true;
    return k;
  }

  void Set(size_t pos, const std::optional<std::string>& text) {
    if (!text) return;
    texts_.push_back(*text);
    slots_[Slot(pos)] = texts_.back();
    begin_known_ = false;
  }

  void Insert(size_t pos, std::string_view text, int64_t& count) {
    texts_.emplace_back(text);
    if (gap_begin_ == gap_end_) Grow();
    MoveGapTo(pos);
    slots_[gap_begin_++] = texts_.back();
    ++count;
    // A line inserted below the remembered opening line moves the lines
    // scanned; one that opens a block itself (a lightning time may be any
    // text) makes the scan start again.
    if (Contains(text, kBeginActor) || pos <= begin_at_) {
      begin_known_ = false;
    } else if (pos <= scanned_to_) {
      ++scanned_to_;
    }
  }

  bool failed() const { return failed_; }

  std::vector<std::string_view> Lines() const {
    std::vector<std::string_view> lines;
    lines.reserve(size());
    lines.insert(lines.end(), slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(gap_begin_));
    lines.insert(lines.end(), slots_.begin() + static_cast<std::ptrdiff_t>(gap_end_), slots_.end());
    return lines;
  }

 private:
  size_t GapSize() const { return gap_end_ - gap_begin_; }
  size_t Slot(size_t pos) const { return pos < gap_begin_ ? pos : pos + GapSize(); }

  size_t Found(size_t at, size_t k) {
    begin_known_ = true;
    begin_at_ = at;
    scanned_to_ = k;
    return at;
  }

  void Grow() {
    const size_t extra = std::max<size_t>(64, slots_.size() / 2);
    slots_.insert(slots_.begin() + static_cast<std::ptrdiff_t>(gap_end_), extra, std::string_view());
    gap_end_ += extra;
  }

  void MoveGapTo(size_t pos) {
    const auto at = [&](size_t slot) { return slots_.begin() + static_cast<std::ptrdiff_t>(slot); };
    if (pos < gap_begin_) {
      std::move_backward(at(pos), at(gap_begin_), at(gap_end_));
      gap_end_ -= gap_begin_ - pos;
      gap_begin_ = pos;
    } else if (pos > gap_begin_) {
      const size_t count = pos - gap_begin_;
      std::move(at(gap_end_), at(gap_end_ + count), at(gap_begin_));
      gap_begin_ += count;
      gap_end_ += count;
    }
  }

  std::vector<std::string_view> slots_;
  size_t gap_begin_ = 0;
  size_t gap_end_ = 0;
  const size_t first_;
  std::deque<std::string>& texts_;
  bool failed_ = false;
  // The last opening line found: no line in (begin_at_, scanned_to_]
  // holds "Begin Actor", and line begin_at_ does.
  bool begin_known_ = false;
  size_t begin_at_ = 0;
  size_t scanned_to_ = 0;
};

std::set<std::string_view> LinkingTags(const std::vector<std::string>& tags) {
  std::set<std::string_view> linking;
  for (const std::string& tag : tags) {
    if (!tag.empty()) linking.insert(tag);
  }
  return linking;
}

bool SameEvents(const std::vector<Converter::S_RLEvent>& a, const std::vector<Converter::S_RLEvent>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.event == y.event && x.maxLightningTime == y.maxLightningTime &&
           x.minLightningTime == y.minLightningTime;
  });
}

// The linking lines `first` up to `last` of `linking`, their views counted
// from `start`.
LinkingLines Rebased(const LinkingLines& linking, size_t first, size_t last, size_t start) {
  LinkingLines part;
  for (size_t n = first; n <= last; ++n) {
    LinkingLines::Line line = linking.lines[n];
    const std::span<const size_t> events = linking.EventsOf(line);
    line.view -= start;
    line.first_event = part.events.size();
    part.lines.push_back(line);
    part.events.insert(part.events.end(), events.begin(), events.end());
  }
  return part;
}

}  // namespace

EarlyLinks::EarlyLinks(LightningRecords predicted, std::string_view text, size_t line_limit,
                       size_t copy_share)
    : copy_share_(copy_share),
      predicted_(std::move(predicted)),
      tag_links_(predicted_.light_tags, predicted_.events),
      value_hashes_(tag_links_.ValueHashes()),
      text_(text),
      line_limit_(line_limit) {}

bool EarlyLinks::MayLink(std::span<const char* const> marks, std::span<const size_t> value_hashes) const {
  size_t line_end = 0;
  for (size_t m = 0; m < marks.size(); ++m) {
    const size_t hash = m < value_hashes.size() ? value_hashes[m] : 0;
    if (hash != 0) {
      if (value_hashes_.Contains(hash)) return true;
      continue;
    }
    const size_t after = static_cast<size_t>(marks[m] - text_.data()) + kTagKey.size();
    if (after > line_end) line_end = LineEndFrom(text_, after);
    if (tag_links_.IsRecorded(text_.substr(after, line_end - after))) return true;
  }
  return false;
}

// The opening lines of the actors of linking lines, asked for in order:
// the nearest line at or above a line, none above `from` and not line 0,
// that holds "Begin Actor"; `from` when none does. Each line is looked at
// once.
class OpeningLines {
 public:
  OpeningLines(const LineBuffer& lines, size_t from) : lines_(lines), looked_to_(from), found_(from) {}

  size_t Of(size_t view) {
    for (size_t pos = view + 1; pos-- > looked_to_;) {
      if (pos > 0 && Contains(lines_[pos], kBeginActor)) {
        found_ = pos;
        break;
      }
    }
    looked_to_ = std::max(looked_to_, view + 1);
    return found_;
  }

 private:
  const LineBuffer& lines_;
  size_t looked_to_;  // the lines from `from` up to it were looked at
  size_t found_;      // the nearest opening line among them
};

std::optional<EarlyLinks::Copy> EarlyLinks::CopyLinked(const LineBuffer& lines, const LinkingLines& linking,
                                                       size_t first, size_t last, size_t start,
                                                       int64_t& inserted) {
  const size_t end = linking.lines[last].view + 1;
  std::vector<std::string_view> copy;
  copy.reserve(end - start);
  lines.ForEachSpan(start, end, [&](std::span<const LineRef> part) {
    for (LineRef line : part) copy.push_back(line.view());
  });
  LinkWindow window(std::move(copy), start, texts_);
  int64_t window_inserted = 0;
  LinkCounts counts;
  MakeLinks(window, Rebased(linking, first, last, start), predicted_.events, window_inserted, counts,
            [](size_t) {});
  if (window.failed()) return std::nullopt;
  Copy linked{start + static_cast<size_t>(inserted), {}};
  const std::vector<std::string_view> linked_lines = window.Lines();
  linked.lines.reserve(linked_lines.size());
  for (std::string_view line : linked_lines) linked.lines.push_back(long_lines_.Refer(line));
  inserted += window_inserted;
  return linked;
}

std::optional<std::vector<EarlyLinks::Piece>> EarlyLinks::Link(const LineBuffer& lines, size_t from,
                                                               size_t to, std::span<const char* const> marks,
                                                               std::span<const size_t> value_hashes) {
  lines_seen_ += to - from;
  // A line the pass rewrote is not among the marks; should one link, the
  // links after the pass find it, and the check before them stops the
  // writing.
  if (!MayLink(marks, value_hashes)) return std::vector<Piece>();
  TagMarks walk_marks(text_, marks);
  LinkingLines linking = FindLinkingLinesIn(lines, tag_links_, walk_marks, from, to);
  // Each event a line carries adds two lines at most.
  if (static_cast<size_t>(inserted_) + 2 * linking.events.size() > line_limit_) return std::nullopt;
  // The links of a line work from its opening line down to it: only those
  // stretches, joined where they meet, go as copies; the lines between
  // them (`from` and `to` of a piece without a copy) as they are.
  std::vector<Piece> pieces;
  std::vector<Copy> copies;
  std::vector<size_t> copy_pieces;  // the piece of each copy
  int64_t inserted = inserted_;
  size_t copied = 0;
  OpeningLines opening_lines(lines, from);
  for (size_t n = 0; n < linking.lines.size();) {
    const size_t start = opening_lines.Of(linking.lines[n].view);
    size_t last = n;
    while (last + 1 < linking.lines.size() &&
           opening_lines.Of(linking.lines[last + 1].view) <= linking.lines[last].view + 1) {
      ++last;
    }
    std::optional<Copy> copy = CopyLinked(lines, linking, n, last, start, inserted);
    if (!copy) return std::nullopt;
    const size_t done = pieces.empty() ? from : pieces.back().to;
    if (start > done) pieces.push_back({done, start, {}});
    copy_pieces.push_back(pieces.size());
    pieces.push_back({start, linking.lines[last].view + 1, {}});
    copied += pieces.back().to - start;
    copies.push_back(std::move(*copy));
    n = last + 1;
  }
  // Where links are dense the copies cost more than writing the lines
  // early saves: the 36 MB lightning map, whose every light links, took
  // 0.34 s handed on linked and 0.28 s written after the links. So the
  // handing on ends once the copies would hold more than a share of the
  // lines handed on (Tuning::linked_copy_share).
  copied_lines_ += copied;
  if (copied_lines_ > lines_seen_ / copy_share_) return std::nullopt;
  if (!pieces.empty() && pieces.back().to < to) pieces.push_back({pieces.back().to, to, {}});
  // The copies are kept while this lives; their pieces show them.
  for (size_t c = 0; c < copies.size(); ++c) {
    copies_.push_back(std::move(copies[c]));
    pieces[copy_pieces[c]].linked = copies_.back().lines;
  }
  inserted_ = inserted;
  linking_count_ += linking.lines.size();
  walked_.push_back({from, to, std::move(linking)});
  return pieces;
}

bool EarlyLinks::SameRecords(const std::vector<std::string>& light_tags,
                             const std::vector<Converter::S_RLEvent>& events) const {
  if (!SameEvents(predicted_.events, events)) return false;
  // The handlers record the tags in the order told, unless a run of
  // unclosed blocks had them read once for several actors.
  return predicted_.light_tags == light_tags || LinkingTags(predicted_.light_tags) == LinkingTags(light_tags);
}

bool EarlyLinks::Matches(const LinkingLines& linking, size_t handed_to) const {
  size_t count = 0;
  while (count < linking.lines.size() && linking.lines[count].view < handed_to) ++count;
  if (count != linking_count_) return false;
  // The stretches walked are all above `handed_to`, and the links after
  // the pass took their lines from them, so any other line there that
  // links went as it was.
  return true;
}

bool EarlyLinks::LinesMatch(const LineBuffer& lines) const {
  for (const Copy& copy : copies_) {
    if (copy.start + copy.lines.size() > lines.size()) return false;
    for (size_t n = 0; n < copy.lines.size(); ++n) {
      if (lines[copy.start + n] != copy.lines[n].view()) return false;
    }
  }
  return true;
}

}  // namespace t3d
