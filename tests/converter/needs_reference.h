// A slow, plain count of what a converted map needs, straight from the
// definitions (see converter/needs.h), to check the summary's needs
// against: the unit tests on whole maps, and fuzz_convert on any text.
//
// It reads the text its own way: references from each "=", names and
// textures (and the packages textures name) from the blank-separated words
// of a line, names in plain maps
// and sets. Nothing here shares code with the converter.
#pragma once

#include <algorithm>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "t3dconv/t3dconv.h"

namespace t3d::testing {

struct PlainNeeds {
  // Package -> kind -> references, the map's own packages left out.
  std::map<std::string, std::map<std::string, size_t>> packages;
  std::set<std::string> unreal;  // those of `packages` that are Unreal's
  std::map<std::string, size_t> textures;
  size_t untextured = 0;

  bool operator==(const PlainNeeds&) const = default;
};

namespace plain {

inline std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return lower;
}

inline bool IsWordChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// The longest run of word characters at `at`; `at` is moved past it.
inline std::string Word(std::string_view line, size_t& at) {
  std::string word;
  while (at < line.size() && IsWordChar(line[at])) word.push_back(line[at++]);
  return word;
}

inline bool StartsWithDigit(const std::string& word) { return word[0] >= '0' && word[0] <= '9'; }

struct Reference {
  std::string kind;
  std::vector<std::string> parts;  // package, [group,] name
};

// "=KIND'PART.PART'" or "=KIND'PART.PART.PART'" read at the "=" at `at`.
inline bool ReadReference(std::string_view line, size_t at, Reference& reference) {
  ++at;
  reference.kind = Word(line, at);
  if (reference.kind.empty() || StartsWithDigit(reference.kind)) return false;
  if (at >= line.size() || line[at] != '\'') return false;
  ++at;
  reference.parts.clear();
  for (;;) {
    std::string part = Word(line, at);
    if (part.empty()) return false;
    reference.parts.push_back(part);
    if (at >= line.size()) return false;
    if (line[at] == '\'') break;
    if (line[at] != '.') return false;
    ++at;
  }
  return (reference.parts.size() == 2 || reference.parts.size() == 3) && !StartsWithDigit(reference.parts[0]);
}

// The words of `line` between blanks and tabs.
inline std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  for (char c : line) {
    if (c == ' ' || c == '\t') {
      words.push_back(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  words.push_back(word);
  return words;
}

// The rest of the first word of `line` that starts with `key`.
inline bool ValueOf(std::string_view line, std::string_view key, std::string& value) {
  for (const std::string& word : Words(line)) {
    if (word.starts_with(key)) {
      value = word.substr(key.size());
      return true;
    }
  }
  return false;
}

// "PACKAGE.NAME" or "PACKAGE.GROUP.NAME", the value of a polygon's
// "Texture=" that names its package, as a reference of kind "Texture".
inline bool ReadTexturePath(const std::string& value, Reference& reference) {
  reference.kind = "Texture";
  reference.parts.clear();
  std::string part;
  for (size_t at = 0; at <= value.size(); ++at) {
    if (at == value.size() || value[at] == '.') {
      if (part.empty()) return false;
      reference.parts.push_back(part);
      part.clear();
    } else if (IsWordChar(value[at])) {
      part.push_back(value[at]);
    } else {
      return false;
    }
  }
  return (reference.parts.size() == 2 || reference.parts.size() == 3) && !StartsWithDigit(reference.parts[0]);
}

}  // namespace plain

// Counts the needs of the converted map `text` (lines ending in "\n").
inline PlainNeeds CountNeedsPlainly(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(line);

  std::set<std::string> actor_names;
  std::vector<plain::Reference> references;
  PlainNeeds needs;
  for (const std::string& l : lines) {
    for (size_t at = 0; at < l.size(); ++at) {
      plain::Reference reference;
      if (l[at] == '=' && plain::ReadReference(l, at, reference)) references.push_back(reference);
    }
    std::string value;
    if (l.find("Begin Actor") != std::string::npos && plain::ValueOf(l, "Name=", value)) {
      actor_names.insert(value);
    }
    if (l.find("Begin Polygon") != std::string::npos) {
      if (plain::ValueOf(l, "Texture=", value) && !value.empty() && value != "None") {
        ++needs.textures[value];
        plain::Reference reference;
        if (plain::ReadTexturePath(value, reference)) references.push_back(reference);
      } else {
        ++needs.untextured;
      }
    }
  }
  std::set<std::string> own;
  for (const plain::Reference& reference : references) {
    if (reference.parts.size() == 2 && actor_names.count(reference.parts[1])) own.insert(reference.parts[0]);
  }
  const std::set<std::string> unreal_packages = {"core", "engine", "unrealshare", "unreali", "upak"};
  for (const plain::Reference& reference : references) {
    const std::string& package = reference.parts[0];
    if (plain::Lower(package) == "mylevel" || own.count(package)) continue;
    ++needs.packages[package][reference.kind];
    if (unreal_packages.count(plain::Lower(package))) needs.unreal.insert(package);
  }
  return needs;
}

// The needs of a summary in the same form; `consistent` tells whether each
// package's references add up to its kinds' and no name comes twice.
inline PlainNeeds PlainFormOf(const t3dconv::MapNeeds& needs, bool& consistent) {
  PlainNeeds plain;
  consistent = true;
  for (const t3dconv::PackageNeed& package : needs.packages) {
    consistent = consistent && !plain.packages.count(package.package);
    size_t sum = 0;
    for (const t3dconv::KindCount& kind : package.kinds) {
      consistent = consistent && kind.references > 0 && !plain.packages[package.package].count(kind.kind);
      plain.packages[package.package][kind.kind] = kind.references;
      sum += kind.references;
    }
    consistent = consistent && sum == package.references && sum > 0;
    if (package.unreal) plain.unreal.insert(package.package);
  }
  for (const t3dconv::TextureUse& texture : needs.surfaceTextures) {
    consistent = consistent && !plain.textures.count(texture.name) && texture.polygons > 0;
    plain.textures[texture.name] = texture.polygons;
  }
  plain.untextured = needs.untexturedPolygons;
  return plain;
}

}  // namespace t3d::testing
