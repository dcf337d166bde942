// The lightning links of the lines the pass hands on, made before they go.
//
// The links after the pass may change any line of the map: a light
// anywhere becomes a DistanceLightning when a Lightning actor anywhere names
// its Tag, and an ambient sound anywhere gets the times of the
// RandomLightning actors firing it. Lines handed on while the pass goes on
// (to be written meanwhile) would then have to be written again. So the
// records the lightning handlers will make are told before the pass, from
// the lightning actors' own lines (Converter::PredictLightningRecords), and
// a batch of lines handed on that the links change goes as a copy with its
// links made, by the code that makes them after the pass (MakeLinks).
//
// After the pass the records are known. When they are the ones told before
// and the walk of the links finds, among the lines handed on, the same
// linking lines, the links after the pass make the same changes there that
// the copies show; the converter checks that too (Matches, LinesMatch) and
// otherwise stops the handing on, which has the map written whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "converter/converter.h"
#include "converter/line_buffer.h"
#include "converter/line_ref.h"
#include "converter/tag_links.h"

namespace t3d {

// What the lightning handlers record during a pass.
struct LightningRecords {
  std::vector<std::string> light_tags;
  std::vector<Converter::S_RLEvent> events;

  bool empty() const { return light_tags.empty() && events.empty(); }
};

class EarlyLinks {
 public:
  // `predicted`: the records the pass will make, in the map `text` as
  // read. No batch adds more than `line_limit` lines in all, and at most
  // one line in `copy_share` of those handed on goes as a copy.
  EarlyLinks(LightningRecords predicted, std::string_view text, size_t line_limit, size_t copy_share);

  // The lines [from, to) of `lines`, final as far as the pass goes, as the
  // links will leave them. Line `from` is an opening line, or 0, and line
  // `to` a line as read; `marks` are where " Tag=" stands in the text of
  // those lines, with the hashes of the values after them (FindTagMarks).
  // The lines go in pieces, in order: the lines [from, to) of the map as
  // they are, or (`linked` not empty) a copy of them with links made. None
  // when no link changes them: they go as they are. Nothing when their
  // links cannot be told here: none of them may go.
  struct Piece {
    size_t from;
    size_t to;
    std::span<const LineRef> linked;
  };
  std::optional<std::vector<Piece>> Link(const LineBuffer& lines, size_t from, size_t to,
                                         std::span<const char* const> marks,
                                         std::span<const size_t> value_hashes);

  // Whether some batch went linked.
  bool linked_any() const { return !copies_.empty(); }

  // Whether the pass recorded what was told: then the links after it may
  // take the linking lines the batches found (LinkingLinesAround).
  bool SameRecords(const std::vector<std::string>& light_tags,
                   const std::vector<Converter::S_RLEvent>& events) const;
  const TagLinks& tag_links() const { return tag_links_; }
  // The linking lines of the whole map, the walks of the batches taken for
  // the stretches they walked: `walk(from, to)` finds those of the rest.
  template <typename Walk>
  LinkingLines LinkingLinesAround(size_t count, Walk walk) const;

  // Whether the linking lines `linking` of the whole map are, above
  // `handed_to` (the end of the lines handed on), those the batches were
  // linked by: no line that went as it was links.
  bool Matches(const LinkingLines& linking, size_t handed_to) const;
  // Once those links are made: whether `lines` hold what the linked
  // batches showed, where they now stand.
  bool LinesMatch(const LineBuffer& lines) const;
  // The lines handed on, the inserted ones included: where the lines not
  // handed on start once the links are made.
  size_t LinesOut(size_t handed_to) const { return handed_to + static_cast<size_t>(inserted_); }

 private:
  struct Copy {
    size_t start;  // where its first line stands once the links are made
    std::vector<LineRef> lines;
  };
  // A copy of the lines from `start` to linking line `last` of `linking`
  // with the links of its lines `first` to `last` made, adding to
  // `inserted` the lines they add; nothing when they cannot be made here.
  std::optional<Copy> CopyLinked(const LineBuffer& lines, const LinkingLines& linking, size_t first,
                                 size_t last, size_t start, int64_t& inserted);

  const size_t copy_share_;
  // Whether some line as read holds one of `marks` with a recorded value.
  bool MayLink(std::span<const char* const> marks, std::span<const size_t> value_hashes) const;

  const LightningRecords predicted_;
  const TagLinks tag_links_;
  const HashSet value_hashes_;
  const std::string_view text_;
  const size_t line_limit_;
  // The stretches the batches walked for linking lines, with what they
  // found.
  struct Walked {
    size_t from;
    size_t to;
    LinkingLines found;
  };
  std::vector<Walked> walked_;
  size_t linking_count_ = 0;  // linking lines found in all
  // The lines of the batches, and those of them copied.
  size_t lines_seen_ = 0;
  size_t copied_lines_ = 0;
  int64_t inserted_ = 0;           // lines the linked batches added
  std::deque<std::string> texts_;  // the lines the links rewrote or added
  LongLines long_lines_;           // the records of the long lines of the copies
  std::deque<Copy> copies_;
};

template <typename Walk>
LinkingLines EarlyLinks::LinkingLinesAround(size_t count, Walk walk) const {
  LinkingLines all;
  size_t pos = 0;
  for (const Walked& stretch : walked_) {
    all.Append(walk(pos, stretch.from));
    all.Append(stretch.found);
    pos = stretch.to;
  }
  all.Append(walk(pos, count));
  return all;
}

}  // namespace t3d
