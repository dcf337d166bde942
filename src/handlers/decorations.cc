// Lamps, torches, statues and props.
//
// The target game's meshes for these decorations face another way or come
// at another size, so each handler turns the actor's Rotation and scales
// its DrawScale, adds what the target class needs when the map leaves it
// unset, and renames the class. Every handler is described by data below;
// the walk itself is FixDecoration (property_fixup.h).

#include "converter/converter.h"
#include "handlers/property_fixup.h"

namespace t3d {

namespace {

using Kind = PropertyRule::Kind;
using Arithmetic = ScaleOperation::Arithmetic;

// --- BoxyLamp -> Lantern: half a turn about the vertical axis, half size,
// and no light of its own unless the map gives one.

constexpr PropertyRule kBoxyLampRotation{
    .kind = Kind::kRotation,
    .keys = {"Rotation="},
    .component = "Yaw",
    .increment = 32768,
    .defaults = {"    Rotation=(Yaw=32768)"},
};
constexpr PropertyRule kBoxyLampScale{
    .kind = Kind::kScale,
    .keys = {"DrawScale="},
    .scale = {Arithmetic::kDivideAsFloat, 2},
    .defaults = {"    DrawScale=0.500000"},
};
constexpr PropertyRule kBoxyLampLightType{
    .kind = Kind::kPresence,
    .keys = {"LightType="},
    .defaults = {"    LightType=LT_None"},
};
constexpr DecorationFix kBoxyLamp{
    .rules = {&kBoxyLampRotation, &kBoxyLampScale, &kBoxyLampLightType},
    .after_applying = AfterApplying::kTryNextRules,
    .stop = ScanStop::kWhenAllFound,
    .insertion_order = {&kBoxyLampRotation, &kBoxyLampScale, &kBoxyLampLightType},
    .renames = {{{"BoxyLamp", "Lantern"}}},
};

// --- GothicLamp and SkullTorchWith(out) -> Sconce: smaller. A torch
// without a DrawScale gets the same default as the lamp, 0.81.

constexpr PropertyRule kGothicLampScale{
    .kind = Kind::kScale,
    .keys = {"DrawScale="},
    .scale = {Arithmetic::kMultiplyAsDouble, 0.7},
    .defaults = {"    DrawScale=0.810000"},
};
constexpr DecorationFix kGothicLamp{
    .rules = {&kGothicLampScale},
    .after_applying = AfterApplying::kSkipRestOfLine,
    .stop = ScanStop::kAfterFirstApplyingLine,
    .insertion_order = {&kGothicLampScale},
    .renames = {{{"GothicLamp", "Sconce"}}},
};

constexpr PropertyRule kSkullTorchScale{
    .kind = Kind::kScale,
    .keys = {"DrawScale="},
    .scale = {Arithmetic::kMultiplyAsDouble, 0.6},
    .defaults = {"    DrawScale=0.810000"},
};
// The longer name goes first, or "Without" would be left behind "Sconce".
constexpr DecorationFix kSkullTorch{
    .rules = {&kSkullTorchScale},
    .after_applying = AfterApplying::kSkipRestOfLine,
    .stop = ScanStop::kAfterFirstApplyingLine,
    .insertion_order = {&kSkullTorchScale},
    .renames = {{{"SkullTorchWithout", "Sconce"}, {"SkullTorchWith", "Sconce"}}},
};

// --- CandleStandA -> Lamp1: smaller, an eighth of a turn, and a solid
// collision cylinder unless the map sets any collision or blocking. Every
// line is looked at, but one rule at most works on each.

constexpr PropertyRule kCandleStandScale{
    .kind = Kind::kScale,
    .keys = {"DrawScale="},
    .scale = {Arithmetic::kMultiplyAsDouble, 0.81},
    .defaults = {"    DrawScale=0.810000"},
};
constexpr PropertyRule kCandleStandRotation{
    .kind = Kind::kRotation,
    .keys = {"Rotation="},
    .component = "Yaw",
    .increment = 8192,
    .defaults = {"    Rotation=(Yaw=8192)"},
};
constexpr PropertyRule kCandleStandCollision{
    .kind = Kind::kPresence,
    .keys = {"Collision", "bBlock"},
    .defaults = {"    CollisionHeight=62.000000", "    CollisionRadius=8.000000", "    bBlockActors=True",
                 "    bBlockPlayers=True"},
};
constexpr DecorationFix kCandleStandA{
    .rules = {&kCandleStandScale, &kCandleStandRotation, &kCandleStandCollision},
    .after_applying = AfterApplying::kSkipRestOfLine,
    .stop = ScanStop::kNever,
    .insertion_order = {&kCandleStandScale, &kCandleStandRotation, &kCandleStandCollision},
    .renames = {{{"CandleStandA", "Lamp1"}}},
};

// --- MordethStatue (and its numbered variants) -> MonkStatue: a third of
// the size and a quarter turn. A DrawScale line without a usable value does
// not count, so the default scale is added beside it.

constexpr PropertyRule kMordethStatueScale{
    .kind = Kind::kScale,
    .keys = {"DrawScale="},
    .scale = {Arithmetic::kDivideAsFloat, 3},
    .valueless = ValuelessLine::kNotFoundSkipsRestOfLine,
    .defaults = {"    DrawScale=0.333333"},
};
constexpr PropertyRule kMordethStatueRotation{
    .kind = Kind::kRotation,
    .keys = {"Rotation="},
    .component = "Yaw",
    .increment = 16384,
    .defaults = {"    Rotation=(Yaw=16384)"},
};
constexpr DecorationFix kMordethStatue{
    .rules = {&kMordethStatueScale, &kMordethStatueRotation},
    .after_applying = AfterApplying::kTryNextRules,
    .stop = ScanStop::kWhenAllFound,
    .insertion_order = {&kMordethStatueRotation, &kMordethStatueScale},
    .renames = {{{"MordethStatue", "MonkStatue", ClassRename::Extent::kNameAndContinuation}}},
};

// --- BarrelTap -> Barrel: the target barrel lies on its side, a quarter
// turn about the roll axis.

constexpr PropertyRule kBarrelTapRotation{
    .kind = Kind::kRotation,
    .keys = {"Rotation="},
    .component = "Roll",
    .increment = 16384,
    .defaults = {"    Rotation=(Roll=16384)"},
};
constexpr DecorationFix kBarrelTap{
    .rules = {&kBarrelTapRotation},
    .after_applying = AfterApplying::kSkipRestOfLine,
    .stop = ScanStop::kAfterFirstApplyingLine,
    .insertion_order = {&kBarrelTapRotation},
    .renames = {{{"BarrelTap", "Barrel"}}},
};

// --- AndilayRoot -> NaliFruit: smaller.

constexpr PropertyRule kAndilayRootScale{
    .kind = Kind::kScale,
    .keys = {"DrawScale="},
    .scale = {Arithmetic::kMultiplyAsDouble, 0.8},
    .defaults = {"    DrawScale=0.800000"},
};
constexpr DecorationFix kAndilayRoot{
    .rules = {&kAndilayRootScale},
    .after_applying = AfterApplying::kSkipRestOfLine,
    .stop = ScanStop::kAfterFirstApplyingLine,
    .insertion_order = {&kAndilayRootScale},
    .renames = {{{"AndilayRoot", "NaliFruit"}}},
};

}  // namespace

void Converter::HandleBoxyLamp(size_t index) { FixDecoration(*this, index, kBoxyLamp); }

void Converter::HandleGothicLamp(size_t index) { FixDecoration(*this, index, kGothicLamp); }

void Converter::HandleSkullTorch(size_t index) { FixDecoration(*this, index, kSkullTorch); }

void Converter::HandleCandleStandA(size_t index) { FixDecoration(*this, index, kCandleStandA); }

void Converter::HandleMordethStatue(size_t index) { FixDecoration(*this, index, kMordethStatue); }

void Converter::HandleBarrelTap(size_t index) { FixDecoration(*this, index, kBarrelTap); }

void Converter::HandleAndilayRoot(size_t index) { FixDecoration(*this, index, kAndilayRoot); }

}  // namespace t3d
