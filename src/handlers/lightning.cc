// Lightning actors and random lightning.
//
// A source Lightning actor plays thunder and flashes the lights whose Tag
// equals its LightTag. The target game splits this up: the actor becomes an
// ambient sound (DynamicAmbientSound when it drives lights, UIThunder when it
// only thunders) and the lights themselves become DistanceLightning actors.
// A RandomLightning actor fires its Event at random intervals; in the target
// game the ambient sound that carries that event as its Tag re-checks at the
// same intervals instead. Lights and sounds may stand anywhere in the map, so
// the handlers here collect the tags and events during the pass, and
// converter/lightning_links.cc links them afterwards.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "converter/converter.h"
#include "converter/early_links.h"
#include "converter/patterns.h"
#include "converter/text_lines.h"

namespace t3d {

namespace {

constexpr std::string_view kLightTagKey = "LightTag=";

// ---------------------------------------------------------------------------
// Lightning blocks

constexpr std::string_view kDefaultSoundLine = "    Sounds(0)=Sound'Environment.Thunder10'";
constexpr std::string_view kDefaultRadiusLine = "    TransientSoundRadius=5000.000000";

// What a Lightning block has shown so far while its lines are scanned.
struct LightningScan {
  explicit LightningScan(std::vector<std::string>& tags) : light_tags(tags) {}
  std::vector<std::string>& light_tags;
  bool has_light_tag = false;
  bool has_radius = false;
  std::string sound_name;
};

// A line action returns the new text of the line, or nothing to keep it.
using LightningAction = std::optional<std::string> (*)(LightningScan&, std::string_view line);

std::optional<std::string> RecordLightTag(LightningScan& scan, std::string_view line) {
  scan.has_light_tag = true;
  if (auto tag = RestAfter(line, kLightTagKey)) scan.light_tags.emplace_back(*tag);
  return std::nullopt;
}

// The target keeps its sounds in slots; the thunder goes to the first one.
// The source wrote the sound name in double quotes, which a Sound'...'
// reference must not contain.
std::optional<std::string> RewriteThunderSound(LightningScan& scan, std::string_view line) {
  auto sound = RestAfter(line, "ThunderSound=");
  if (!sound) return std::nullopt;
  scan.sound_name = RemoveDoubleQuotes(*sound);
  return "    Sounds(0)=Sound'" + scan.sound_name + "'";
}

// The value carries over unchanged; only the key is the target's.
std::optional<std::string> RenameThunderRadius(LightningScan& scan, std::string_view line) {
  scan.has_radius = true;
  auto match = FindFollowedBy(line, "Thunder", "Radius=");
  if (!match) return std::nullopt;
  return ReplaceMatch(line, *match, "TransientSound");
}

struct LightningRule {
  std::string_view key;
  LightningAction action;
};

// Every rule is tried on every line, in this order, each on the line as the
// previous rule left it.
const LightningRule kLightningRules[] = {
    {kLightTagKey, RecordLightTag},
    {"ThunderSound=", RewriteThunderSound},
    {"ThunderRadius=", RenameThunderRadius},
};

// ---------------------------------------------------------------------------
// RandomLightning blocks

// The first rule whose key a line holds applies to it, and no other. A rule
// with a field copies the rest of the line after the key into the record; the
// rule without one marks an actor that only fires its event, which the target
// game calls a SpecialEvent.
struct RandomLightningRule {
  std::string_view key;
  std::string Converter::S_RLEvent::*field;
};

const RandomLightningRule kRandomLightningRules[] = {
    {"Event=", &Converter::S_RLEvent::event},
    {"MaxLightningTime=", &Converter::S_RLEvent::maxLightningTime},
    {"MinLightningTime=", &Converter::S_RLEvent::minLightningTime},
    {"bSpawnsLightning=False", nullptr},
};

// ---------------------------------------------------------------------------
// The lines of a run of unclosed blocks that lightning handlers read

// Lines holding a light tag and no key that the rules rewrite are only read,
// so each handler needs the tags of those among them it has not read
// before: the handler above, whose block holds them all, read the same text.
// The tags are kept as a set, so a text read once is enough. Lines the rules
// rewrite are worked through line by line; each rewrite takes away the key
// it found (or the quotes), so they are few.
class LightningLines : public UnclosedRun::Index {
 public:
  explicit LightningLines(UnclosedRun& /*run*/) {}

  void Note(size_t view, std::string_view text) override {
    const bool rewritten = Contains(text, "ThunderSound=") || Contains(text, "ThunderRadius=");
    const bool tag_only = !rewritten && Contains(text, kLightTagKey);
    SetMember(rewritten_, view, rewritten);
    SetMember(tag_only_, view, tag_only);
    // A new text of the line is a tag not yet read.
    SetMember(unread_, view, tag_only);
  }

  const LineSet& rewritten() const { return rewritten_; }
  const LineSet& tag_only() const { return tag_only_; }
  const LineSet& unread() const { return unread_; }
  void Read(size_t view) { unread_.erase(view); }

 private:
  LineSet rewritten_;
  LineSet tag_only_;
  LineSet unread_;
};

// The lines of a run by the random-lightning rule that applies to them: the
// first whose key they hold. The last line of each kind within a block
// gives the record its value, and any line of the last kind renames it.
class RandomLightningLines : public UnclosedRun::Index {
 public:
  explicit RandomLightningLines(UnclosedRun& /*run*/) {}

  void Note(size_t view, std::string_view text) override {
    for (size_t r = 0; r < std::size(kRandomLightningRules); ++r) {
      if (Contains(text, kRandomLightningRules[r].key)) {
        for (size_t other = r + 1; other < std::size(kRandomLightningRules); ++other)
          by_rule_[other].erase(view);
        by_rule_[r].insert(view);
        return;
      }
      by_rule_[r].erase(view);
    }
  }

  const LineSet& ByRule(size_t r) const { return by_rule_[r]; }

 private:
  std::array<LineSet, std::size(kRandomLightningRules)> by_rule_;
};

}  // namespace

void Converter::HandleLightning(size_t index) {
  const size_t end = FindActorEnd(index);
  LightningScan scan(lightTags);
  auto scan_line = [&](size_t pos) {
    for (const LightningRule& rule : kLightningRules) {
      const std::string_view line = lines[pos];
      if (Contains(line, rule.key)) SetLine(pos, rule.action(scan, line));
    }
  };
  if (UnclosedRun* run = RunFor(index, end)) {
    LightningLines& found = run->Get<LightningLines>();
    const size_t first = run->ViewOf(index) + 1;
    scan.has_light_tag = run->First(found.tag_only(), first, run->end()).has_value();
    for (size_t view : run->Within(found.unread(), first, run->end())) {
      lightTags.emplace_back(*RestAfter(run->Line(view), kLightTagKey));
      found.Read(view);
    }
    for (size_t view : run->Within(found.rewritten(), first, run->end())) scan_line(run->Position(view));
  } else {
    for (size_t pos = index + 1; pos < end; ++pos) scan_line(pos);
  }
  // Both defaults go directly below the opening line, so the one inserted
  // last (the radius) ends up on top.
  if (scan.sound_name.empty()) InsertLine(index + 1, kDefaultSoundLine);
  if (!scan.has_radius) InsertLine(index + 1, kDefaultRadiusLine);
  SetLine(index,
          RenameClass(lines[index], "Lightning", scan.has_light_tag ? "DynamicAmbientSound" : "UIThunder"));
}

void Converter::HandleRandomLightning(size_t index) {
  const size_t end = FindActorEnd(index);
  S_RLEvent record;
  auto apply = [&](const RandomLightningRule& rule, std::string_view line) {
    if (rule.field) {
      if (auto value = RestAfter(line, rule.key)) record.*rule.field = std::string(*value);
    } else {
      SetLine(index, RenameClass(lines[index], "RandomLightning", "SpecialEvent"));
    }
  };
  if (UnclosedRun* run = RunFor(index, end)) {
    // Later lines overwrite the values of earlier ones, so only the last
    // line of each kind counts.
    const RandomLightningLines& found = run->Get<RandomLightningLines>();
    const size_t first = run->ViewOf(index) + 1;
    for (size_t r = 0; r < std::size(kRandomLightningRules); ++r) {
      if (auto last = run->Last(found.ByRule(r), first, run->end()))
        apply(kRandomLightningRules[r], run->Line(*last));
    }
  } else {
    for (size_t pos = index + 1; pos < end; ++pos) {
      const std::string_view line = lines[pos];
      for (const RandomLightningRule& rule : kRandomLightningRules) {
        if (!Contains(line, rule.key)) continue;
        apply(rule, line);
        break;
      }
    }
  }
  // Without an event the times have nothing to attach to.
  if (!record.event.empty()) rlEvents.push_back(std::move(record));
}

}  // namespace t3d

namespace t3d {

// The handlers read the lines of their own block, below the opening line,
// as they find them. Those lines are still as read when no handler before
// works on them: when every block that a handler converted above stops at
// an "End Actor" line above this opening line. Each handler then records
// from the lines as read what it is told here.
std::optional<LightningRecords> Converter::PredictLightningRecords(size_t most_actors) const {
  LightningRecords records;
  size_t actors = 0;
  const std::span<const RuleLine> rules = rule_lines_.lines;
  size_t previous_handler = SIZE_MAX;  // the index in `rules` of the last handler's line
  for (size_t r = 0; r < rules.size(); ++r) {
    const Rule& rule = *rules[r].rule;
    if (rule.action != Rule::Action::kHandler) continue;
    const bool lightning = rule.handler == &Converter::HandleLightning;
    const bool random_lightning = rule.handler == &Converter::HandleRandomLightning;
    if ((lightning || random_lightning) && previous_handler != SIZE_MAX &&
        !HoldsEndActor(rules[previous_handler].index, rules[r].index)) {
      return std::nullopt;  // a block above runs into this one
    }
    previous_handler = r;
    if (!lightning && !random_lightning) continue;
    if (++actors > most_actors) return std::nullopt;
    const size_t index = rules[r].index;
    size_t end = index;
    while (end < lines.size() && !Contains(lines[end], "End Actor")) ++end;
    if (end == lines.size()) end = 0;  // no closing line: nothing is read
    if (lightning) {
      for (size_t pos = index + 1; pos < end; ++pos) {
        if (!Contains(lines[pos], kLightTagKey)) continue;
        if (auto tag = RestAfter(lines[pos], kLightTagKey)) records.light_tags.emplace_back(*tag);
      }
      continue;
    }
    S_RLEvent record;
    for (size_t pos = index + 1; pos < end; ++pos) {
      for (const RandomLightningRule& rule_of_line : kRandomLightningRules) {
        if (!Contains(lines[pos], rule_of_line.key)) continue;
        if (rule_of_line.field) {
          if (auto value = RestAfter(lines[pos], rule_of_line.key)) record.*rule_of_line.field = *value;
        }
        break;
      }
    }
    if (!record.event.empty()) records.events.push_back(std::move(record));
  }
  return records;
}

}  // namespace t3d
