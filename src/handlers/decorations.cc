// Lamps, torches, statues and props.

#include "converter/converter.h"

namespace t3d {

void Converter::HandleBoxyLamp(size_t) {}
void Converter::HandleGothicLamp(size_t) {}
void Converter::HandleSkullTorch(size_t) {}
void Converter::HandleCandleStandA(size_t) {}
void Converter::HandleMordethStatue(size_t) {}
void Converter::HandleBarrelTap(size_t) {}
void Converter::HandleAndilayRoot(size_t) {}

}  // namespace t3d
