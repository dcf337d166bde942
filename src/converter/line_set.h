// A set of a run's lines (view indices), in order, for the indexes that
// runs of unclosed blocks keep of their lines.
//
// A run holds up to millions of lines, and its indexes put lines in and
// take them out at every block: a tree of nodes cost an allocation and a
// walk of pointers for each, most of the time of such a map. Here a line
// is one bit: lines come in blocks of 4,096, each block made only when a
// line of it joins the set, with one bit of summary for each of its 64
// words, so that the next line of the set at or after a position is found
// by a few word operations, however sparse the set.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

namespace t3d {

class LineSet {
 public:
  static constexpr size_t npos = SIZE_MAX;

  LineSet() = default;
  LineSet(const LineSet& other) { *this = other; }
  LineSet& operator=(const LineSet& other);
  LineSet(LineSet&&) noexcept = default;
  LineSet& operator=(LineSet&&) noexcept = default;

  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }
  bool contains(size_t line) const;
  void insert(size_t line);
  // Takes `line` out; 1 when it was in.
  size_t erase(size_t line);

  // The first line of the set at or after `from`, or npos.
  size_t NextFrom(size_t from) const;
  // The last line of the set before `end`, or npos.
  size_t LastBefore(size_t end) const;
  size_t First() const { return NextFrom(0); }
  size_t Last() const { return LastBefore(npos); }

  // The lines in order. An iterator stands on a line: the set may lose
  // that line while it does, and ++ goes on to the next line of the set.
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = size_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const size_t*;
    using reference = size_t;

    Iterator() = default;
    Iterator(const LineSet* set, size_t line) : set_(set), line_(line) {}
    size_t operator*() const { return line_; }
    Iterator& operator++() {
      line_ = set_->NextFrom(line_ + 1);
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& other) const { return line_ == other.line_; }

   private:
    const LineSet* set_ = nullptr;
    size_t line_ = npos;
  };
  Iterator begin() const { return {this, First()}; }
  Iterator end() const { return {this, npos}; }

 private:
  static constexpr size_t kWordLines = 64;
  static constexpr size_t kBlockWords = 64;
  static constexpr size_t kBlockLines = kWordLines * kBlockWords;
  struct Block {
    uint64_t summary = 0;  // bit w: word w holds a line
    std::array<uint64_t, kBlockWords> words{};
  };

  std::vector<std::unique_ptr<Block>> blocks_;  // null: no line of that block
  size_t count_ = 0;
};

}  // namespace t3d
