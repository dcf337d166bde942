// The text of a map as read or decoded: a std::string handed in, bytes the
// reader sized without filling them first, or a text the caller holds,
// borrowed where it stands.
//
// Growing a std::string fills every new byte with zeros before anything can
// be written there. For a file about to be read into it, that fill is a
// whole pass over fresh memory, on one thread, ahead of a read that
// overwrites every byte anyway: for a 100 MB map, more time than the read's
// own copy. A TextBuffer made WithRoom skips it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "converter/big_vector.h"

namespace t3d {

class TextBuffer {
 public:
  TextBuffer() = default;
  // Takes `text` over as it is. Implicit, so that a string can be given
  // wherever a TextBuffer is taken.
  TextBuffer(std::string text) : string_(std::move(text)) {}
  TextBuffer(const char* text) : string_(text) {}
  TextBuffer(TextBuffer&&) noexcept = default;
  TextBuffer& operator=(TextBuffer&&) noexcept = default;

  // An empty text with room for `capacity` bytes that are not filled: write
  // them, then Resize over them.
  static TextBuffer WithRoom(size_t capacity);
  // `text` where it stands, not copied: its memory must stay, unchanged,
  // as long as the buffer. The lines of a map are read with the byte after
  // each (see LineBuffer), which past the last one lies outside `text`
  // unless it ends with a line terminator: a text that does not (or ends
  // with U+2028 or U+2029, which a map hardly ever does) is copied.
  static TextBuffer Borrow(std::string_view text);

  const char* data() const {
    if (block_) return block_->data();
    return borrowed_ ? borrowed_ : string_.data();
  }
  // For writing: a borrowed text is copied first, never written where it
  // stands.
  char* data() {
    if (borrowed_) Reserve(size_);
    return block_ ? block_->data() : string_.data();
  }
  size_t size() const { return block_ || borrowed_ ? size_ : string_.size(); }
  // How far data() can be written without a Reserve. A string given in,
  // and a borrowed text, has no room past its text.
  size_t capacity() const { return block_ ? block_->size() - 1 : size(); }

  // Makes the text its first `size` bytes, making room first if there is
  // not enough. Bytes past the old size are taken as they stand in memory:
  // the caller has written them, or will before they are read. The byte
  // after the text is a NUL, as after a std::string's (but for a borrowed
  // text, which Resize copies).
  void Resize(size_t size);
  // Makes room for `capacity` bytes, keeping the text: only the text, so
  // bytes written past it must be taken in by Resize first.
  void Reserve(size_t capacity);

  std::string_view view() const { return {data(), size()}; }
  // Implicit, so that a TextBuffer can be given wherever a view is taken.
  operator std::string_view() const { return view(); }

 private:
  std::string string_;                // the text, unless block_ or borrowed_ holds it
  std::unique_ptr<ByteBlock> block_;  // capacity() + 1 bytes: the text, a NUL, room
  const char* borrowed_ = nullptr;    // the caller's text, when borrowed
  size_t size_ = 0;                   // of the text in block_ or borrowed_
};

}  // namespace t3d
