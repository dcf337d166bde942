// Smoke and sun light.

#include "converter/converter.h"

namespace t3d {

void Converter::HandleSmoke(size_t) {}

void Converter::HandleSunLight(size_t) {}

}  // namespace t3d
