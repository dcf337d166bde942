#include "converter/text_buffer.h"

#include <cstring>
#include <utility>

namespace t3d {

TextBuffer TextBuffer::WithRoom(size_t capacity) {
  TextBuffer buffer;
  buffer.block_ = std::make_unique<ByteBlock>(capacity + 1);
  buffer.block_->data()[0] = '\0';
  return buffer;
}

TextBuffer TextBuffer::Borrow(std::string_view text) {
  if (text.empty() || (text.back() != '\n' && text.back() != '\r')) return TextBuffer(std::string(text));
  TextBuffer buffer;
  buffer.borrowed_ = text.data();
  buffer.size_ = text.size();
  return buffer;
}

void TextBuffer::Resize(size_t size) {
  if (borrowed_) Reserve(size_);  // the NUL after the text is written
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
  std::memcpy(larger.data(), std::as_const(*this).data(), size);
  larger.Resize(size);
  *this = std::move(larger);
}

}  // namespace t3d
