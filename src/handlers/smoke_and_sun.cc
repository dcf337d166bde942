// Smoke and sun light.
//
// The target game makes smoke with two actors, a hose that emits it and a
// destination it drifts to. A source smoke actor becomes the destination,
// and a hose at the same place is added as a block of its own just above
// it. A sun light becomes a distant light, which needs an explicit radius
// and, unless the map sets one, full brightness.

#include <string>

#include "converter/converter.h"
#include "converter/patterns.h"

namespace t3d {

void Converter::HandleSmoke(size_t index) {
  const size_t end = FindActorEnd(index);
  // The blank keeps properties whose name merely ends in Location (such as
  // OldLocation) out. The line is copied whole, indentation and all.
  constexpr std::string_view kLocationKey = " Location=";
  std::string location;
  if (UnclosedRun* run = RunFor(index, end)) {
    if (auto found = run->First(run->Holding(kLocationKey), run->ViewOf(index) + 1, run->end())) {
      location = run->Line(*found);
    }
  } else {
    for (size_t pos = index + 1; pos < end; ++pos) {
      if (Contains(lines[pos], kLocationKey)) {
        location = lines[pos];
        break;
      }
    }
  }
  SetLine(index, RenameClass(lines[index], "Smoke01", "SmokeHoseDest"));
  // Each line goes in at `index`, pushing the ones before it down, so the
  // block is inserted from its last line up.
  InsertLine(index, "End Actor");
  InsertLine(index, location);
  InsertLine(index, "Begin Actor Class=SmokeHose");
}

void Converter::HandleSunLight(size_t index) {
  const size_t end = FindActorEnd(index);
  constexpr std::string_view kBrightnessKey = " LightBrightness=";
  bool has_brightness = false;
  if (UnclosedRun* run = RunFor(index, end)) {
    has_brightness = run->First(run->Holding(kBrightnessKey), run->ViewOf(index) + 1, run->end()).has_value();
  } else {
    for (size_t pos = index + 1; pos < end && !has_brightness; ++pos) {
      has_brightness = Contains(lines[pos], kBrightnessKey);
    }
  }
  SetLine(index, RenameClass(lines[index], "SunLight", "DistantLightActor"));
  InsertLine(index + 1, "    NewLightRadius=2816");
  if (!has_brightness) InsertLine(index + 1, "    LightBrightness=255");
}

}  // namespace t3d
