// Lightning actors, random lightning, and the links made between them and
// the lights and sounds they name once the whole map has been seen.

#include "converter/converter.h"

namespace t3d {

void Converter::HandleLightning(size_t) {}

void Converter::HandleRandomLightning(size_t) {}

void Converter::ProcessLightningEvents() {}

}  // namespace t3d
