#include "converter/needs.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "converter/big_vector.h"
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

// The items of two lists, one after the other.
template <typename Item>
std::vector<const Item*> BothLists(const std::vector<Item>& first, const std::vector<Item>& second) {
  std::vector<const Item*> both;
  both.reserve(first.size() + second.size());
  for (const Item& item : first) both.push_back(&item);
  for (const Item& item : second) both.push_back(&item);
  return both;
}

// The packages of `first` and `second` together: one need for each name,
// its references and those of each kind added up, whether it is Unreal's
// as its last need in the two lists says; by name.
std::vector<t3dconv::PackageNeed> MergedPackages(const std::vector<t3dconv::PackageNeed>& first,
                                                 const std::vector<t3dconv::PackageNeed>& second) {
  const std::vector<const t3dconv::PackageNeed*> needs = BothLists(first, second);
  const auto name_at = [&](size_t place) -> std::string_view { return needs[place]->package; };
  const BigVector<size_t> order = OrderByName(needs.size(), name_at);
  std::vector<t3dconv::PackageNeed> merged;
  ReserveInHugePages(merged, order.size());  // for every name: only what the distinct ones take is touched
  std::vector<KindTally> kinds;
  ForEachRunOfNames(order, name_at, [&](size_t start, size_t end) {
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
  });
  return merged;
}

// The textures of `first` and `second` together: one use for each name,
// its polygons added up; by name.
std::vector<t3dconv::TextureUse> MergedTextures(const std::vector<t3dconv::TextureUse>& first,
                                                const std::vector<t3dconv::TextureUse>& second) {
  const std::vector<const t3dconv::TextureUse*> uses = BothLists(first, second);
  const auto name_at = [&](size_t place) -> std::string_view { return uses[place]->name; };
  const BigVector<size_t> order = OrderByName(uses.size(), name_at);
  std::vector<t3dconv::TextureUse> merged;
  ReserveInHugePages(merged, order.size());
  ForEachRunOfNames(order, name_at, [&](size_t start, size_t end) {
    size_t polygons = 0;
    for (size_t i = start; i < end; ++i) polygons += uses[order[i]]->polygons;
    merged.push_back({std::string(name_at(order[start])), polygons});
  });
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
  // A missing key, an empty value and None all become nullopt, so AddLine counts all three as
  // untextured.
  if (!texture || texture->empty() || *texture == "None") return std::nullopt;
  return texture;
}

void NeedsCounter::AddReference(const ObjectReference& reference) {
  if (IsMapPackage(reference.package)) return;
  ++references_[{reference.package, reference.kind}];
  if (reference.group.empty()) objects_[{reference.package, reference.name}];
}

void NeedsCounter::AddLine(std::string_view line) {
  ForEachReference(line, [&](const ObjectReference& reference) { AddReference(reference); });
  if (Contains(line, "Begin Actor")) {
    if (std::optional<std::string_view> name = ActorNameOf(line)) actor_names_[*name];
  }
  if (Contains(line, "Begin Polygon")) {
    if (std::optional<std::string_view> texture = PolygonTextureOf(line)) {
      ++textures_[*texture];
      // A texture that names its package needs that package as well.
      if (std::optional<ObjectReference> reference = PolygonTextureReference(line)) AddReference(*reference);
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

std::vector<t3dconv::PackageNeed> NeedsCounter::TakePackages(const FlatMap<std::string_view, NoValue>& own) {
  const auto counted = std::move(references_).TakeEntries();
  const auto name_at = [&](size_t place) { return counted[place].key.first; };
  const BigVector<size_t> order = OrderByName(counted.size(), name_at);
  std::vector<t3dconv::PackageNeed> packages;
  ReserveInHugePages(packages, order.size());  // for every entry: only what the packages take is touched
  std::vector<KindTally> kinds;
  ForEachRunOfNames(order, name_at, [&](size_t start, size_t end) {
    const std::string_view name = name_at(order[start]);
    if (own.contains(name)) return;
    kinds.clear();
    size_t references = 0;
    for (size_t i = start; i < end; ++i) {
      kinds.push_back({counted[order[i]].key.second, counted[order[i]].value});
      references += counted[order[i]].value;
    }
    packages.push_back(NeedOf(name, IsUnrealPackage(name), references, kinds));
  });
  return packages;
}

std::vector<t3dconv::TextureUse> NeedsCounter::TakeTextures() {
  const auto counted = std::move(textures_).TakeEntries();
  std::vector<t3dconv::TextureUse> textures;
  ReserveInHugePages(textures, counted.size());
  for (size_t place : OrderByName(counted.size(), [&](size_t at) { return counted[at].key; })) {
    textures.push_back({std::string(counted[place].key), counted[place].value});
  }
  return textures;
}

t3dconv::MapNeeds NeedsCounter::Result() && {
  t3dconv::MapNeeds needs;
  {
    const FlatMap<std::string_view, NoValue> own = OwnPackages();
    // Of no more use once the map's own packages are known: given back
    // before the lists are made, which a map of a million packages makes
    // as large.
    objects_ = {};
    actor_names_ = {};
    needs.packages = TakePackages(own);
  }
  needs.surfaceTextures = TakeTextures();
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
