// Progress lines, printed as a walk over the map passes each tenth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "converter/converter.h"

namespace t3d {

class Progress {
 public:
  // `label` is the text before the percentage, e.g. "Info: Processing ".
  Progress(std::string_view label, const MessageSink& messages) : label_(label), messages_(messages) {}

  // Reports position `i` of a walk over a buffer of `count` lines.
  //
  // The quotient is taken in single precision and only then widened, so
  // some tenths are never printed: 7/10f is just below 0.7 and gives 69.
  // A multiple of ten is printed whenever it differs from the previous
  // percentage, so it can appear again after insertions pulled it down.
  void Update(size_t i, size_t count) {
    float quotient = static_cast<float>(i) / static_cast<float>(count);
    auto percentage = static_cast<int32_t>(static_cast<double>(quotient) * 100.0);
    if (percentage % 10 == 0 && percentage != last_ && messages_) {
      messages_(std::string(label_) + std::to_string(percentage) + "%");
    }
    last_ = percentage;
  }

 private:
  std::string_view label_;
  const MessageSink& messages_;
  int32_t last_ = 0;
};

}  // namespace t3d
