// A run of unclosed blocks, and the indexes that let handlers cross it in
// time proportional to what they change.
//
// An actor block runs from its opening line to the first line holding "End
// Actor" below it. When blocks lack their own End Actor, every one of them
// runs on to the same End Actor far below: each handler's block holds the
// lines of all the blocks under it, which it reads and may rewrite as its
// own (a lamp turns and scales every Rotation and DrawScale line down to
// that End Actor). Scanning each such block line by line costs the square
// of the run's length, although most lines need nothing from most handlers.
//
// A run covers the lines below the opening line of the first handler whose
// block is long, down to its End Actor line; every later handler whose
// block ends at that line works through the run. For each family of
// handlers that meets it, the run keeps an index of the lines that family
// acts on (those holding its keys, in the order of the map), made on first
// use and kept up to date through every rewrite of a line below the pass,
// so that a handler visits only the lines it changes and asks an index
// where the first or last line of a kind stands within its block.
//
// Lines are named by their view index, their place in the map as read:
// every line below the opening line in hand is still where the pass's view
// puts it, at view + lineOffset, since lines are only inserted next to the
// opening line of the handler inserting them. The pass moves down through
// the run (SweepTo); the lines above it are final, and no index needs them
// any more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "converter/line_set.h"

namespace t3d {

class Converter;

// Puts `line` into `set`, or takes it out.
inline void SetMember(LineSet& set, size_t line, bool member) {
  if (member) {
    set.insert(line);
  } else {
    set.erase(line);
  }
}

class UnclosedRun {
 public:
  // A family's index of the run's lines.
  class Index {
   public:
    virtual ~Index() = default;
    // Line `view`, below the pass, holds `text`: when the index is made,
    // and after every rewrite of the line but those made through SetQuietly.
    virtual void Note(size_t view, std::string_view text) = 0;
    // The pass has reached line `view`: that line and the lines above it are
    // final. An index with changes it has put off makes them here.
    virtual void SweepTo([[maybe_unused]] size_t view) {}
  };

  // The lines below `opening` down to, not including, `end`, the End Actor
  // line of the block that `opening` opens (view indices).
  UnclosedRun(Converter& converter, size_t opening, size_t end);
  UnclosedRun(const UnclosedRun&) = delete;
  UnclosedRun& operator=(const UnclosedRun&) = delete;

  // The line the pass stands at (at first, the opening line the run was
  // made for), and the End Actor line: the run holds the lines between.
  size_t swept() const { return swept_; }
  size_t end() const { return end_; }
  // Whether the block that `opening` opens, which runs to line `end`, lies
  // within the run and ends where it does: then its handler works through
  // the run.
  bool Serves(size_t opening, size_t end) const { return opening >= swept_ && opening < end_ && end == end_; }

  // The index of type T, made and filled on its first use: T is made from
  // the run and the arguments, and hears of every line below the pass.
  template <typename T, typename... Args>
  T& Get(Args&&... args) {
    const std::type_index type(typeid(T));
    for (const auto& [made, index] : indexes_) {
      if (made == type) return static_cast<T&>(*index);
    }
    auto index = std::make_unique<T>(*this, std::forward<Args>(args)...);
    T& made = *index;
    indexes_.emplace_back(type, std::move(index));
    for (size_t view = swept_ + 1; view < end_; ++view) made.Note(view, Line(view));
    visits_ += end_ - swept_ - 1;
    return made;
  }

  // Lines holding `key` anywhere, an index of its own for each key.
  const LineSet& Holding(std::string_view key);

  // The pass stands at line `view`; every index finishes the lines up to it.
  void SweepTo(size_t view);
  // The line at `view` was rewritten to `text` (through Converter::SetLine);
  // the indexes hear of it when it lies below the pass.
  void NoteRewrite(int64_t view, std::string_view text);

  // Whether other handlers read lines like `line` whole, not only for the
  // keys they hold: a lightning handler takes the rest of a light tag,
  // thunder sound or radius line, a random-lightning handler the rest of an
  // event or time line, a smoke handler a location line whole, a pool the
  // class of its entries. Such a line must be up to date whenever any
  // handler may read it, so no change to it is put off.
  static bool ReadWhole(std::string_view line);

  // The text of line `view` below the pass, its position in the buffer,
  // a rewrite every index hears of (as through Converter::SetLine), and one
  // that no index hears of: for an index that keeps itself up to date.
  std::string_view Line(size_t view) const;
  size_t Position(size_t view) const;
  void Rewrite(size_t view, const std::string& text);
  // The view index of the line at buffer position `pos`, below the pass.
  size_t ViewOf(size_t pos) const;
  void SetQuietly(size_t view, std::string_view text);

  // The lines of `set` from `first` up to, not including, `end`: the first
  // and the last of them, and all of them (a copy, so that the set may
  // change while they are worked through). Each line found counts as a
  // visit.
  std::optional<size_t> First(const LineSet& set, size_t first, size_t end);
  std::optional<size_t> Last(const LineSet& set, size_t first, size_t end);
  std::vector<size_t> Within(const LineSet& set, size_t first, size_t end);
  // Calls `fn(line)` for each of those lines in order, without a copy:
  // `fn` may take its own line out of `set` or put it back, but add no
  // other line to it.
  template <typename Fn>
  void ForEachWithin(const LineSet& set, size_t first, size_t end, Fn fn) {
    for (size_t line = set.NextFrom(first); line < end; line = set.NextFrom(line + 1)) {
      ++visits_;
      fn(line);
    }
  }

  // Lines handlers looked at through the run, and lines its indexes read.
  size_t visits() const { return visits_; }
  void CountVisits(size_t lines) { visits_ += lines; }

  Converter& converter() { return converter_; }

 private:
  class KeyLines;

  Converter& converter_;
  size_t swept_;  // the line the pass stands at; the run holds the lines below
  size_t end_;
  std::vector<std::pair<std::type_index, std::unique_ptr<Index>>> indexes_;
  std::vector<KeyLines*> key_lines_;
  size_t visits_ = 0;
};

}  // namespace t3d
