// Renames of the user's own: classes that the built-in conversion does not
// know, renamed by a table read from renames files.
//
// A renames file holds one rename per line, "Source=Target", with blanks
// around either name ignored. Blank lines and lines starting with "#" are
// comments, and CR LF line ends are accepted. The file is UTF-8, or UTF-16
// with a byte-order mark as Notepad saves "Unicode". Both names are words: letters,
// digits and "_", not starting with a digit. A Source may be given once in
// all the files of a run, and never one that the built-in conversion
// handles itself (see BuiltInClassTaking).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "converter/text_map.h"

namespace t3d {

class RenameTable {
 public:
  // Adds the renames in `bytes`, the content of the file `file_name`: UTF-8,
  // or UTF-16 of either byte order with its byte-order mark. Returns an
  // empty string, or "FILE_NAME:LINE: reason" for the first line at fault
  // (bytes that are not valid in their encoding included); the renames of
  // the lines before it are kept.
  std::string Add(std::string_view file_name, std::string_view bytes);

  // The target of `source`, or nullptr when it is not renamed.
  const std::string* Find(std::string_view source) const {
    auto it = renames_.find(source);
    return it == renames_.end() ? nullptr : &it->second.target;
  }

  bool empty() const { return renames_.empty(); }
  size_t size() const { return renames_.size(); }

 private:
  std::string AddUtf8(std::string_view file_name, std::string_view text);

  struct Rename {
    std::string target;
    size_t file;  // index into files_, for "first given at FILE:LINE"
    size_t line;
  };
  TextMap<Rename> renames_;
  std::vector<std::string> files_;
};

// Whether `name` is a word: letters, digits and "_", not starting with a
// digit, at least one character.
bool IsClassWord(std::string_view name);

// The built-in class whose conversion takes the class `name`: `name` itself
// for a class of the rule table or the item table, or a class that `name`
// begins with when its rule matches `name`'s opening line, as rules match
// the start of a class ("SkullTorchWithout" is taken by the rule of
// "SkullTorchWith"). Empty when the built-in conversion leaves it alone.
std::string_view BuiltInClassTaking(std::string_view name);

// Where in `text` (a whole map) a rename may apply, as offsets in
// increasing order: every "Class=", and every apostrophe that follows
// "=WORD". A line holding none of them is left alone by RenameLine, so only
// lines holding one need a look.
std::vector<size_t> FindRenameCandidates(std::string_view text);

// `line` with the user's renames applied, or nullopt when none applies. On
// an opening line (one holding "Begin Actor") the whole word right after
// the first "Class=" is looked up; on any line, every object reference
// "=WORD'" is. Each word is looked up once, so renames do not chain.
std::optional<std::string> RenameLine(std::string_view line, const RenameTable& renames);

}  // namespace t3d
