/*
 * Keeps a set of line numbers as a sparse bitmap and finds the nearest member at or after a line,
 * or before one. A line number splits into a block, a word in the block and a bit in the word; a
 * block is allocated when a line in it is first inserted. Each block's summary has a bit for every
 * word that is not zero, so the searches jump over empty words. Insertion and erasure must keep
 * words, summary and count in step, since the searches rely on all three.
 */
#include "converter/line_set.h"

namespace t3d {

namespace {

constexpr uint64_t Bit(size_t n) { return uint64_t{1} << n; }
// The bits from `n` up, and those below `n`.
constexpr uint64_t BitsFrom(size_t n) { return n >= 64 ? 0 : ~uint64_t{0} << n; }
// `n` reaches 64 when LastBefore stops at a word's last bit (63 + 1); shifting by 64 would be
// undefined, hence the separate case.
constexpr uint64_t BitsBelow(size_t n) { return n >= 64 ? ~uint64_t{0} : Bit(n) - 1; }

}  // namespace

LineSet& LineSet::operator=(const LineSet& other) {
  if (this == &other) return *this;
  blocks_.clear();
  blocks_.reserve(other.blocks_.size());
  for (const std::unique_ptr<Block>& block : other.blocks_) {
    // Blocks are owned singly, so each is cloned; a null entry stays null to keep the later
    // indices right.
    blocks_.push_back(block ? std::make_unique<Block>(*block) : nullptr);
  }
  count_ = other.count_;
  return *this;
}

bool LineSet::contains(size_t line) const {
  const size_t b = line / kBlockLines;
  if (b >= blocks_.size() || !blocks_[b]) return false;
  const size_t in_block = line % kBlockLines;
  return (blocks_[b]->words[in_block / kWordLines] & Bit(in_block % kWordLines)) != 0;
}

void LineSet::insert(size_t line) {
  const size_t b = line / kBlockLines;
  if (b >= blocks_.size()) blocks_.resize(b + 1);
  if (!blocks_[b]) blocks_[b] = std::make_unique<Block>();
  Block& block = *blocks_[b];
  const size_t in_block = line % kBlockLines;
  uint64_t& word = block.words[in_block / kWordLines];
  const uint64_t bit = Bit(in_block % kWordLines);
  // A line already present must not be counted twice.
  if ((word & bit) != 0) return;
  word |= bit;
  block.summary |= Bit(in_block / kWordLines);
  ++count_;
}

size_t LineSet::erase(size_t line) {
  if (!contains(line)) return 0;
  Block& block = *blocks_[line / kBlockLines];
  const size_t in_block = line % kBlockLines;
  uint64_t& word = block.words[in_block / kWordLines];
  word &= ~Bit(in_block % kWordLines);
  // The summary bit goes only with the word's last line. The block itself stays allocated, so
  // searches must also pass over blocks with an empty summary.
  if (word == 0) block.summary &= ~Bit(in_block / kWordLines);
  --count_;
  return 1;
}

size_t LineSet::NextFrom(size_t from) const {
  if (count_ == 0 || from == npos) return npos;
  for (size_t b = from / kBlockLines; b < blocks_.size(); ++b) {
    if (!blocks_[b] || blocks_[b]->summary == 0) continue;
    const Block& block = *blocks_[b];
    const size_t start = b == from / kBlockLines ? from % kBlockLines : 0;
    // The rest of the word `start` stands in, then the next words that hold
    // a line.
    size_t w = start / kWordLines;
    const uint64_t rest = block.words[w] & BitsFrom(start % kWordLines);
    if (rest != 0) return b * kBlockLines + w * kWordLines + static_cast<size_t>(std::countr_zero(rest));
    // Word `w` is done, so only words above it count; at `w` = 63 the mask is 0 and the search
    // moves to the next block.
    const uint64_t later = block.summary & BitsFrom(w + 1);
    if (later == 0) continue;
    w = static_cast<size_t>(std::countr_zero(later));
    return b * kBlockLines + w * kWordLines + static_cast<size_t>(std::countr_zero(block.words[w]));
  }
  return npos;
}

size_t LineSet::LastBefore(size_t end) const {
  if (count_ == 0 || end == 0) return npos;
  const size_t last = end - 1;
  // `end` may lie far past the last block; the walk then starts at the last block and takes it
  // whole.
  for (size_t b = std::min(last / kBlockLines + 1, blocks_.size()); b-- > 0;) {
    if (!blocks_[b] || blocks_[b]->summary == 0) continue;
    const Block& block = *blocks_[b];
    const size_t stop = b == last / kBlockLines ? last % kBlockLines : kBlockLines - 1;
    // The word `stop` stands in, up to it, then the words before it that
    // hold a line.
    size_t w = stop / kWordLines;
    const uint64_t upto = block.words[w] & BitsBelow(stop % kWordLines + 1);
    // With bits 1 and 3 set, 60 zeros lead, and 63 - 60 gives 3, the highest.
    if (upto != 0) return b * kBlockLines + w * kWordLines + 63 - static_cast<size_t>(std::countl_zero(upto));
    const uint64_t earlier = block.summary & BitsBelow(w);
    if (earlier == 0) continue;
    w = 63 - static_cast<size_t>(std::countl_zero(earlier));
    return b * kBlockLines + w * kWordLines + 63 - static_cast<size_t>(std::countl_zero(block.words[w]));
  }
  return npos;
}

}  // namespace t3d
