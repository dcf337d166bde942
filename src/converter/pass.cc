// The conversion pass: one walk over the map, line by line.

#include <algorithm>
#include <chrono>

#include "converter/converter.h"
#include "converter/early_links.h"
#include "converter/patterns.h"
#include "converter/progress.h"
#include "converter/renames.h"
#include "converter/rule_scan.h"
#include "converter/rule_table.h"

namespace t3d {

namespace {

constexpr size_t kPrefetchAhead = 8;

// Waits for a thread's result, if any, when it goes.
struct WaitFor {
  std::future<TagMarkList>& result;
  ~WaitFor() {
    if (result.valid()) result.wait();
  }
};

}  // namespace

// Does what the rule of `line`, now at `pos`, says. Once a handler has
// recorded something the lightning links look for, the marks they need are
// looked for.
void Converter::ApplyRule(const RuleLine& line, size_t pos) {
  const Rule& rule = *line.rule;
  switch (rule.action) {
    case Rule::Action::kRename:
      if (rule.rename_references) {
        SetLine(pos, RenameReference(lines[pos], rule.source_class, rule.target_class));
      }
      if (rule.rename_class) SetLine(pos, RenameClass(lines[pos], rule.source_class, rule.target_class));
      break;
    case Rule::Action::kHandler:
      (this->*rule.handler)(pos);
      if (!pending_tag_marks_.valid() && !tag_marks_ && (!lightTags.empty() || !rlEvents.empty())) {
        pending_tag_marks_ = StartFindingTagMarks();
      }
      break;
    case Rule::Action::kItemRename:
      RenameItemClass(pos, line.text);
      break;
    case Rule::Action::kPolygonFlags: {
      // The handler looks for "Flags=" itself and leaves a line without
      // one alone, so a line still as scanned needs no search here.
      const std::string_view now = lines[pos];
      const bool as_scanned = now.data() == line.text.data() && now.size() == line.text.size();
      if (as_scanned || Contains(line.text, "Flags=")) HandleFlags(pos);
      break;
    }
  }
}

bool Converter::parseT3D() {
  Progress progress("Info: Processing ", messages_, progress_hook_, t3dconv::Phase::kConverting);
  // The marks are looked for once a lightning actor has recorded what the
  // links look for, or before the pass for the links of the lines handed
  // on; they are waited for before the pass is left, whether it ends or
  // fails, so the thread never outlives the text it reads.
  const WaitFor wait_for_marks{pending_tag_marks_};
  if (finished_lines_ != nullptr) PrepareToLinkEarly();
  // The walk covers the lines as they were when it began (the view), so
  // lines that handlers insert are never visited and a handler's rewrite of
  // a later line never triggers a rule. View line i stands at
  // i + lineOffset. Only lines that some rule applies to need a visit;
  // between them the buffer does not change, and the progress rule is
  // applied to the whole stretch at once.
  const size_t view_count = rule_lines_.view_count;
  size_t next = 0;
  const std::span<const RuleLine> rule_lines = rule_lines_.lines;
  for (size_t k = 0; k < rule_lines.size(); ++k) {
    const RuleLine& line = rule_lines[k];
    // The lines a rule applies to lie far apart in a large map, so each
    // would be read from memory when its turn came; asking for one a few
    // turns ahead has it in the cache by then: the dry run of the realistic
    // 105 MB benchmark map takes 12 to 13 % less CPU time. (The prefetches
    // stay in this loop: GCC drops a call to a function that only
    // prefetches, as a call without effect.)
    if (k + kPrefetchAhead < rule_lines.size()) {
      // A line of sixty bytes or more (most polygon lines) lies across two
      // cache lines; its end, where the polygon's flags stand, is asked for
      // too. The byte after a line can always be read.
      const std::string_view ahead = rule_lines[k + kPrefetchAhead].text;
      __builtin_prefetch(ahead.data());
      __builtin_prefetch(ahead.data() + ahead.size());
    }
    progress.UpdateRange(next, line.index, lines.size());
    progress.Update(line.index, lines.size());
    next = line.index + 1;
    SweepRunTo(line.index);
    const size_t pos = line.index + static_cast<size_t>(lineOffset);
    const Rule& rule = *line.rule;
    // Polygon lines, most of the lines visited, are never opening lines.
    if (finished_lines_ != nullptr && !hand_on_ended_ && rule.action != Rule::Action::kPolygonFlags &&
        pos >= lines_handed_on_ + tuning_.hand_on_lines) {
      HandOnLinesAbove(pos);
    }
    ApplyRule(line, pos);
  }
  progress.UpdateRange(next, view_count, lines.size());
  progress.Finish();
  EndRun();
  if (pending_tag_marks_.valid()) tag_marks_ = pending_tag_marks_.get();
  ProcessLightningEvents();
  // Lines handed on with links that the links after the pass did not
  // check (ProcessLightningEvents replaced, say) must not be written.
  if (early_links_ && early_links_->linked_any() && !early_links_checked_) StopWritingEarly();
  return true;
}

void Converter::SweepRunTo(size_t view) {
  // The lines of a run above this one, and this one, are final before any
  // rule looks at them.
  if (!run_) return;
  if (view < run_->end()) {
    run_->SweepTo(view);
  } else {
    EndRun();
  }
}

bool Converter::CanHandOnLines() const {
  return UsesThreads(tuning_, buffer_.input().size()) && form_.encoding == FormEncoding::kUtf8;
}

void Converter::HandFinishedLinesTo(FinishedLines& to) {
  if (!CanHandOnLines()) return;
  finished_lines_ = &to;
  buffer_.OnChangeOfHandedOut([this] {
    finished_lines_->Stop();
    finished_lines_ = nullptr;
  });
}

void Converter::StopHandingOnLines() {
  finished_lines_ = nullptr;
  buffer_.ForgetHandedOut();
}

void Converter::StopWritingEarly() {
  if (finished_lines_ != nullptr) finished_lines_->Stop();
  StopHandingOnLines();
}

void Converter::HandOnLinesAbove(size_t pos) {
  // The lines of a run above this one are final already (swept), and no
  // handler works above the opening line of its own block.
  if (!Contains(lines[pos], "Begin Actor")) return;
  std::vector<EarlyLinks::Piece> linked;
  if (early_links_) {
    // The links are told by where the lines handed on end in the text.
    if (!buffer_.InInput(lines[pos])) return;
    TagMarkList found;
    const auto [marks, value_hashes] = MarksAbove(pos, found);
    std::optional<std::vector<EarlyLinks::Piece>> pieces =
        early_links_->Link(lines, lines_handed_on_, pos, marks, value_hashes);
    if (!pieces) {
      // The lines handed on so far keep their links; no more go.
      hand_on_ended_ = true;
      return;
    }
    linked = std::move(*pieces);
  }
  const std::span<const LineRef> as_they_are = buffer_.HandOut(lines_handed_on_, pos);
  if (linked.empty()) {
    finished_lines_->Take({&as_they_are, 1});
  } else {
    std::vector<std::span<const LineRef>> pieces;
    for (const EarlyLinks::Piece& piece : linked) {
      pieces.push_back(piece.linked.empty()
                           ? as_they_are.subspan(piece.from - lines_handed_on_, piece.to - piece.from)
                           : piece.linked);
    }
    finished_lines_->Take(pieces);
  }
  lines_handed_on_ = pos;
  text_handed_on_ = lines[pos].data();
}

std::pair<std::span<const char* const>, std::span<const size_t>> Converter::MarksAbove(size_t pos,
                                                                                       TagMarkList& found) {
  const std::string_view text = buffer_.input();
  const char* const begin = text_handed_on_ == nullptr ? text.data() : text_handed_on_;
  const char* const end = lines[pos].data();
  if (pending_tag_marks_.valid() &&
      pending_tag_marks_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
    tag_marks_ = pending_tag_marks_.get();
  }
  if (!tag_marks_) {
    const auto offset = static_cast<size_t>(begin - text.data());
    found = FindTagMarks(text.substr(offset, static_cast<size_t>(end - begin)), true);
    return {found.marks, found.value_hashes};
  }
  const std::vector<const char*>& all = tag_marks_->marks;
  const auto first = static_cast<size_t>(std::lower_bound(all.begin(), all.end(), begin) - all.begin());
  const auto last = static_cast<size_t>(std::lower_bound(all.begin(), all.end(), end) - all.begin());
  return {std::span(all).subspan(first, last - first),
          std::span(tag_marks_->value_hashes).subspan(first, last - first)};
}

void Converter::PrepareToLinkEarly() {
  std::optional<LightningRecords> predicted =
      PredictLightningRecords(rule_lines_.view_count / tuning_.lightning_line_share);
  if (!predicted) {
    StopHandingOnLines();
    return;
  }
  if (predicted->empty()) return;  // no line will link: lines go as they are
  pending_tag_marks_ = StartFindingTagMarks();
  early_links_ = std::make_unique<EarlyLinks>(std::move(*predicted), buffer_.input(), link_line_limit,
                                              tuning_.linked_copy_share);
}

bool Converter::PrepareLinksOfLinesHandedOn(const LinkingLines& linking) {
  if (finished_lines_ == nullptr || !early_links_->linked_any()) return false;
  // A link works from its line's opening line down to it. The lines handed
  // on end above an opening line, so the links below them stay below them,
  // as long as that line still opens a block: a rewrite that took its
  // "Begin Actor" away (a class renamed with what follows it) joins the
  // lines below to the block above, and their links would reach up into
  // the lines handed on.
  const bool still_opens =
      lines_handed_on_ >= lines.size() || Contains(lines[lines_handed_on_], "Begin Actor");
  if (!still_opens || !early_links_->Matches(linking, lines_handed_on_)) {
    StopWritingEarly();
    return false;
  }
  // The links change lines handed on, which nothing may read meanwhile.
  finished_lines_->Drain();
  buffer_.ForgetHandedOut();
  return true;
}

void Converter::CheckLinksOfLinesHandedOn() {
  early_links_checked_ = true;
  if (!early_links_->LinesMatch(lines)) {
    StopWritingEarly();
    return;
  }
  // Any later change to the lines handed on (the user's renames) still
  // stops the writing.
  lines_handed_on_ = early_links_->LinesOut(lines_handed_on_);
  buffer_.HandOut(lines_handed_on_, lines_handed_on_);
}

bool Converter::HoldsEndActor(size_t from, size_t to) const {
  for (size_t pos = to; pos-- > from;) {
    if (Contains(lines[pos], "End Actor")) return true;
  }
  return false;
}

void Converter::ApplyRenames(const RenameTable& renames) {
  if (renames.class_count() > 0) RenameClassesAsRead(renames);
  if (renames.package_count() > 0) RenamePackagesEverywhere(renames);
}

void Converter::RenameClassesAsRead(const RenameTable& renames) {
  // Only lines holding a candidate are looked at. Lines still as read are
  // views into the input text, in the buffer in the order of the text, so
  // one walk pairs them with the candidates; candidates in lines that the
  // conversion rewrote are passed over.
  const std::string_view input = buffer_.input();
  const std::vector<size_t> candidates = FindRenameCandidates(input);
  std::vector<size_t> holding_candidates;  // positions of lines as read
  size_t next = 0;
  size_t pos = 0;
  lines.ForEach([&](std::string_view line) {
    const size_t here = pos++;
    if (next == candidates.size() || !buffer_.InInput(line)) return;
    const auto begin = static_cast<size_t>(line.data() - input.data());
    const size_t end = begin + line.size();
    while (next < candidates.size() && candidates[next] < begin) ++next;
    if (next == candidates.size() || candidates[next] >= end) return;
    while (next < candidates.size() && candidates[next] < end) ++next;
    holding_candidates.push_back(here);
  });
  for (size_t at : holding_candidates) {
    if (std::optional<std::string> renamed = RenameLine(lines[at], renames)) buffer_.Set(at, *renamed);
  }
}

void Converter::RenamePackagesEverywhere(const RenameTable& renames) {
  // Every line, rewritten and inserted ones too: the packages the built-in
  // conversion names are the user's to rename as well. A reference holds
  // an apostrophe, which most lines do not; a polygon's texture may name
  // its package without one.
  for (size_t pos = 0; pos < lines.size(); ++pos) {
    const std::string_view line = lines[pos];
    if (line.find('\'') == std::string_view::npos && !Contains(line, "Begin Polygon")) continue;
    if (std::optional<std::string> renamed = RenamePackages(line, renames)) buffer_.Set(pos, *renamed);
  }
}

// A placed item: the item class that stands right after "Class=" becomes
// its target. Item names never begin with one another, so at most one row
// fits a given "Class=".
void Converter::RenameItemClass(size_t pos, std::string_view text) {
  constexpr std::string_view kClassKey = "Class=";
  for (size_t hit = text.find(kClassKey); hit != std::string_view::npos;
       hit = text.find(kClassKey, hit + 1)) {
    if (const ItemRow* row = FindItemNameRow(text.substr(hit + kClassKey.size()))) {
      SetLine(pos, RenameClass(lines[pos], row->source, row->target));
      return;
    }
  }
}

}  // namespace t3d
