// Navigation path nodes.

#include "converter/converter.h"

namespace t3d {

void Converter::HandlePathNode(size_t) {}

}  // namespace t3d
