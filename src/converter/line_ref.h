// A line of a map in eight bytes: where its text is and how long it is.
//
// A map holds one of these for every line, so on a map of short lines they
// are most of its memory: a view (pointer and size, sixteen bytes) would
// cost twice as much as a map of empty lines is long. A user-space address
// fits in 48 bits on every system the converter runs on, which leaves 16
// for the size of nearly every line. A line of 65,535 bytes or more (or,
// should a system give higher addresses, a line there) is kept as a
// LongLine record elsewhere, which the reference points to instead: such
// lines are rare and long, so their records cost next to nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace t3d {

// Where a long line is: what a LineRef cannot hold itself.
struct LongLine {
  const char* data = nullptr;
  size_t size = 0;
};

class LineRef {
 public:
  // An empty line with no text.
  constexpr LineRef() = default;

  // Whether `line` can be held without a record.
  static bool Fits(std::string_view line) {
    return line.size() < kLongSize && (Address(line.data()) >> kAddressBits) == 0;
  }
  // `line`, which must fit.
  static LineRef Short(std::string_view line) {
    return LineRef(Address(line.data()) | (uint64_t{line.size()} << kAddressBits));
  }
  // The line `record` describes; the record must outlive every copy.
  static LineRef Long(const LongLine* record);

  std::string_view view() const {
    const char* at = reinterpret_cast<const char*>(static_cast<uintptr_t>(bits_ & kAddressMask));
    const auto size = static_cast<size_t>(bits_ >> kAddressBits);
    if (size != kLongSize) [[likely]] {
      return {at, size};
    }
    const auto* record = reinterpret_cast<const LongLine*>(at);
    return {record->data, record->size};
  }
  operator std::string_view() const { return view(); }
  const char* data() const { return view().data(); }
  size_t size() const { return view().size(); }
  bool empty() const { return size() == 0; }

 private:
  static constexpr int kAddressBits = 48;
  static constexpr uint64_t kAddressMask = (uint64_t{1} << kAddressBits) - 1;
  static constexpr size_t kLongSize = 0xFFFF;  // the size field of a reference to a record

  static uint64_t Address(const char* at) { return reinterpret_cast<uintptr_t>(at); }
  constexpr explicit LineRef(uint64_t bits) : bits_(bits) {}

  uint64_t bits_ = 0;
};

// The records of the long lines of a map, each where it stays until the
// list goes (the references point to them).
class LongLines {
 public:
  // A reference to `line`: by itself when it fits, else through a record
  // kept here.
  LineRef Refer(std::string_view line) { return LineRef::Fits(line) ? LineRef::Short(line) : Keep(line); }
  // Takes the records of `other` over; references to them stay valid.
  void TakeFrom(LongLines& other);
  void Clear() { records_.clear(); }

 private:
  LineRef Keep(std::string_view line);

  std::vector<std::unique_ptr<LongLine>> records_;
};

}  // namespace t3d
