// Writing a map's lines out in few large pieces.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "converter/converter.h"
#include "converter/line_buffer.h"

namespace t3d {

// Receives the next pieces of the text in order; false stops the writing.
using PieceSink = std::function<bool(std::span<const std::string_view>)>;

// Writes some leading bytes of the pieces it is given, at least one; how
// many, or nothing when writing failed.
using WriteSomeBytes = std::function<std::optional<size_t>(std::span<const std::string_view>)>;

// Hands all of `pieces` to `write_some`, again and again after short
// writes. False as soon as it fails.
bool WriteAllPieces(std::span<const std::string_view> pieces, const WriteSomeBytes& write_some);

// Hands every line of `lines`, each followed by a line feed, to `sink` in
// batches of pieces (AtomicFile::Write, WriteStandardOutput). False when
// the sink failed.
bool WriteLines(const LineBuffer& lines, const PieceSink& sink);

// Gives the next batch of lines to write, or an empty one at the end.
using NextLines = std::function<std::span<const LineRef>()>;

// The same for the lines of the batches that `next` gives, a LineBuffer's
// lines, in order.
bool WriteLineBatches(const NextLines& next, const PieceSink& sink);

// Hands the converted map of `converter` to `sink`: its lines as WriteLines
// does when the map was read as UTF-8, and otherwise encoded back into the
// encoding it was read in.
bool WriteConvertedMap(const Converter& converter, const PieceSink& sink);

}  // namespace t3d
