// The debayering's kernels at sixteen lanes, for processors with AVX2. This file alone is
// compiled with -mavx2; OpenCV's intrinsics then take their 256-bit form, kept in their own
// namespace so that nothing of it is shared with the other files.
#if defined(__AVX2__)
#include <immintrin.h>
#define CV_CPU_DISPATCH_MODE AVX2
#define CV_AVX 1
#define CV_AVX2 1
#define CV_SSE3 1
#define CV_SSSE3 1
#define CV_SSE4_1 1
#define CV_SSE4_2 1
#define CV_POPCNT 1
#define LUMIVANE_DEBAYER_NS avx2
#include "input/debayer_kernels.inl"
#endif
