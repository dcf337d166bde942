/*
 * Settles which scan width a request gets, combining what was compiled in with what the processor
 * reports.
 */
#include "converter/simd.h"

namespace t3d {

namespace {

#if T3DCONV_HAVE_AVX2
bool HasAvx2() {
  // The static keeps the first call's answer, so later calls skip the query.
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

}  // namespace

bool CanScan(ScanPath path) {
  switch (path) {
    case ScanPath::kFastest:
    case ScanPath::kPlain:
      return true;
    case ScanPath::kSse2:
      return T3DCONV_HAVE_SSE2;
    case ScanPath::kAvx2:
#if T3DCONV_HAVE_AVX2
      return HasAvx2();
#else
      return false;
#endif
  }
  return false;
}

ScanPath ResolveScanPath(ScanPath path) {
  if (path == ScanPath::kFastest) {
    // Widest first: without AVX2, kFastest can still get kSse2, while an explicit kAvx2 drops to
    // kPlain.
    if (CanScan(ScanPath::kAvx2)) return ScanPath::kAvx2;
    if (CanScan(ScanPath::kSse2)) return ScanPath::kSse2;
    return ScanPath::kPlain;
  }
  return CanScan(path) ? path : ScanPath::kPlain;
}

}  // namespace t3d
