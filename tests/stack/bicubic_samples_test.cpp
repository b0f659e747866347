#include "stack/bicubic_samples.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace lumivane::stack {
namespace {

// Eight samples at once equal the one-at-a-time ones to the last bit, for fractions across
// 0..1 (0 and values just below 1 included) and a plane with large and negative values.
TEST(BicubicSamples, ARunEqualsItsSamplesOneAtATime) {
  const int w = 40, h = 12;
  std::vector<float> plane(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) plane[static_cast<size_t>(y) * w + x] = 1000.0f * std::sin(0.7f * x + 1.3f * y) + 0.37f * x;
  const float fractions[] = {0.0f, 0.125f, 0.5f, 0.999999f, 0.3333f, 0.75f, 0.01f, 0.61f};
  for (int iy = 1; iy + 2 < h; ++iy)
    for (int ix = 1; ix + kSampleRun + 1 < w; ix += 3) {
      float ax[kSampleRun], ay[kSampleRun], out[kSampleRun];
      for (int l = 0; l < kSampleRun; ++l) ax[l] = fractions[l], ay[l] = fractions[(l + iy) % kSampleRun];
      BicubicPlaneRun(plane.data(), w, ix, iy, ax, ay, out);
      for (int l = 0; l < kSampleRun; ++l)
        ASSERT_EQ(out[l], BicubicPlaneSample(plane.data(), w, ix + l, iy, ax[l], ay[l])) << ix << "," << iy << " lane " << l;
    }
  // At a fraction of 0 the sample is the pixel itself.
  EXPECT_FLOAT_EQ(BicubicPlaneSample(plane.data(), w, 5, 5, 0, 0), plane[5 * w + 5]);
}

}  // namespace
}  // namespace lumivane::stack
