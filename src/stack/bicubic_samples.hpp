// Bicubic samples (cubic convolution, Keys a = -0.5) of a plane of floats: one at a time, or
// a run of eight neighbours along a row in one go, which is how the sub-pixel stack takes
// most of its samples (the shift of neighbouring output pixels changes slowly, so eight of
// them usually sit on eight neighbouring frame pixels with their own fractions).
#pragma once
#include <cstddef>

namespace lumivane::stack {

constexpr int kSampleRun = 8;

// The weights of the four taps around a fraction t.
inline void CubicWeights(float t, float w[4]) {
  const float t2 = t * t, t3 = t2 * t;
  w[0] = -0.5f * t3 + t2 - 0.5f * t;
  w[1] = 1.5f * t3 - 2.5f * t2 + 1.0f;
  w[2] = -1.5f * t3 + 2.0f * t2 + 0.5f * t;
  w[3] = 0.5f * t3 - 0.5f * t2;
}

// The sample at (ix + ax, iy + ay) of a plane whose row y starts at plane + y * stride; the
// taps ix - 1 .. ix + 2, iy - 1 .. iy + 2 must lie in the plane. Rows are summed first, in
// tap order. Not clamped.
inline float BicubicPlaneSample(const float* plane, std::ptrdiff_t stride, int ix, int iy, float ax, float ay) {
  float wx[4], wy[4];
  CubicWeights(ax, wx);
  CubicWeights(ay, wy);
  float v = 0;
  for (int j = 0; j < 4; ++j) {
    const float* p = plane + (iy - 1 + j) * stride + (ix - 1);
    float row = 0;
    for (int i = 0; i < 4; ++i) row += wx[i] * p[i];
    v += wy[j] * row;
  }
  return v;
}

// out[l] = BicubicPlaneSample(plane, stride, ix + l, iy, ax[l], ay[l]) for l < kSampleRun,
// to the last bit, the eight at once; taps ix - 1 .. ix + kSampleRun + 1 must lie in the plane.
void BicubicPlaneRun(const float* plane, std::ptrdiff_t stride, int ix, int iy, const float* ax, const float* ay,
                     float* out);

}  // namespace lumivane::stack
