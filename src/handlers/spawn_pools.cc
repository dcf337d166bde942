// Item spawn pools.

#include "converter/converter.h"

namespace t3d {

void Converter::HandleASP(size_t, std::span<const std::string_view>, std::string_view) {}

void Converter::HandleCommonASP(size_t index) { HandleASP(index, kCommonPoolItems, "CommonAngrealSpawnPool"); }

void Converter::HandleUncommonASP(size_t index) {
  HandleASP(index, kUncommonPoolItems, "UncommonAngrealSpawnPool");
}

void Converter::HandleRareASP(size_t index) { HandleASP(index, kRarePoolItems, "RareAngrealSpawnPool"); }

}  // namespace t3d
