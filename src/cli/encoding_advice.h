// What the command adds to a map's encoding error: how to convert the map
// with its options, or with iconv where there is one. The library's message
// says only what is wrong; its callers have other ways to choose an
// encoding.
#pragma once

#include <optional>
#include <string>

#include "cli/command_line.h"
#include "t3dconv/t3dconv.h"

namespace t3d {

// The advice after the message of a map that failed to read in `asked`
// (the --encoding given) and seems to be in `suggested`
// (Result::suggestedEncoding): "; use --encoding=auto, or convert the file
// to UTF-8 first with iconv -f UTF-16 -t UTF-8", say. Empty when there is
// nothing to suggest.
std::string EncodingAdvice(t3dconv::Encoding asked, std::optional<t3dconv::Encoding> suggested,
                           System system = kThisSystem);

// `result` with the advice after its error, when it failed for its
// encoding.
void AddEncodingAdvice(t3dconv::Result& result, t3dconv::Encoding asked, System system = kThisSystem);

}  // namespace t3d
