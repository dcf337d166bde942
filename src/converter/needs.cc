/*
 * Tallies which packages a map refers to and which textures its polygons use. NeedsCounter gathers
 * raw counts line by line in AddLine, and Result turns them into a sorted MapNeeds. Result belongs
 * after the last line, because it drops packages that prove to be the map's own, which depends on
 * the names of all actors. MapNeeds::Add merges two such summaries.
 */
#include "converter/needs.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "converter/patterns.h"
#include "converter/references.h"

namespace t3d {

namespace {

constexpr std::string_view kUnrealPackageTable[] = {"Core", "Engine", "UnrealShare", "UnrealI", "UPak"};

unsigned char LowerCase(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

// <0, 0 or >0 as `a` sorts before, with or after `b`, ASCII letters of
// either case alike.
int CompareIgnoringCase(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    if (LowerCase(a[i]) != LowerCase(b[i])) return LowerCase(a[i]) < LowerCase(b[i]) ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The text after the first `key` in `line` that stands at the start of the
// line or after a blank or tab (a key of its own, not the end of a longer
// one such as "BumpTexture="), up to the next blank, tab or the end of the
// line.
std::optional<std::string_view> KeyValue(std::string_view line, std::string_view key) {
  // In "BumpTexture=Foo Texture=Bar" the first hit for Texture=, at 4, follows a p and is passed
  // over; the next, at 16, follows a blank and yields Bar.
  for (size_t at = line.find(key); at != std::string_view::npos; at = line.find(key, at + 1)) {
    if (at > 0 && line[at - 1] != ' ' && line[at - 1] != '\t') continue;
    const std::string_view rest = line.substr(at + key.size());
    // Without a blank or tab, find_first_of gives npos and substr takes the whole rest. A key
    // followed directly by a blank gives an empty value, which differs from nullopt.
    return rest.substr(0, rest.find_first_of(" \t"));
  }
  return std::nullopt;
}

// Kinds by most references first, then by name.
void SortKinds(std::vector<t3dconv::KindCount>& kinds) {
  std::sort(kinds.begin(), kinds.end(), [](const auto& a, const auto& b) {
    return a.references != b.references ? a.references > b.references : NameLess(a.kind, b.kind);
  });
}

struct NameOrder {
  bool operator()(const std::string& a, const std::string& b) const { return NameLess(a, b); }
};

}  // namespace

const std::span<const std::string_view> kUnrealPackages = kUnrealPackageTable;

bool IsMapPackage(std::string_view package) { return CompareIgnoringCase(package, kMapPackage) == 0; }

bool IsUnrealPackage(std::string_view package) {
  return std::any_of(kUnrealPackages.begin(), kUnrealPackages.end(),
                     [&](std::string_view unreal) { return CompareIgnoringCase(package, unreal) == 0; });
}

bool NameLess(std::string_view a, std::string_view b) {
  const int order = CompareIgnoringCase(a, b);
  // Names equal but for case fall back to byte order, Engine before engine. Distinct names are
  // thus never equivalent, and a map ordered by NameOrder keeps both as separate keys.
  return order != 0 ? order < 0 : a < b;
}

std::optional<std::string_view> ActorNameOf(std::string_view line) { return KeyValue(line, "Name="); }

std::optional<std::string_view> PolygonTextureOf(std::string_view line) {
  const std::optional<std::string_view> texture = KeyValue(line, "Texture=");
  // A missing key, an empty value and None all become nullopt, so AddLine counts all three as
  // untextured.
  if (!texture || texture->empty() || *texture == "None") return std::nullopt;
  return texture;
}

void NeedsCounter::AddLine(std::string_view line) {
  ForEachReference(line, [&](const ObjectReference& reference) {
    // This must come before packages_ is indexed, since operator[] would create an entry.
    if (IsMapPackage(reference.package)) return;
    Package& package = packages_[reference.package];
    ++package.kinds[reference.kind];
    // Grouped references are counted above but take no part in the ownership test in Result.
    // Repeated names do no harm there, as one match decides.
    if (reference.group.empty()) package.objects.push_back(reference.name);
  });
  if (Contains(line, "Begin Actor")) {
    if (std::optional<std::string_view> name = ActorNameOf(line)) actor_names_.insert(*name);
  }
  // Each such line adds one to exactly one of the two tallies, so together they give the number of
  // Begin Polygon lines.
  if (Contains(line, "Begin Polygon")) {
    if (std::optional<std::string_view> texture = PolygonTextureOf(line)) {
      ++textures_[*texture];
    } else {
      ++untextured_polygons_;
    }
  }
}

t3dconv::MapNeeds NeedsCounter::Result() const {
  t3dconv::MapNeeds needs;
  for (const auto& [name, package] : packages_) {
    // One ungrouped object named like an actor marks the package as the map's own, and all its
    // counts are left out. AddLine cannot decide this, because the actor may stand below the
    // reference.
    const bool own = std::any_of(package.objects.begin(), package.objects.end(),
                                 [&](std::string_view object) { return actor_names_.contains(object); });
    if (own) continue;
    t3dconv::PackageNeed need{std::string(name), IsUnrealPackage(name), 0, {}};
    for (const auto& [kind, references] : package.kinds) {
      need.kinds.push_back({std::string(kind), references});
      // 3 Texture and 5 Sound references give a total of 8, and SortKinds then puts Sound first.
      need.references += references;
    }
    SortKinds(need.kinds);
    needs.packages.push_back(std::move(need));
  }
  std::sort(needs.packages.begin(), needs.packages.end(),
            [](const auto& a, const auto& b) { return NameLess(a.package, b.package); });
  for (const auto& [name, polygons] : textures_)
    needs.surfaceTextures.push_back({std::string(name), polygons});
  std::sort(needs.surfaceTextures.begin(), needs.surfaceTextures.end(),
            [](const auto& a, const auto& b) { return NameLess(a.name, b.name); });
  needs.untexturedPolygons = untextured_polygons_;
  return needs;
}

}  // namespace t3d

namespace t3dconv {

size_t MapNeeds::PackagesToPort() const {
  return static_cast<size_t>(
      std::count_if(packages.begin(), packages.end(), [](const PackageNeed& need) { return !need.unreal; }));
}

size_t MapNeeds::TexturedPolygons() const {
  size_t total = 0;
  for (const TextureUse& texture : surfaceTextures) total += texture.polygons;
  return total;
}

void MapNeeds::Add(const MapNeeds& other) {
  // Keyed by name in the lists' order, so the merged lists come out in it
  // whatever order the two were in.
  struct Merged {
    bool unreal = false;
    size_t references = 0;
    std::map<std::string, size_t> kinds;
  };
  std::map<std::string, Merged, t3d::NameOrder> merged_packages;
  const MapNeeds* const both[] = {this, &other};
  // Both operands are read in full before packages is cleared, and the textures below follow the
  // same order, so adding a summary to itself doubles it.
  for (const MapNeeds* needs : both) {
    for (const PackageNeed& need : needs->packages) {
      Merged& merged = merged_packages[need.package];
      merged.unreal = need.unreal;
      merged.references += need.references;
      for (const KindCount& kind : need.kinds) merged.kinds[kind.kind] += kind.references;
    }
  }
  packages.clear();
  for (const auto& [name, merged] : merged_packages) {
    PackageNeed need{name, merged.unreal, merged.references, {}};
    for (const auto& [kind, references] : merged.kinds) need.kinds.push_back({kind, references});
    // Merging can change which kind leads: Sound 5 and Texture 3, plus Texture 4 from the other
    // summary, must come out as Texture 7 before Sound 5.
    t3d::SortKinds(need.kinds);
    packages.push_back(std::move(need));
  }

  std::map<std::string, size_t, t3d::NameOrder> merged_textures;
  for (const MapNeeds* needs : both) {
    for (const TextureUse& texture : needs->surfaceTextures)
      merged_textures[texture.name] += texture.polygons;
  }
  surfaceTextures.clear();
  for (const auto& [name, polygons] : merged_textures) surfaceTextures.push_back({name, polygons});
  untexturedPolygons += other.untexturedPolygons;
}

}  // namespace t3dconv
