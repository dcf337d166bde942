// What the campaign total needs of one map's conversion, as bytes that the
// page keeps with the map's card and hands back when it asks for the total.
//
// The page converts its maps one at a time in a worker that it may restart
// (after a map that used up the browser's memory, say), so the worker
// keeps nothing between maps: the total is made afresh, each time, from
// the records of every map on the page. The record holds the outcome and
// the parts of the summary that a total adds up (the classes converted and
// left unchanged, and the needs), with every name and number as written:
// the total is then the library's own RunTotal of the same results.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "t3dconv/t3dconv.h"

namespace t3dconv_web {

// A map's result as a record says it: `tried` is false for a map left alone
// after another failed (the page's "keep going" unchecked), whose record
// the page writes itself, as it does for maps it refused before converting
// (see kNotTriedRecord and kFailedRecord in web/src/engine.js).
struct RecordedResult {
  bool tried = true;
  t3dconv::Result result;
};

// `result` as a record.
std::string RecordOf(const t3dconv::Result& result);

// The results a list of records stands for; a record that does not read
// back whole (never one that RecordOf wrote) ends the list there.
std::vector<RecordedResult> ResultsOf(std::string_view records);

// The names joined in `names`, each as a record writes a text ("5:e1.t3d"):
// a map's path may hold any byte. A name that does not read back whole
// ends the list there.
std::vector<std::string> NamesOf(std::string_view names);

}  // namespace t3dconv_web
