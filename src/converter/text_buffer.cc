#include "converter/text_buffer.h"

#include <cstring>

namespace t3d {

TextBuffer TextBuffer::WithRoom(size_t capacity) {
  TextBuffer buffer;
  buffer.block_ = std::make_unique<ByteBlock>(capacity + 1);
  buffer.block_->data()[0] = '\0';
  return buffer;
}

void TextBuffer::Resize(size_t size) {
  if (!block_ && size <= string_.size()) {
    string_.resize(size);
    return;
  }
  // A string grows into a block: a string would fill what it grows by.
  if (size > capacity()) Reserve(size);
  size_ = size;
  block_->data()[size] = '\0';
}

void TextBuffer::Reserve(size_t capacity) {
  if (block_ && capacity <= this->capacity()) return;
  TextBuffer larger = WithRoom(capacity);
  const size_t size = this->size();
  std::memcpy(larger.data(), data(), size);
  larger.Resize(size);
  *this = std::move(larger);
}

}  // namespace t3d
