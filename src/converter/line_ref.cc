#include "converter/line_ref.h"

#include <iterator>
#include <new>

namespace t3d {

LineRef LineRef::Long(const LongLine* record) {
  const uint64_t address = Address(reinterpret_cast<const char*>(record));
  // A record is a small allocation of the program's own; on a system that
  // placed one beyond 48 bits the map cannot be held this way at all.
  if ((address >> kAddressBits) != 0) throw std::bad_alloc();
  return LineRef(address | (uint64_t{kLongSize} << kAddressBits));
}

void LongLines::TakeFrom(LongLines& other) {
  records_.insert(records_.end(), std::make_move_iterator(other.records_.begin()),
                  std::make_move_iterator(other.records_.end()));
  other.records_.clear();
}

LineRef LongLines::Keep(std::string_view line) {
  records_.push_back(std::make_unique<LongLine>(LongLine{line.data(), line.size()}));
  return LineRef::Long(records_.back().get());
}

}  // namespace t3d
