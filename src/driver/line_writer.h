// Writing a map's lines to a file descriptor with few system calls.
#pragma once

#include <string_view>

#include "converter/line_buffer.h"

namespace t3d {

// Writes every line of `lines` followed by a line feed to `fd`. False (with
// errno set) when a write fails.
bool WriteLines(int fd, const LineBuffer& lines);

// Writes all of `bytes` to `fd`, in as many calls as it takes. False (with
// errno set) when a write fails.
bool WriteAllBytes(int fd, std::string_view bytes);

}  // namespace t3d
