/*
 * Row loops that widen float rows into double accumulators, add scaled float rows to them and
 * narrow the result back to float.
 */
#include "wavelet/row_kernels.hpp"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// GCC on x86-64 builds an AVX2 and a default version of each marked loop and picks one at run
// time; other compilers build one plain version.
#define LUMIVANE_ROW_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define LUMIVANE_ROW_CLONES
#endif

namespace lumivane::wavelet {

LUMIVANE_ROW_CLONES void AddScaled(double* __restrict acc, const float* __restrict in, double t, int n) {
  for (int i = 0; i < n; ++i) acc[i] += t * static_cast<double>(in[i]);
}

LUMIVANE_ROW_CLONES void StoreRow(float* __restrict out, const double* __restrict acc, int n) {
  for (int i = 0; i < n; ++i) out[i] = static_cast<float>(acc[i]);
}

LUMIVANE_ROW_CLONES void LoadRow(double* __restrict acc, const float* __restrict in, int n) {
  for (int i = 0; i < n; ++i) acc[i] = in[i];
}

}  // namespace lumivane::wavelet
