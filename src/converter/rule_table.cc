#include "converter/rule_table.h"

#include <algorithm>
#include <array>
#include <vector>

#include "converter/converter.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace t3d {

namespace {

using Action = Rule::Action;

constexpr Rule ClassRename(std::string_view contains, std::string_view from, std::string_view to) {
  return Rule{contains, Action::kRename, {}, {}, from, to, nullptr, {}};
}

constexpr Rule ReferenceRename(std::string_view name, std::string_view to) {
  return Rule{name, Action::kRename, name, to, {}, {}, nullptr, {}};
}

// For names that stand both in object references and after "Class=".
constexpr Rule ReferenceAndClassRename(std::string_view name, std::string_view to) {
  return Rule{name, Action::kRename, name, to, name, to, nullptr, {}};
}

constexpr Rule Special(std::string_view contains, Action action) {
  return Rule{contains, action, {}, {}, {}, {}, nullptr, {}};
}

constexpr Rule Handler(std::string_view contains, void (Converter::*handler)(size_t),
                       std::string_view targets) {
  return Rule{contains, Action::kHandler, {}, {}, {}, {}, handler, targets};
}

// Order matters: a line is handled by the first rule it matches. Bare names
// catch every line that mentions them (opening line or reference) unless an
// earlier "Actor Class=" rule claims it; longer class names come before the
// shorter ones they begin with.
const Rule kRules[] = {
    ReferenceAndClassRename("WOTZoneInfo", "ZoneInfo"),
    ClassRename("Actor Class=PrimitiveInfo", "PrimitiveInfo", "SpecialEvent"),
    Handler("Actor Class=RandomLightning", &Converter::HandleRandomLightning,
            "SpecialEvent (when it does not spawn lightning)"),
    Handler("Actor Class=WotPathNode", &Converter::HandlePathNode, "AlarmPoint or PathNode"),
    ReferenceRename("WotPathNode", "NavigationPoint"),
    ReferenceAndClassRename("MashadarPathNode", "NavigationPoint"),
    Handler("Actor Class=CommonAngrealSpawnPool", &Converter::HandleCommonASP, "ArbitItem"),
    ReferenceRename("CommonAngrealSpawnPool", "ArbitItem"),
    Handler("Actor Class=UncommonAngrealSpawnPool", &Converter::HandleUncommonASP, "ArbitItem"),
    ReferenceRename("UncommonAngrealSpawnPool", "ArbitItem"),
    Handler("Actor Class=RareAngrealSpawnPool", &Converter::HandleRareASP, "ArbitItem"),
    ReferenceRename("RareAngrealSpawnPool", "ArbitItem"),
    ClassRename("Actor Class=RainCyd", "RainCyd", "RainEmitter"),
    ClassRename("Actor Class=LampFlame01", "LampFlame01", "SpriteEmitter"),
    ClassRename("Actor Class=Flame01", "Flame01", "SpriteEmitter"),
    Handler("Actor Class=Lightning", &Converter::HandleLightning, "DynamicAmbientSound or UIThunder"),
    Handler("Actor Class=AndilayRoot", &Converter::HandleAndilayRoot, "NaliFruit"),
    ReferenceRename("AndilayRoot", "NaliFruit"),
    ClassRename("Actor Class=candle", "candle", "Candle"),
    ClassRename("Actor Class=ParticleSprayer", "ParticleSprayer", "UIParticleEmitter"),
    Handler("Actor Class=SkullTorchWith", &Converter::HandleSkullTorch, "Sconce"),
    Handler("Actor Class=BoxyLamp", &Converter::HandleBoxyLamp, "Lantern"),
    Handler("Actor Class=GothicLamp", &Converter::HandleGothicLamp, "Sconce"),
    Handler("Actor Class=CandleStandA", &Converter::HandleCandleStandA, "Lamp1"),
    ClassRename("Actor Class=HangingLightChain", "HangingLightChain", "SmallWire"),
    ClassRename("Actor Class=HangingLight", "HangingLight", "Lantern2"),
    ClassRename("Actor Class=Skull ", "Skull", "MaleHead"),
    Handler("Actor Class=BarrelTap", &Converter::HandleBarrelTap, "Barrel"),
    ClassRename("Actor Class=twotriangles", "twotriangles", "ScaledSprite"),
    Handler("Actor Class=MordethStatue", &Converter::HandleMordethStatue, "MonkStatue"),
    Handler("Actor Class=Smoke01", &Converter::HandleSmoke, "SmokeHoseDest, after a new SmokeHose"),
    Handler("Actor Class=SunLight", &Converter::HandleSunLight, "DistantLightActor"),
    ClassRename("Actor Class=TeleporterWithEffects", "TeleporterWithEffects", "Teleporter"),
    ClassRename("Actor Class=LockableMover", "LockableMover", "Mover"),
    ClassRename("Actor Class=ExplodingMover", "ExplodingMover", "Mover"),
    ClassRename("Actor Class=SpecialEffectsTrigger", "SpecialEffectsTrigger", "StochasticTrigger"),
    ClassRename("Actor Class=Chunk05", "Chunk05", "WallFragments"),
    Special("Actor Class=", Action::kItemRename),
    Special("Begin Polygon", Action::kPolygonFlags),
};

constexpr size_t kRuleCount = sizeof kRules / sizeof kRules[0];

// Finds the first rule a line contains without trying every rule.
//
// Rules are grouped by the first byte of their text, and the many rules that
// begin with "Actor Class=" by the first byte after it, so that a position
// of the line is only compared with the few rules that can start there.
// Every rule text begins with a capital letter; most lines of a map (brush
// vertices: blanks, digits, signs) have few of them, and the scan skips the
// rest sixteen bytes at a time.
class RuleIndex {
 public:
  static constexpr std::string_view kActorClass = "Actor Class=";

  RuleIndex() {
    for (size_t r = 0; r < kRuleCount; ++r) {
      std::string_view text = kRules[r].contains;
      if (text.starts_with(kActorClass) && text.size() > kActorClass.size()) {
        by_class_byte_[Byte(text[kActorClass.size()])].push_back(r);
      } else if (text == kActorClass) {
        any_class_ = r;
      } else {
        by_byte_[Byte(text[0])].push_back(r);
      }
      if (text[0] < 'A' || text[0] > 'Z') all_capitals_ = false;
    }
  }

  const Rule* Find(std::string_view line) const {
    size_t best = kRuleCount;
    const char* data = line.data();
    const size_t size = line.size();
    size_t pos = 0;
#ifdef __SSE2__
    if (all_capitals_) {
      // Signed compare after a bias: bytes 'A'..'Z' map to the lowest 26 values.
      const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80 - 'A'));
      const __m128i limit = _mm_set1_epi8(static_cast<char>(0x80 + 26 - 0x100));
      for (; pos + 16 <= size && best > 0; pos += 16) {
        __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
        __m128i capitals = _mm_cmplt_epi8(_mm_add_epi8(chunk, bias), limit);
        for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(capitals)); mask != 0; mask &= mask - 1) {
          TryAt(line, pos + static_cast<size_t>(__builtin_ctz(mask)), best);
        }
      }
    }
#endif
    for (; pos < size && best > 0; ++pos) TryAt(line, pos, best);
    return best < kRuleCount ? &kRules[best] : nullptr;
  }

 private:
  static unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

  // Lowers `best` to the first rule whose text starts at `pos`.
  void TryAt(std::string_view line, size_t pos, size_t& best) const {
    std::string_view rest = line.substr(pos);
    for (size_t r : by_byte_[Byte(line[pos])]) {
      if (r >= best) break;  // groups are in rule order
      if (rest.starts_with(kRules[r].contains)) best = r;
    }
    if (line[pos] == 'A' && rest.starts_with(kActorClass)) {
      std::string_view cls = rest.substr(kActorClass.size());
      if (!cls.empty()) {
        for (size_t r : by_class_byte_[Byte(cls[0])]) {
          if (r >= best) break;
          if (cls.starts_with(kRules[r].contains.substr(kActorClass.size()))) best = r;
        }
      }
      best = std::min(best, any_class_);
    }
  }

  std::array<std::vector<size_t>, 256> by_byte_;
  std::array<std::vector<size_t>, 256> by_class_byte_;
  size_t any_class_ = kRuleCount;  // the rule "Actor Class=" itself
  bool all_capitals_ = true;
};

}  // namespace

std::span<const Rule> Rules() { return kRules; }

const Rule* FindRule(std::string_view line) {
  static const RuleIndex index;
  return index.Find(line);
}

const Rule* FindRuleByScanning(std::string_view line) {
  for (const Rule& rule : kRules) {
    if (line.find(rule.contains) != std::string_view::npos) return &rule;
  }
  return nullptr;
}

}  // namespace t3d
