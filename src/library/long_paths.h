// Paths beyond MAX_PATH on Windows. Its API refuses a path of 260
// characters or more, and a folder of 248 or more, unless the path is
// given in its extended-length form ("\\?\C:\...", "\\?\UNC\server\..."),
// which reaches 32,767 characters whatever the system's settings. That form
// skips the system's tidying of a path ("/" for "\", "." and "..", final
// dots and blanks), so it is made only from a full path that the system
// has tidied (GetFullPathNameW), and only for a long one: a short path
// goes to the system exactly as typed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace t3d {

// The length from which a path, and a folder in particular, no longer
// fits the API's plain form.
inline constexpr size_t kLongPathLength = 248;

// The extended-length form of `full_path`, an absolute path as
// GetFullPathNameW gives it: "C:\maps\e1.t3d" gives "\\?\C:\maps\e1.t3d",
// "\\server\share\e1.t3d" gives "\\?\UNC\server\share\e1.t3d". A path in
// that form already, or a device path ("\\.\COM1"), is returned as it is,
// and so is one that is not absolute (which the form cannot hold).
template <typename Char>
std::basic_string<Char> ExtendedLengthPath(std::basic_string_view<Char> full_path);

}  // namespace t3d
