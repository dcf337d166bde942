// Which vector instruction sets the scans of this build may use.
//
// Every vector scan sits behind a plain loop that gives the same answer, and
// is compiled only where its instruction set exists: SSE2 wherever the
// compiler targets it (every x86-64), AVX2 on x86-64 where it is chosen at
// run time when the processor has it. A build with the CMake option
// T3DCONV_SIMD=OFF defines T3DCONV_NO_SIMD and keeps only the plain loops,
// as on processors without these sets (ARM).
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
