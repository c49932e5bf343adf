#pragma once
// Hot loops built twice, for AVX2 and for the baseline, with the processor's
// own chosen when the program loads (no -march flags in shipped builds).
//
// The choice runs in an ifunc resolver before any constructor, and the thread
// sanitizer's instrumented resolver then touches its runtime before it exists:
// that build takes the baseline only.
#if defined(__SANITIZE_THREAD__)
#define VYR_CPU_CLONES
#else
#define VYR_CPU_CLONES __attribute__((target_clones("avx2", "default")))
#endif
