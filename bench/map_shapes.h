// The shapes of the generated benchmark maps, for make_map (which writes
// them to files) and the micro benchmarks (which keep them in memory).
//
//   realistic   mostly brushes with polygons, a few percent actors that the
//               converter rewrites (lamps, pools, lightning, path nodes...)
//   linked      realistic, with lightning actors at its end whose links
//               rename lights and give a sound re-check times in its
//               first 2 %
//   pools       spawn pools and lamps only: every actor inserts lines
//   lightning   lightning actors with distinct tags and as many tagged lights
//   unclosed    opening lines of handled actors and no "End Actor" at all
//   unclosedlamps  lamps with a rotation and a scale and one "End Actor" at
//               the very end: every lamp's block runs to it, so each lamp
//               rewrites the lines of every lamp below
//   unclosedmix five decoration classes mixed (BoxyLamp, MordethStatue,
//               GothicLamp, CandleStandA, SkullTorchWith), each block with a
//               scale and a rotation and none closed but the last: every
//               block's handler rewrites the lines of every block below
//   longlines   a few lines of several megabytes each
//   emptylines  nothing but line feeds: a map whose lines cost more than
//               their text
//   charlines   lines of one character each
//   packages    decorations whose object references each name a package of
//               their own, of every kind and in two and three parts: as many
//               distinct packages as references, for the summary's needs
//   repeat      one realistic map of 584 KB written again and again, as a
//               real map repeated to make a large one: every name and tag
//               recurs in each copy
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <random>
#include <string>

namespace t3d::bench {

// Collects the lines of a generated map. With a file, they go to it a
// megabyte at a time; without one, they stay in text().
class Writer {
 public:
  explicit Writer(std::FILE* file = nullptr) : file_(file) { buffer_.reserve(1 << 20); }
  ~Writer() { Flush(); }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  void Line(const std::string& text) {
    buffer_ += text;
    buffer_ += '\n';
    written_ += text.size() + 1;
    if (file_ && buffer_.size() > (1 << 20) - 4096) Flush();
  }
  // Lines already joined, each with its line feed.
  void Text(const std::string& lines) {
    Flush();
    if (file_) {
      std::fwrite(lines.data(), 1, lines.size(), file_);
    } else {
      buffer_ += lines;
    }
    written_ += lines.size();
  }
  uint64_t written() const { return written_; }
  const std::string& text() const { return buffer_; }

 private:
  void Flush() {
    if (!file_) return;
    std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
    buffer_.clear();
  }
  std::FILE* file_;
  std::string buffer_;
  uint64_t written_ = 0;
};

inline std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%+013.6f", v);
  return b;
}

inline std::string Vec(std::mt19937& r) {
  std::uniform_int_distribution<int> d(-8192, 8192);
  return Num(d(r)) + "," + Num(d(r)) + "," + Num(d(r));
}

inline void Brush(Writer& w, std::mt19937& r, int n) {
  static const char* kTextures[] = {"WallTex", "FloorStone", "Ceiling02", "Wood_Plank", "Metal4"};
  static const int kFlags[] = {0, 8192, 8224, 16, 3584, 32, 8208};
  std::string id = std::to_string(n);
  w.Line("Begin Actor Class=Brush Name=Brush" + id);
  w.Line("    CsgOper=CSG_Add");
  w.Line("    MainScale=(SheerAxis=SHEER_ZX)");
  w.Line("    PostScale=(SheerAxis=SHEER_ZX)");
  w.Line("    Level=LevelInfo'MyLevel.LevelInfo0'");
  w.Line("    Tag=Brush");
  w.Line("    Region=(Zone=WOTZoneInfo'MyLevel.WOTZoneInfo0',iLeaf=-1)");
  w.Line("    Location=(X=128.000000,Y=-256.000000,Z=64.000000)");
  w.Line("    Name=Brush" + id);
  w.Line("    Begin Brush Name=Model" + id);
  w.Line("       Begin PolyList");
  for (int p = 0; p < 6; ++p) {
    w.Line(std::string("          Begin Polygon Item=OUTSIDE Texture=") + kTextures[r() % 5] +
           " Flags=" + std::to_string(kFlags[r() % 7]) + " Link=" + std::to_string(p));
    w.Line("             Origin   " + Vec(r));
    w.Line("             Normal   " + Vec(r));
    w.Line("             TextureU " + Vec(r));
    w.Line("             TextureV " + Vec(r));
    for (int v = 0; v < 4; ++v) w.Line("             Vertex   " + Vec(r));
    w.Line("          End Polygon");
  }
  w.Line("       End PolyList");
  w.Line("    End Brush");
  w.Line("    Brush=Model'MyLevel.Model" + id + "'");
  w.Line("End Actor");
}

inline void Actor(Writer& w, const std::string& cls, int n, std::initializer_list<std::string> props) {
  std::string id = std::to_string(n);
  w.Line("Begin Actor Class=" + cls + " Name=" + cls + id);
  for (const std::string& p : props) w.Line("    " + p);
  w.Line("    Location=(X=" + std::to_string(n % 4096) + ".000000,Y=0.000000,Z=0.000000)");
  w.Line("End Actor");
}

inline void HandledActor(Writer& w, std::mt19937& r, int n) {
  std::string tag = "T";
  tag += std::to_string(n);
  switch (r() % 12) {
    case 0:
      Actor(w, "BoxyLamp", n, {"Rotation=(Pitch=0,Yaw=16384,Roll=0)", "DrawScale=1.500000"});
      break;
    case 1:
      Actor(w, "CandleStandA", n, {"DrawScale=0.500000", "bBlockActors=False"});
      break;
    case 2:
      Actor(w, "CommonAngrealSpawnPool", n, {"Weight(1)=0", "Pool(0)=Class'Angreal.AngrealInvHeal'"});
      break;
    case 3:
      Actor(w, "RareAngrealSpawnPool", n, {"Pool(12)=Class'Angreal.AngrealInvIce'"});
      break;
    case 4:
      Actor(w, "WotPathNode", n, {n % 2 ? "bSnipe=True" : "bSnipe=False"});
      break;
    case 5:
      Actor(w, "Lightning", n,
            {"LightTag=" + tag, "ThunderSound=\"Ambient.Thunder\"", "ThunderRadius=300.000000"});
      break;
    case 6:
      Actor(w, "Light", n, {"Tag=" + tag, "LightBrightness=64"});
      break;
    case 7:
      Actor(w, "Smoke01", n, {"DrawScale=0.300000"});
      break;
    case 8:
      Actor(w, "MordethStatue", n, {"DrawScale=3.000000"});
      break;
    case 9:
      Actor(w, "AngrealInvSeeker", n, {});
      break;
    case 10:
      Actor(w, "SunLight", n, {});
      break;
    default:
      Actor(w, "PlayerStart", n, {"Rotation=(Yaw=0)"});
      break;
  }
}

// The actors of a realistic map, numbered from `n` on, until `bytes` have
// been written in all; `n` is left at the next free number.
inline void RealisticActors(Writer& w, std::mt19937& r, uint64_t bytes, int& n) {
  for (; w.written() < bytes; ++n) {
    // About one actor in ten is a handled one; brushes are ~30 times larger.
    if (r() % 10 == 0) {
      HandledActor(w, r, n);
    } else if (r() % 3 == 0) {
      Brush(w, r, n);
    } else {
      Actor(w, "Light", n, {"LightBrightness=128", "LightRadius=32"});
    }
  }
}

inline void MapStart(Writer& w) {
  w.Line("Begin Map");
  Actor(w, "LevelInfo", 0, {"TimeSeconds=12.500000"});
  Actor(w, "WOTZoneInfo", 0, {"ZoneName=\"Hall\""});
}

inline void Realistic(Writer& w, std::mt19937& r, uint64_t bytes) {
  MapStart(w);
  int n = 1;
  RealisticActors(w, r, bytes, n);
  w.Line("End Map");
}

// The storms of a linked map: each a pair of lights and a lightning actor.
constexpr int kLinkedStorms = 4;

// A realistic map whose lightning links change lines near its start. In
// its first 2 %, two lights tagged Storm<k> for each storm and an ambient
// sound tagged Thunder0; at its very end, below all of them, a Lightning
// actor per storm, whose LightTag names that storm's lights (they become
// DistanceLightning actors) and whose Tag, Thunder<k>, it keeps as the
// ambient sound it turns into, and a RandomLightning actor firing
// Thunder0, which gives both sounds carrying it re-check times. Every line
// that links stands above the records it links to, which are known only
// once the whole map has been read.
inline void Linked(Writer& w, std::mt19937& r, uint64_t bytes) {
  MapStart(w);
  int n = 1;
  for (int k = 0; k < kLinkedStorms; ++k) {
    RealisticActors(w, r, bytes * (k + 1) / 200, n);
    const std::string storm = "Storm" + std::to_string(k);
    Actor(w, "Light", n++, {"Tag=" + storm, "LightBrightness=200"});
    Actor(w, "Light", n++, {"LightRadius=64", "Tag=" + storm});
  }
  Actor(w, "DynamicAmbientSound", n++, {"Tag=Thunder0", "SoundRadius=64"});
  RealisticActors(w, r, bytes, n);
  for (int k = 0; k < kLinkedStorms; ++k) {
    const std::string id = std::to_string(k);
    Actor(w, "Lightning", n++,
          {"LightTag=Storm" + id, "Tag=Thunder" + id, "ThunderSound=\"Ambient.Thunder\""});
  }
  Actor(w, "RandomLightning", n++,
        {"Event=Thunder0", "MinLightningTime=2.000000", "MaxLightningTime=9.000000"});
  w.Line("End Map");
}

inline void Repeated(Writer& w, std::mt19937& r, int copies) {
  Writer one;
  Realistic(one, r, 584 << 10);
  for (int k = 0; k < copies; ++k) w.Text(one.text());
}

inline void Pools(Writer& w, int count) {
  for (int n = 0; n < count; ++n) {
    switch (n % 4) {
      case 0:
        Actor(w, "UncommonAngrealSpawnPool", n, {"Weight(1)=0", "Pool(12)=Class'Angreal.AngrealInvIce'"});
        break;
      case 1:
        Actor(w, "CommonAngrealSpawnPool", n, {});
        break;
      case 2:
        Actor(w, "CandleStandA", n, {});
        break;
      default:
        Actor(w, "BoxyLamp", n, {});
        break;
    }
  }
}

inline void Lightning(Writer& w, int pairs) {
  for (int n = 0; n < pairs; ++n) {
    std::string tag = "Storm" + std::to_string(n);
    Actor(w, "Lightning", n, {"LightTag=" + tag, "ThunderSound=\"Ambient.Thunder\""});
    Actor(w, "RandomLightning", n, {"Event=" + tag, "MaxLightningTime=9.000000"});
  }
  for (int n = 0; n < pairs; ++n) Actor(w, "Light", n, {"Tag=Storm" + std::to_string(n)});
  for (int n = 0; n < pairs; ++n) Actor(w, "DynamicAmbientSound", n, {"Tag=Storm" + std::to_string(n)});
}

inline void Unclosed(Writer& w, int count) {
  static const char* kClasses[] = {"BoxyLamp", "WotPathNode",     "Lightning",     "CommonAngrealSpawnPool",
                                   "Smoke01",  "RandomLightning", "MordethStatue", "SunLight"};
  for (int n = 0; n < count; ++n) {
    w.Line(std::string("Begin Actor Class=") + kClasses[n % 8] + " Name=A" + std::to_string(n));
    w.Line("    Tag=A" + std::to_string(n));
  }
}

inline void UnclosedLamps(Writer& w, int count) {
  for (int n = 0; n < count; ++n) {
    w.Line("Begin Actor Class=BoxyLamp Name=BoxyLamp" + std::to_string(n));
    w.Line("    Rotation=(Yaw=16384)");
    w.Line("    DrawScale=1.000000");
  }
  w.Line("End Actor");
}

inline void UnclosedMix(Writer& w, int count) {
  static const char* kClasses[] = {"BoxyLamp", "MordethStatue", "GothicLamp", "CandleStandA",
                                   "SkullTorchWith"};
  for (int n = 0; n < count; ++n) {
    w.Line(std::string("Begin Actor Class=") + kClasses[n % 5] + " Name=A" + std::to_string(n));
    w.Line("    DrawScale=0.500000");
    w.Line("    Rotation=(Pitch=100,Yaw=16384,Roll=5)");
    w.Line("    LightType=LT_Steady");
  }
  w.Line("End Actor");
}

// Lines of `text` (each with its line feed) for `bytes` in all.
inline void ShortLines(Writer& w, const std::string& text, uint64_t bytes) {
  for (uint64_t written = 0; written < bytes; written += text.size() + 1) w.Line(text);
}

inline void LongLines(Writer& w, std::mt19937& r, uint64_t bytes) {
  const uint64_t per_line = bytes / 4;
  for (int l = 0; l < 4; ++l) {
    std::string line = l % 2 ? "Begin Polygon Flags=8192 Texture=" : "    Note=";
    while (line.size() < per_line) line += "Vertex " + std::to_string(r()) + " Actor Class=Light ";
    w.Line(line);
  }
}

// The name of the `n`th package of the packages map, "Pkg0004242", for n
// under ten million: distinct for each, and not in the order of `n` (7919
// is prime to 10^7), so that the map does not list them sorted.
inline std::string PackageName(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "Pkg%07d", static_cast<int>(n * int64_t{7919} % 10'000'000));
  return name;
}

inline void Packages(Writer& w, int count) {
  // Two-part references too, which the needs keep to tell the map's own
  // packages from the others.
  static const char* kReferences[][2] = {
      {"    Skin=Texture'", ".Skins.Stone'"}, {"    AmbientSound=Sound'", ".Wind'"},
      {"    Mesh=Mesh'", ".Statue'"},         {"    Texture=Texture'", ".Fire.Flame'"},
      {"    Event=Class'", ".Trigger'"},
  };
  constexpr int kPerActor = 10;
  w.Line("Begin Map");
  for (int n = 0; n < count; n += kPerActor) {
    w.Line("Begin Actor Class=Decoration Name=Decoration" + std::to_string(n));
    for (int k = n; k < n + kPerActor && k < count; ++k) {
      const auto& reference = kReferences[k % 5];
      w.Line(reference[0] + PackageName(k) + reference[1]);
    }
    w.Line("End Actor");
  }
  w.Line("End Map");
}

}  // namespace t3d::bench
