#include "converter/line_arena.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace t3d {

namespace {

constexpr size_t kMinChunk = 64 * 1024;
constexpr size_t kMaxChunk = 16 << 20;
// The room for a text. Room beyond what it can count is recorded as 0, and
// such a line is never rewritten in place.
using Room = uint32_t;

// What the arena keeps in front of each line.
struct KeptHeader {
  const char* original_data;  // nullptr for an inserted line
  size_t original_size;
  Room room;  // bytes for the text and its line feed
  // Written as 0, so that every byte of the arena up to its end in use is
  // defined: the lightning links search it whole.
  uint32_t unused = 0;
};
// 24 bytes on a 64-bit system, 16 on a 32-bit one (WebAssembly).
static_assert(sizeof(KeptHeader) == sizeof(const char*) + sizeof(size_t) + sizeof(Room) + sizeof(uint32_t),
              "a header with padding would leave bytes of the arena undefined");

KeptHeader HeaderOf(std::string_view line) {
  KeptHeader header;
  std::memcpy(&header, line.data() - sizeof header, sizeof header);
  return header;
}

}  // namespace

void LineArena::Reset(size_t map_bytes) {
  // Rewrites and insertions take a few percent of a map's size; a quarter
  // of it is reserved address space, not memory, until written.
  first_chunk_ = std::clamp(map_bytes / 4, kMinChunk, kMaxChunk);
}

std::string_view LineArena::Rewrite(std::string_view old, std::string_view text) {
  const KeptHeader header = HeaderOf(old);
  const size_t needed = text.size() + 1;
  if (needed <= header.room) {
    // The memory is the arena's own, not const.
    char* room = const_cast<char*>(old.data());
    std::memmove(room, text.data(), text.size());  // `text` may lie in the old line
    room[text.size()] = '\n';
    return {room, text.size()};
  }
  // The old room is left behind; growing by half each time bounds what a
  // line leaves behind by twice its final room.
  const std::string_view original(header.original_data, header.original_data ? header.original_size : 0);
  return Keep(text, std::max(needed, size_t{header.room} + header.room / 2),
              header.original_data ? original : std::string_view());
}

std::string_view LineArena::OriginalOf(std::string_view line) {
  const KeptHeader header = HeaderOf(line);
  if (header.original_data == nullptr) return {};
  return {header.original_data, header.original_size};
}

std::string_view LineArena::Keep(std::string_view text, size_t room, std::string_view original) {
  const size_t needed = sizeof(KeptHeader) + room;
  if (chunks_.empty() || needed > chunk_size_ - chunks_.back().used) {
    chunk_size_ = std::max({first_chunk_, needed, std::min(kMaxChunk, 2 * chunk_size_)});
    chunks_.push_back({ByteBlock(chunk_size_)});  // pages are touched only as text arrives
  }
  Chunk& chunk = chunks_.back();
  char* dest = chunk.bytes.data() + chunk.used;
  const Room counted = room <= std::numeric_limits<Room>::max() ? static_cast<Room>(room) : 0;
  const KeptHeader header = {original.data(), original.size(), counted};
  std::memcpy(dest, &header, sizeof header);
  dest += sizeof header;
  std::memcpy(dest, text.data(), text.size());
  dest[text.size()] = '\n';
  // Room to grow into, left by a line that moved to larger room.
  if (room > text.size() + 1) std::memset(dest + text.size() + 1, 0, room - text.size() - 1);
  chunk.used += needed;
  bytes_ += needed;
  return {dest, text.size()};
}

}  // namespace t3d
