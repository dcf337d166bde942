// Writing a map's lines out in few large pieces.
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "converter/converter.h"
#include "converter/line_buffer.h"

namespace t3d {

// Receives the next pieces of the text in order; false stops the writing.
using PieceSink = std::function<bool(std::span<const std::string_view>)>;

// Hands every line of `lines`, each followed by a line feed, to `sink` in
// batches of pieces (AtomicFile::Write, WriteStandardOutput). False when
// the sink failed.
bool WriteLines(const LineBuffer& lines, const PieceSink& sink);

// Hands the converted map of `converter` to `sink`: its lines as WriteLines
// does when the map was read as UTF-8, and otherwise encoded back into the
// encoding it was read in.
bool WriteConvertedMap(const Converter& converter, const PieceSink& sink);

}  // namespace t3d
