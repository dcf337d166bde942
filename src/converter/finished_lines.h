// Where the pass hands the lines it is done with while it goes on, so that
// they can be written out meanwhile.
//
// The pass goes down the map, and a handler rewrites and inserts lines only
// from the opening line of the block it works on downwards. So once the
// pass has come to an opening line, the lines above it are final, as far as
// the pass goes. The steps after the pass (the lightning links, the user's
// renames) may still change any line; should one change a line already
// handed on, Stop is called first, and the lines are then taken from the
// converter at the end instead. Lines that the lightning links will change
// are handed on as they will be (early_links.h); Drain comes before the
// links make them so in the converter.
#pragma once

#include <span>
#include <string_view>

#include "converter/line_ref.h"

namespace t3d {

class FinishedLines {
 public:
  virtual ~FinishedLines() = default;
  // The next lines of the converted map, in order, in pieces. They will
  // not change, and the spans and the memory the lines point into stay
  // while the converter lives, until Stop or Drain is called; `pieces`
  // itself only for the call.
  virtual void Take(std::span<const std::span<const LineRef>> pieces) = 0;
  // A line already handed on is about to change. Returns once nothing
  // reads the lines handed on any more; none is handed on after.
  virtual void Stop() = 0;
  // The pass is over, and the lines handed on are about to be made what
  // they were handed on as. Returns once nothing reads them any more (a
  // writer has written them); they stay the map's first lines, and none is
  // handed on after.
  virtual void Drain() = 0;
};

}  // namespace t3d
