// Micro benchmarks of the pieces every line of a map goes through.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <utility>

#include "converter/converter.h"
#include "converter/encoding.h"
#include "converter/needs.h"
#include "converter/numbers.h"
#include "converter/occurrences.h"
#include "converter/patterns.h"
#include "converter/rule_scan.h"
#include "converter/rule_table.h"
#include "converter/text_lines.h"
#include "library/line_writer.h"
#include "map_shapes.h"

namespace {

// A slice of a typical brush: one polygon line, then five lines of
// vectors (a normal, a texture axis, three vertices).
std::string BrushText(size_t lines) {
  std::string text;
  for (size_t i = 0; i < lines; ++i) {
    switch (i % 6) {
      case 0:
        text += "          Begin Polygon Item=OUTSIDE Texture=WallTex Flags=8224 Link=3\n";
        break;
      case 1:
        text += "             Normal   +00000.000000,+00000.000000,-00001.000000\n";
        break;
      case 2:
        text += "             TextureU +00001.000000,+00000.000000,+00000.000000\n";
        break;
      default:
        text += "             Vertex   +00128.000000,+00128.000000,-00128.000000\n";
        break;
    }
  }
  return text;
}

void BM_SplitLines(benchmark::State& state) {
  std::string text = BrushText(100000);
  for (auto _ : state) benchmark::DoNotOptimize(t3d::SplitLines(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SplitLines);

void BM_FindInvalidUtf8(benchmark::State& state, t3d::ScanPath path) {
  if (!t3d::CanScan(path)) {
    state.SkipWithError("this processor cannot take the path");
    return;
  }
  std::string text = BrushText(100000);
  for (auto _ : state) benchmark::DoNotOptimize(t3d::FindInvalidUtf8(text, path));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK_CAPTURE(BM_FindInvalidUtf8, avx2, t3d::ScanPath::kAvx2);
BENCHMARK_CAPTURE(BM_FindInvalidUtf8, sse2, t3d::ScanPath::kSse2);
BENCHMARK_CAPTURE(BM_FindInvalidUtf8, plain, t3d::ScanPath::kPlain);

// The check of a large realistic map, far larger than the caches: whole,
// or in two halves on two threads as large maps are (wall times).
void BM_FindInvalidUtf8Large(benchmark::State& state, size_t split_size) {
  std::mt19937 random(1);
  t3d::bench::Writer map;
  t3d::bench::Realistic(map, random, 64 << 20);
  const std::string& text = map.text();
  for (auto _ : state)
    benchmark::DoNotOptimize(t3d::FindInvalidUtf8(text, t3d::ScanPath::kFastest, split_size));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK_CAPTURE(BM_FindInvalidUtf8Large, halves, 1)->UseRealTime();
BENCHMARK_CAPTURE(BM_FindInvalidUtf8Large, whole, SIZE_MAX)->UseRealTime();

// Every " Tag=" of a realistic map, as the lightning links find them.
void BM_TagKeys(benchmark::State& state, t3d::ScanPath path) {
  if (!t3d::CanScan(path)) {
    state.SkipWithError("this processor cannot take the path");
    return;
  }
  std::mt19937 random(1);
  t3d::bench::Writer map;
  t3d::bench::Realistic(map, random, 16 << 20);
  const std::string& text = map.text();
  for (auto _ : state) {
    size_t count = 0;
    t3d::ForEachOccurrence(
        text, " Tag=", [&](size_t) { ++count; }, path);
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK_CAPTURE(BM_TagKeys, avx2, t3d::ScanPath::kAvx2);
BENCHMARK_CAPTURE(BM_TagKeys, sse2, t3d::ScanPath::kSse2);
BENCHMARK_CAPTURE(BM_TagKeys, plain, t3d::ScanPath::kPlain);

template <const t3d::Rule* (*Find)(std::string_view)>
void BM_RuleTest(benchmark::State& state) {
  std::string text = BrushText(10000);
  auto lines = t3d::SplitLines(text);
  for (auto _ : state) {
    for (std::string_view line : lines) benchmark::DoNotOptimize(Find(line));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
const t3d::Rule* FindIndexed(std::string_view line) { return t3d::FindRule(line); }
BENCHMARK_TEMPLATE(BM_RuleTest, FindIndexed)->Name("BM_RuleTest/indexed");
BENCHMARK_TEMPLATE(BM_RuleTest, t3d::FindRuleByScanning)->Name("BM_RuleTest/every_rule");

// The whole-map form the pass uses, on a realistic map, by each scan path.
void BM_RuleLines(benchmark::State& state, t3d::ScanPath path) {
  if (!t3d::CanScan(path)) {
    state.SkipWithError("this processor cannot take the path");
    return;
  }
  std::mt19937 random(1);
  t3d::bench::Writer map;
  t3d::bench::Realistic(map, random, 16 << 20);
  const std::string& text = map.text();
  auto lines = t3d::SplitLines(text);
  for (auto _ : state) benchmark::DoNotOptimize(t3d::FindRuleLines(text, lines, path));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK_CAPTURE(BM_RuleLines, avx2, t3d::ScanPath::kAvx2);
BENCHMARK_CAPTURE(BM_RuleLines, sse2, t3d::ScanPath::kSse2);
BENCHMARK_CAPTURE(BM_RuleLines, plain, t3d::ScanPath::kPlain);

// Lines and rule lines of a realistic map: in one walk (avx2), in two
// halves on two threads as maps of 32 MB and more are, or whole, or in the
// two steps the other paths take. The split walk works on two threads, so
// the times are wall times.
void BM_ScanMap(benchmark::State& state, t3d::ScanPath path, size_t split_size) {
  if (!t3d::CanScan(path)) {
    state.SkipWithError("this processor cannot take the path");
    return;
  }
  std::mt19937 random(1);
  t3d::bench::Writer map;
  t3d::bench::Realistic(map, random, 16 << 20);
  const std::string& text = map.text();
  for (auto _ : state) benchmark::DoNotOptimize(t3d::ScanMap(text, path, split_size));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK_CAPTURE(BM_ScanMap, avx2_halves, t3d::ScanPath::kAvx2, 1)->UseRealTime();
BENCHMARK_CAPTURE(BM_ScanMap, avx2_whole, t3d::ScanPath::kAvx2, SIZE_MAX)->UseRealTime();
BENCHMARK_CAPTURE(BM_ScanMap, sse2, t3d::ScanPath::kSse2, SIZE_MAX)->UseRealTime();

// Gathering the lines of a converted realistic map into the pieces of
// gathering writes, without the writes.
void BM_WriteLines(benchmark::State& state) {
  std::mt19937 random(1);
  t3d::bench::Writer map;
  t3d::bench::Realistic(map, random, 16 << 20);
  t3d::Converter converter(nullptr);
  converter.LoadText(map.text());
  converter.parseT3D();
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    t3d::WriteLines(converter.lines, [&](std::span<const std::string_view> pieces) {
      for (std::string_view piece : pieces) bytes += piece.size();
      return true;
    });
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteLines);

// The needs of a map naming 200,000 distinct packages (the packages shape):
// counted line by line, then put in order, as a summary does; and the
// summary's lines that say them.
void BM_CountNeeds(benchmark::State& state) {
  t3d::bench::Writer map;
  t3d::bench::Packages(map, 200000);
  const auto lines = t3d::SplitLines(map.text());
  for (auto _ : state) {
    t3d::NeedsCounter counter;
    for (std::string_view line : lines) counter.AddLine(line);
    benchmark::DoNotOptimize(std::move(counter).Result());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 200000));
}
BENCHMARK(BM_CountNeeds)->Unit(benchmark::kMillisecond);

void BM_NeedsText(benchmark::State& state) {
  t3d::bench::Writer map;
  t3d::bench::Packages(map, 200000);
  const auto lines = t3d::SplitLines(map.text());
  t3d::NeedsCounter counter;
  for (std::string_view line : lines) counter.AddLine(line);
  const t3dconv::MapNeeds needs = std::move(counter).Result();
  for (auto _ : state) benchmark::DoNotOptimize(t3dconv::NeedsText(needs));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 200000));
}
BENCHMARK(BM_NeedsText)->Unit(benchmark::kMillisecond);

void BM_FindValueAfter(benchmark::State& state) {
  std::string line = "    Rotation=(Pitch=0,Yaw=16384,Roll=0)";
  for (auto _ : state) {
    benchmark::DoNotOptimize(t3d::FindValueAfter(line, "Yaw=", t3d::ValueChars::kDigitsOrMinus));
  }
}
BENCHMARK(BM_FindValueAfter);

void BM_RenameClass(benchmark::State& state) {
  std::string line = "Begin Actor Class=BoxyLamp Name=BoxyLamp12";
  for (auto _ : state) benchmark::DoNotOptimize(t3d::RenameClass(line, "BoxyLamp", "Lantern"));
}
BENCHMARK(BM_RenameClass);

void BM_FormatShortFloat(benchmark::State& state) {
  float value = 0.333333f;
  for (auto _ : state) benchmark::DoNotOptimize(t3d::FormatShortFloat(value));
}
BENCHMARK(BM_FormatShortFloat);

// The text encodings on a brush slice (ASCII, as most of a map is) with an
// accented title every hundred lines. Bytes counted are those of the UTF-8
// text.
std::string AccentedText() {
  std::string text;
  for (int k = 0; k < 1000; ++k) text += "    Title=\"Zitadelle \xC3\x84 \xE2\x82\xAC\"\n" + BrushText(100);
  return text;
}

void BM_Decode(benchmark::State& state, t3d::TextForm form) {
  std::string text = AccentedText();
  std::string bytes = t3d::Encode(text, form).bytes;
  std::string out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(t3d::DecodeTo(bytes, form, [&](size_t size) {
      out.resize(size);
      return out.data();
    }));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK_CAPTURE(BM_Decode, utf16, t3d::TextForm{t3d::FormEncoding::kUtf16, false, true});
BENCHMARK_CAPTURE(BM_Decode, windows1252, t3d::TextForm{t3d::FormEncoding::kWindows1252, false, false});

void BM_Encode(benchmark::State& state, t3d::TextForm form) {
  std::string text = AccentedText();
  t3d::Encoder encoder(form);
  for (auto _ : state) {
    encoder.bytes().clear();
    benchmark::DoNotOptimize(encoder.Append(text));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK_CAPTURE(BM_Encode, utf16, t3d::TextForm{t3d::FormEncoding::kUtf16, false, true});
BENCHMARK_CAPTURE(BM_Encode, windows1252, t3d::TextForm{t3d::FormEncoding::kWindows1252, false, false});

}  // namespace
