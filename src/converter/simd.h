// Which vector instruction sets the scans of this build may use, and which
// way a scan reads its text.
//
// Every vector scan sits behind a plain loop that gives the same answer, and
// is compiled only where its instruction set exists: SSE2 wherever the
// compiler targets it (every x86-64), AVX2 on x86-64 where it is chosen at
// run time when the processor has it. A build with the CMake option
// T3DCONV_SIMD=OFF defines T3DCONV_NO_SIMD and keeps only the plain loops,
// as on processors without these sets (ARM). Code using intrinsics includes
// their header and uses them only under `#if T3DCONV_HAVE_SSE2` or
// `#if T3DCONV_HAVE_AVX2`.
#pragma once

#if !defined(T3DCONV_NO_SIMD) && defined(__SSE2__)
#define T3DCONV_HAVE_SSE2 1
#else
#define T3DCONV_HAVE_SSE2 0
#endif

#if !defined(T3DCONV_NO_SIMD) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define T3DCONV_HAVE_AVX2 1
#else
#define T3DCONV_HAVE_AVX2 0
#endif

namespace t3d {

// How a scan reads a text: thirty-two or sixteen bytes at a time where the
// processor can, or with plain loops (a byte or a machine word at a time).
// Every path gives the same answer. The converter always takes kFastest;
// the others are there so that tests and benchmarks can check and time
// each path against the plain one. A scan without a loop of some width
// takes the next narrower one it has.
enum class ScanPath { kFastest, kAvx2, kSse2, kPlain };

// Whether this build, on this processor, can take `path`.
bool CanScan(ScanPath path);

// The path a scan takes when asked for `path`: for kFastest the widest one
// that CanScan allows; for a path it does not allow, kPlain.
ScanPath ResolveScanPath(ScanPath path);

// Whether a scan whose widest loop reads sixteen bytes at a time (SSE2)
// takes that loop when asked for `path`: as ResolveScanPath would decide,
// without a call for kFastest, which the converter's scans ask for.
inline bool TakesSse2(ScanPath path) {
  return T3DCONV_HAVE_SSE2 && (path == ScanPath::kFastest || (path != ScanPath::kPlain && CanScan(path)));
}

}  // namespace t3d
