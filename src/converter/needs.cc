#include "converter/needs.h"

#include <algorithm>
#include <string>
#include <utility>

#include "converter/patterns.h"
#include "converter/references.h"

namespace t3d {

namespace {

constexpr std::string_view kUnrealPackageTable[] = {"Core", "Engine", "UnrealShare", "UnrealI", "UPak"};

// The text after the first `key` in `line` that stands at the start of the
// line or after a blank or tab (a key of its own, not the end of a longer
// one such as "BumpTexture="), up to the next blank, tab or the end of the
// line.
std::optional<std::string_view> KeyValue(std::string_view line, std::string_view key) {
  for (size_t at = line.find(key); at != std::string_view::npos; at = line.find(key, at + 1)) {
    if (at > 0 && line[at - 1] != ' ' && line[at - 1] != '\t') continue;
    const std::string_view rest = line.substr(at + key.size());
    return rest.substr(0, rest.find_first_of(" \t"));
  }
  return std::nullopt;
}

// The references of one kind to a package, while the needs are gathered.
struct KindTally {
  std::string_view kind;
  size_t references = 0;
};

// The need of `package`, its kinds (each named once) by most references
// first, then by name.
t3dconv::PackageNeed NeedOf(std::string_view package, bool unreal, size_t references,
                            std::vector<KindTally>& kinds) {
  std::sort(kinds.begin(), kinds.end(), [](const KindTally& a, const KindTally& b) {
    return a.references != b.references ? a.references > b.references : NameLess(a.kind, b.kind);
  });
  t3dconv::PackageNeed need{std::string(package), unreal, references, {}};
  need.kinds.reserve(kinds.size());
  for (const KindTally& kind : kinds) need.kinds.push_back({std::string(kind.kind), kind.references});
  return need;
}

// The number of runs of equal names in `order` (places in `names`, as
// OrderByName gives them): the number of distinct names.
size_t RunCount(std::span<const std::string_view> names, const std::vector<size_t>& order) {
  size_t runs = 0;
  for (size_t i = 0; i < order.size(); ++i) runs += i == 0 || names[order[i]] != names[order[i - 1]];
  return runs;
}

// The end of the run of names equal to that at `order[start]`.
size_t RunEnd(std::span<const std::string_view> names, const std::vector<size_t>& order, size_t start) {
  size_t end = start + 1;
  while (end < order.size() && names[order[end]] == names[order[start]]) ++end;
  return end;
}

// `kinds` with each kind once, its references added up.
void AddUpKinds(std::vector<KindTally>& kinds) {
  std::sort(kinds.begin(), kinds.end(),
            [](const KindTally& a, const KindTally& b) { return a.kind < b.kind; });
  size_t kept = 0;
  for (const KindTally& kind : kinds) {
    if (kept > 0 && kinds[kept - 1].kind == kind.kind) {
      kinds[kept - 1].references += kind.references;
    } else {
      kinds[kept++] = kind;
    }
  }
  kinds.resize(kept);
}

// The packages of `first` and `second` together: one need for each name,
// its references and those of each kind added up, whether it is Unreal's
// as its last need in the two lists says; by name.
std::vector<t3dconv::PackageNeed> MergedPackages(const std::vector<t3dconv::PackageNeed>& first,
                                                 const std::vector<t3dconv::PackageNeed>& second) {
  std::vector<const t3dconv::PackageNeed*> needs;
  std::vector<std::string_view> names;
  for (const auto* list : {&first, &second}) {
    for (const t3dconv::PackageNeed& need : *list) {
      needs.push_back(&need);
      names.push_back(need.package);
    }
  }
  const std::vector<size_t> order = OrderByName(names);
  std::vector<t3dconv::PackageNeed> merged;
  merged.reserve(RunCount(names, order));
  std::vector<KindTally> kinds;
  for (size_t start = 0, end = 0; start < order.size(); start = end) {
    end = RunEnd(names, order, start);
    kinds.clear();
    size_t references = 0;
    for (size_t i = start; i < end; ++i) {
      references += needs[order[i]]->references;
      for (const t3dconv::KindCount& kind : needs[order[i]]->kinds)
        kinds.push_back({kind.kind, kind.references});
    }
    AddUpKinds(kinds);
    const t3dconv::PackageNeed& last = *needs[order[end - 1]];
    merged.push_back(NeedOf(last.package, last.unreal, references, kinds));
  }
  return merged;
}

// The textures of `first` and `second` together: one use for each name,
// its polygons added up; by name.
std::vector<t3dconv::TextureUse> MergedTextures(const std::vector<t3dconv::TextureUse>& first,
                                                const std::vector<t3dconv::TextureUse>& second) {
  std::vector<const t3dconv::TextureUse*> uses;
  std::vector<std::string_view> names;
  for (const auto* list : {&first, &second}) {
    for (const t3dconv::TextureUse& use : *list) {
      uses.push_back(&use);
      names.push_back(use.name);
    }
  }
  const std::vector<size_t> order = OrderByName(names);
  std::vector<t3dconv::TextureUse> merged;
  merged.reserve(RunCount(names, order));
  for (size_t start = 0, end = 0; start < order.size(); start = end) {
    end = RunEnd(names, order, start);
    size_t polygons = 0;
    for (size_t i = start; i < end; ++i) polygons += uses[order[i]]->polygons;
    merged.push_back({std::string(names[order[start]]), polygons});
  }
  return merged;
}

}  // namespace

const std::span<const std::string_view> kUnrealPackages = kUnrealPackageTable;

// The sizes first: most names are neither, and differ in size.
bool IsMapPackage(std::string_view package) {
  return package.size() == kMapPackage.size() && CompareIgnoringCase(package, kMapPackage) == 0;
}

bool IsUnrealPackage(std::string_view package) {
  return std::any_of(kUnrealPackages.begin(), kUnrealPackages.end(), [&](std::string_view unreal) {
    return package.size() == unreal.size() && CompareIgnoringCase(package, unreal) == 0;
  });
}

std::optional<std::string_view> ActorNameOf(std::string_view line) { return KeyValue(line, "Name="); }

std::optional<std::string_view> PolygonTextureOf(std::string_view line) {
  const std::optional<std::string_view> texture = KeyValue(line, "Texture=");
  if (!texture || texture->empty() || *texture == "None") return std::nullopt;
  return texture;
}

void NeedsCounter::AddLine(std::string_view line) {
  ForEachReference(line, [&](const ObjectReference& reference) {
    if (IsMapPackage(reference.package)) return;
    ++references_[{reference.package, reference.kind}];
    if (reference.group.empty()) objects_[{reference.package, reference.name}];
  });
  if (Contains(line, "Begin Actor")) {
    if (std::optional<std::string_view> name = ActorNameOf(line)) actor_names_[*name];
  }
  if (Contains(line, "Begin Polygon")) {
    if (std::optional<std::string_view> texture = PolygonTextureOf(line)) {
      ++textures_[*texture];
    } else {
      ++untextured_polygons_;
    }
  }
}

FlatMap<std::string_view, NoValue> NeedsCounter::OwnPackages() const {
  FlatMap<std::string_view, NoValue> own;
  for (const auto& object : objects_.entries()) {
    if (actor_names_.contains(object.key.second)) own[object.key.first];
  }
  return own;
}

std::vector<t3dconv::PackageNeed> NeedsCounter::Packages() const {
  const FlatMap<std::string_view, NoValue> own = OwnPackages();
  const auto& counted = references_.entries();
  std::vector<std::string_view> names;
  names.reserve(counted.size());
  for (const auto& entry : counted) names.push_back(entry.key.first);
  const std::vector<size_t> order = OrderByName(names);
  std::vector<t3dconv::PackageNeed> packages;
  packages.reserve(RunCount(names, order));
  std::vector<KindTally> kinds;
  for (size_t start = 0, end = 0; start < order.size(); start = end) {
    end = RunEnd(names, order, start);
    const std::string_view name = names[order[start]];
    if (own.contains(name)) continue;
    kinds.clear();
    size_t references = 0;
    for (size_t i = start; i < end; ++i) {
      kinds.push_back({counted[order[i]].key.second, counted[order[i]].value});
      references += counted[order[i]].value;
    }
    packages.push_back(NeedOf(name, IsUnrealPackage(name), references, kinds));
  }
  return packages;
}

std::vector<t3dconv::TextureUse> NeedsCounter::Textures() const {
  std::vector<std::string_view> names;
  names.reserve(textures_.size());
  for (const auto& texture : textures_.entries()) names.push_back(texture.key);
  std::vector<t3dconv::TextureUse> textures;
  textures.reserve(names.size());
  for (size_t place : OrderByName(names)) {
    textures.push_back({std::string(names[place]), textures_.entries()[place].value});
  }
  return textures;
}

t3dconv::MapNeeds NeedsCounter::Result() const {
  t3dconv::MapNeeds needs;
  needs.packages = Packages();
  needs.surfaceTextures = Textures();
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
  // Both lists made anew before either is replaced: `other` may be this.
  std::vector<PackageNeed> merged_packages = t3d::MergedPackages(packages, other.packages);
  std::vector<TextureUse> merged_textures = t3d::MergedTextures(surfaceTextures, other.surfaceTextures);
  packages = std::move(merged_packages);
  surfaceTextures = std::move(merged_textures);
  untexturedPolygons += other.untexturedPolygons;
}

}  // namespace t3dconv
