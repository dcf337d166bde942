// Writing a map's lines to a file descriptor with few system calls.
#pragma once

#include "converter/line_buffer.h"

namespace t3d {

// Writes every line of `lines` followed by a line feed to `fd`. False (with
// errno set) when a write fails.
bool WriteLines(int fd, const LineBuffer& lines);

}  // namespace t3d
