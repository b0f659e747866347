#include "stack/bicubic_samples.hpp"

#include <cstring>

namespace lumivane::stack {

namespace {

typedef float Run __attribute__((vector_size(kSampleRun * sizeof(float))));

#pragma GCC diagnostic ignored "-Wpsabi"  // the runs never cross a call boundary
inline __attribute__((always_inline)) Run Load(const float* p) {
  Run v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The same expressions as CubicWeights, lane by lane.
inline __attribute__((always_inline)) void RunWeights(Run t, Run w[4]) {
  const Run t2 = t * t, t3 = t2 * t;
  w[0] = -0.5f * t3 + t2 - 0.5f * t;
  w[1] = 1.5f * t3 - 2.5f * t2 + 1.0f;
  w[2] = -1.5f * t3 + 2.0f * t2 + 0.5f * t;
  w[3] = 0.5f * t3 - 0.5f * t2;
}

}  // namespace

// Lane l reads the taps of sample l: tap i of a row lies at ix - 1 + l + i, so the lanes'
// tap i is one unaligned load. Multiplications and additions stay apart (no fused
// multiply-add), in the order of the one-at-a-time sum.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default"), optimize("fp-contract=off")))
#endif
void BicubicPlaneRun(const float* plane, std::ptrdiff_t stride, int ix, int iy, const float* ax, const float* ay,
                     float* out) {
  Run wx[4], wy[4];
  RunWeights(Load(ax), wx);
  RunWeights(Load(ay), wy);
  Run v = {};
  for (int j = 0; j < 4; ++j) {
    const float* p = plane + (iy - 1 + j) * stride + (ix - 1);
    Run row = {};
    for (int i = 0; i < 4; ++i) row += wx[i] * Load(p + i);
    v += wy[j] * row;
  }
  std::memcpy(out, &v, sizeof v);
}

}  // namespace lumivane::stack
