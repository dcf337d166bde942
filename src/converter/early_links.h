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
#include "converter/tag_links.h"

namespace t3d {

// What the lightning handlers record during a pass.
struct LightningRecords {
  std::vector<std::string> light_tags;
  std::vector<Converter::S_RLEvent> events;

  bool empty() const { return light_tags.empty() && events.empty(); }
};

// Whether two sets of records make the same links: the same light tags
// that can link (empty ones link nothing, and a tag counts once), and the
// same events with the same times, in order.
bool SameLinks(const LightningRecords& a, const std::vector<std::string>& light_tags,
               const std::vector<Converter::S_RLEvent>& events);

class EarlyLinks {
 public:
  // `predicted`: the records the pass will make, in the map `text` as
  // read. No batch adds more than `line_limit` lines in all.
  EarlyLinks(LightningRecords predicted, std::string_view text, size_t line_limit);

  // The lines [from, to) of `lines`, final as far as the pass goes, as the
  // links will leave them. Line `from` is an opening line, or 0, and line
  // `to` a line as read; `marks` are where " Tag=" stands in the text of
  // those lines, with the hashes of the values after them (FindTagMarks).
  struct Batch {
    enum class Kind {
      kUnlinked,  // no link changes them: hand on the lines as they are
      kLinked,    // hand on `linked` in their place
      kUnknown,   // their links cannot be told here: hand on none of them
    };
    Kind kind;
    std::span<const std::string_view> linked;
  };
  Batch Link(const LineBuffer& lines, size_t from, size_t to, std::span<const char* const> marks,
             std::span<const size_t> value_hashes);

  // Whether some batch went linked.
  bool linked_any() const { return !copies_.empty(); }

  // Whether the links after the pass, with `light_tags` and `events` and
  // the linking lines `linking` of the whole map, are those the batches
  // were given above `handed_to` (the end of the lines handed on).
  bool Matches(const std::vector<std::string>& light_tags, const std::vector<Converter::S_RLEvent>& events,
               const LinkingLines& linking, size_t handed_to) const;
  // Once those links are made: whether `lines` hold what the linked
  // batches showed, where they now stand.
  bool LinesMatch(const LineBuffer& lines) const;
  // The lines handed on, the inserted ones included: where the lines not
  // handed on start once the links are made.
  size_t LinesOut(size_t handed_to) const { return handed_to + static_cast<size_t>(inserted_); }

 private:
  // Whether some line as read holds one of `marks` with a recorded value.
  bool MayLink(std::span<const char* const> marks, std::span<const size_t> value_hashes) const;

  const LightningRecords predicted_;
  const TagLinks tag_links_;
  const HashSet value_hashes_;
  const std::string_view text_;
  const size_t line_limit_;
  LinkingLines linking_;           // the linking lines of the linked batches
  int64_t inserted_ = 0;           // lines the linked batches added
  std::deque<std::string> texts_;  // the lines the links rewrote or added
  struct Copy {
    size_t start;  // where its first line stands once the links are made
    std::vector<std::string_view> lines;
  };
  std::deque<Copy> copies_;
};

}  // namespace t3d
