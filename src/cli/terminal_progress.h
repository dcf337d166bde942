// The progress of a run shown at a terminal: each map's Info: lines become
// one line that is rewritten in place (the map, its phase, its percentage)
// and is replaced by the map's result once it is done.
//
// A person at a terminal reads one line per map; a script reading a file
// or a pipe gets the Info: lines as they are, and this is not used.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace t3d {

class TerminalProgress {
 public:
  // `write` sends text to the terminal as it is.
  explicit TerminalProgress(std::function<void(std::string_view)> write) : write_(std::move(write)) {}

  // Takes a message of the conversion: the Info: lines of a map's progress
  // rewrite its line, its closing line is left for Finish, and any other
  // message goes on a line of its own, the map's line cleared first.
  void Message(std::string_view line);

  // Replaces the map's line with `result` on a line of its own, or clears
  // it when `result` is empty (an error line will say what happened).
  void Finish(std::string_view result);

 private:
  // Rewrites the line in place with `text`.
  void Show(std::string text);
  void Clear();

  std::function<void(std::string_view)> write_;
  std::string map_;   // the map in hand, as its first Info: line names it
  size_t shown_ = 0;  // bytes of the line in place, 0 when there is none
};

}  // namespace t3d
