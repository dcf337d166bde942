// Wildcards in map arguments on Windows, whose shells (cmd, a .bat file,
// Explorer) pass "maps\*.t3d" to the program as typed: the C runtimes
// expand them before main, into the files they match, and so does t3dconv
// for its map arguments.
//
// As in the runtimes: only '*' (any run of characters) and '?' (one
// character) are wildcards, and only in the last component of a path
// ("maps\*.t3d", not "m*\e1.t3d", which stays as typed); the system
// matches the names, without regard to case; the folder part is kept as
// typed ("maps/" stays "maps/", "C:" stays "C:"). Beyond them: the matches
// come in name order (letters compared without regard to case), hidden and
// system files are left out as are "." and "..", and a name the system
// matched only through its short 8.3 form ("E1~1.T3D" for "e1.t3dx") is
// left out too. A pattern that matches nothing stays as typed, so that the
// run reports it as a missing map.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "library/process.h"

namespace t3d {

// The files the system matches to `pattern` (a path whose last component
// holds wildcards): FindWildcardMatches, or a stand-in in tests.
using WildcardFinder = std::function<std::vector<WildcardMatch>(const std::string& pattern)>;

// Whether `name` fits `pattern`, '*' and '?' standing for any run of
// characters and any one character, ASCII letters compared without regard
// to case, other characters exactly. A final ".*" may also match nothing
// at all, as "*.*" takes every name on Windows.
bool FitsWildcardPattern(std::string_view pattern, std::string_view name);

// The paths `argument` stands for: itself when it holds no wildcard in its
// last component, or when nothing matches; otherwise every match found
// through `find`, as described above.
std::vector<std::string> ExpandWildcards(const std::string& argument, const WildcardFinder& find);

}  // namespace t3d
