#include "converter/renames.h"

#include <algorithm>
#include <optional>

#include "converter/encoding.h"
#include "converter/item_tables.h"
#include "converter/needs.h"
#include "converter/patterns.h"
#include "converter/references.h"
#include "converter/rule_scan.h"
#include "converter/rule_table.h"
#include "converter/text_lines.h"

namespace t3d {

namespace {

constexpr std::string_view kBlanks = " \t";

// 'name', quoted for a message.
std::string Quoted(std::string_view name) {
  std::string text(1, '\'');
  text.append(name).push_back('\'');
  return text;
}

std::string_view Trim(std::string_view text) {
  size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The reason `name`, in the `role` of a rename ("source", "new") of a
// `noun` ("class", "package"), is not a word, or an empty string when it is
// one.
std::string CheckName(std::string_view role, std::string_view noun, std::string_view name) {
  if (name.empty()) return std::string("the ").append(role).append(" ").append(noun).append(" is missing");
  if (!IsClassWord(name)) {
    return Quoted(name) + " is not a " + std::string(noun) +
           " name (letters, digits and _, not starting with a digit)";
  }
  return {};
}

// `content` without the note in parentheses that may end it, after a
// blank or tab: "MyCrate=WoodenBox   (12 actors in e1.t3d)", as a renames
// template writes its lines. Names hold no "(", so the first one after a
// blank starts the note, whatever the note holds.
std::string_view WithoutNote(std::string_view content) {
  for (size_t at = content.find('('); at != std::string_view::npos; at = content.find('(', at + 1)) {
    if (at > 0 && kBlanks.find(content[at - 1]) != std::string_view::npos && content.ends_with(')')) {
      return Trim(content.substr(0, at));
    }
  }
  return content;
}

// The word that opens a package rename, "package Old=New".
constexpr std::string_view kPackageKeyword = "package";

bool IsPackageRename(std::string_view content) {
  return content.size() > kPackageKeyword.size() && content.starts_with(kPackageKeyword) &&
         kBlanks.find(content[kPackageKeyword.size()]) != std::string_view::npos;
}

// Why `source` cannot be renamed because the built-in conversion takes it,
// or an empty string when it does not.
std::string CheckNotBuiltIn(std::string_view source) {
  const std::string_view taker = BuiltInClassTaking(source);
  if (taker.empty()) return {};
  const std::string as = taker == source ? "" : " (as " + std::string(taker) + ")";
  return Quoted(source) + " is converted by t3dconv itself" + as + " and cannot be renamed";
}

// `bytes`, a renames file, as UTF-8 text in `text`: decoded into `decoded`
// from UTF-16 when a UTF-16 byte-order mark starts it (Notepad's
// "Unicode"), otherwise `bytes` themselves, checked as UTF-8 and their
// byte-order mark, which is not part of the first line, dropped. The
// error, at its line, when the bytes are not valid.
std::optional<EncodingError> ReadAsUtf8(std::string_view bytes, std::string& decoded,
                                        std::string_view& text) {
  if (ResolveForm(bytes, Encoding::kUtf16).byte_order_mark) {
    Decoded utf8 = Decode(bytes, Encoding::kUtf16);
    decoded = std::move(utf8.text);
    text = decoded;
    return utf8.error;
  }
  if (std::optional<Utf8Error> error = FindInvalidUtf8(bytes)) {
    return EncodingError{LineNumberAt(bytes, error->offset), "not valid UTF-8: " + error->reason};
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  text = bytes;
  return std::nullopt;
}

}  // namespace

bool IsClassWord(std::string_view name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name) {
    if (!IsWordChar(c)) return false;
  }
  return true;
}

std::string_view BuiltInClassTaking(std::string_view name) {
  // The line a map opens an actor of `name` with: the rule it meets first
  // is the one that converts it.
  const std::string opening = std::string("Begin Actor Class=").append(name).append(" Name=").append(name);
  const Rule* rule = FindRule(opening);
  if (!rule) return {};
  if (rule->action == Rule::Action::kItemRename) {
    for (const ItemRow& row : kAngrealNameRows) {
      if (name.starts_with(row.source)) return row.source;
    }
    return {};
  }
  if (!rule->source_class.empty() && name.starts_with(rule->source_class)) return rule->source_class;
  return {};
}

std::optional<RenamesError> RenameTable::Read(std::string_view file_name, std::string_view bytes) {
  std::string decoded;
  std::string_view utf8;
  if (std::optional<EncodingError> error = ReadAsUtf8(bytes, decoded, utf8)) {
    return RenamesError{error->line, true,
                        std::string(file_name) + ":" + std::to_string(error->line) + ": " + error->reason};
  }
  if (empty()) {
    // Nothing to keep but the names of the files read before: added in
    // place, and taken back on an error or when memory runs out.
    const size_t files = files_.size();
    auto take_back = [&] {
      classes_ = {};
      packages_ = {};
      names_.clear();
      files_.resize(files);
    };
    try {
      std::optional<RenamesError> error = AddUtf8(file_name, utf8);
      if (error) take_back();
      return error;
    } catch (...) {
      take_back();
      throw;
    }
  }
  // Added to a copy, which takes the table's place only when every line
  // was added: the copy costs the renames given before, not this file's.
  RenameTable added = *this;
  if (std::optional<RenamesError> error = added.AddUtf8(file_name, utf8)) return error;
  *this = std::move(added);
  return std::nullopt;
}

std::string RenameTable::Add(std::string_view file_name, std::string_view bytes) {
  std::optional<RenamesError> error = Read(file_name, bytes);
  return error ? std::move(error->message) : std::string();
}

std::optional<RenamesError> RenameTable::AddUtf8(std::string_view file_name, std::string_view text) {
  const size_t file = files_.size();
  files_.emplace_back(file_name);
  auto fail = [&](size_t line, const std::string& reason) {
    return RenamesError{line, false, std::string(file_name) + ":" + std::to_string(line) + ": " + reason};
  };
  size_t line_number = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++line_number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::string_view content = WithoutNote(Trim(line));
    if (content.empty() || content.starts_with('#')) continue;
    const std::string reason = IsPackageRename(content)
                                   ? AddPackage(content.substr(kPackageKeyword.size()), file, line_number)
                                   : AddClass(content, file, line_number);
    if (!reason.empty()) return fail(line_number, reason);
  }
  return std::nullopt;
}

namespace {

// The two names of a rename line, "A=B", each trimmed of blanks; nothing
// without an "=".
struct RenameNames {
  std::string_view before;
  std::string_view after;
};

std::optional<RenameNames> SplitPair(std::string_view content) {
  const size_t equals = content.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return RenameNames{Trim(content.substr(0, equals)), Trim(content.substr(equals + 1))};
}

}  // namespace

std::string RenameTable::AddClass(std::string_view content, size_t file, size_t line) {
  const std::optional<RenameNames> pair = SplitPair(content);
  if (!pair) return "expected Source=Target";
  const auto [source, target] = *pair;
  if (std::string reason = CheckName("source", "class", source); !reason.empty()) return reason;
  if (std::string reason = CheckName("target", "class", target); !reason.empty()) return reason;
  if (std::string reason = CheckNotBuiltIn(source); !reason.empty()) return reason;
  return AddTo(classes_, "", source, target, file, line);
}

std::string RenameTable::AddPackage(std::string_view content, size_t file, size_t line) {
  const std::optional<RenameNames> pair = SplitPair(content);
  if (!pair) return "expected package Old=New";
  const auto [old, renamed] = *pair;
  if (std::string reason = CheckName("old", "package", old); !reason.empty()) return reason;
  if (std::string reason = CheckName("new", "package", renamed); !reason.empty()) return reason;
  // The map's own objects stand in it: renamed, they would be looked for
  // in a file.
  if (IsMapPackage(old)) return Quoted(old) + " is the map's own package and cannot be renamed";
  return AddTo(packages_, "package ", old, renamed, file, line);
}

std::string RenameTable::AddTo(RenameIndex& table, std::string_view what, std::string_view source,
                               std::string_view target, size_t file, size_t line) {
  // Room first, so that a failure to allocate leaves the table as it was;
  // then one look for the source, which records it when it is new.
  if (table.renames.size() == table.renames.capacity()) table.renames.reserve(2 * table.renames.size() + 16);
  names_.reserve(names_.size() + source.size() + target.size());
  const auto [place, added] = table.index.FindOrAdd(
      HashOf(source), [&](size_t at) { return SourceOf(table.renames[at]) == source; }, table.renames.size());
  if (!added) {
    const Rename& given = table.renames[place];
    return std::string(what) + Quoted(source) + " is renamed twice (first at " + files_[given.file] + ":" +
           std::to_string(given.line) + ")";
  }
  table.renames.push_back({names_.size(), source.size(), target.size(), file, line});
  names_.append(source).append(target);
  return {};
}

std::vector<size_t> FindRenameCandidates(std::string_view text) {
  constexpr std::string_view kClassKey = "Class=";
  std::vector<size_t> classes;
  for (size_t at = text.find(kClassKey); at != std::string_view::npos; at = text.find(kClassKey, at + 1)) {
    classes.push_back(at);
  }
  // An apostrophe ends a reference when a word and "=" stand before it; a
  // line terminator is no word character, so the look back stays within
  // the line.
  std::vector<size_t> references;
  for (size_t quote = text.find('\''); quote != std::string_view::npos; quote = text.find('\'', quote + 1)) {
    size_t start = quote;
    while (start > 0 && IsWordChar(text[start - 1])) --start;
    if (start < quote && start > 0 && text[start - 1] == '=') references.push_back(quote);
  }
  std::vector<size_t> candidates(classes.size() + references.size());
  std::merge(classes.begin(), classes.end(), references.begin(), references.end(), candidates.begin());
  return candidates;
}

std::optional<std::string> RenameLine(std::string_view line, const RenameTable& renames) {
  constexpr std::string_view kClassKey = "Class";
  std::optional<std::string> renamed;
  size_t copied = 0;  // line[0, copied) is in `renamed` already
  bool class_seen = false;
  for (size_t equals = line.find('='); equals != std::string_view::npos;
       equals = line.find('=', equals + 1)) {
    const size_t start = equals + 1;
    size_t end = start;
    while (end < line.size() && IsWordChar(line[end])) ++end;
    if (end == start) continue;
    // The class of an actor: the word after the first "Class=" of an
    // opening line. An object reference: "=Class'Package.Object'".
    bool is_class = false;
    if (!class_seen && equals >= kClassKey.size() &&
        line.substr(equals - kClassKey.size(), kClassKey.size()) == kClassKey) {
      class_seen = true;
      is_class = Contains(line, "Begin Actor");
    }
    const bool is_reference = end < line.size() && line[end] == '\'';
    if (!is_class && !is_reference) continue;
    const std::optional<std::string_view> target = renames.Find(line.substr(start, end - start));
    if (!target) continue;
    if (!renamed) renamed.emplace().reserve(line.size() + target->size());
    renamed->append(line.substr(copied, start - copied)).append(*target);
    copied = end;
    equals = end - 1;
  }
  if (renamed) renamed->append(line.substr(copied));
  return renamed;
}

std::optional<std::string> RenamePackages(std::string_view line, const RenameTable& renames) {
  std::optional<std::string> renamed;
  size_t copied = 0;  // line[0, copied) is in `renamed` already
  const auto rename = [&](const ObjectReference& reference) {
    const std::optional<std::string_view> target = renames.FindPackage(reference.package);
    if (!target) return;
    if (!renamed) renamed.emplace().reserve(line.size() + target->size());
    renamed->append(line.substr(copied, reference.package_at - copied)).append(*target);
    copied = reference.package_at + reference.package.size();
  };
  // A polygon's texture holds no apostrophe, so it stands before or after
  // each quoted reference, never inside one: the two are renamed in the
  // order of the line.
  std::optional<ObjectReference> texture = PolygonTextureReference(line);
  ForEachReference(line, [&](const ObjectReference& reference) {
    if (texture && texture->package_at < reference.package_at) {
      rename(*texture);
      texture.reset();
    }
    rename(reference);
  });
  if (texture) rename(*texture);
  if (renamed) renamed->append(line.substr(copied));
  return renamed;
}

}  // namespace t3d
