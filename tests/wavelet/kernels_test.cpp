// The layer steps and their captions, the two kernel builders, the weight captions and the
// HSV conversions of the colour tools.
#include <gtest/gtest.h>

#include "session/controls.hpp"
#include "session/session.hpp"
#include "wavelet/colour_inputs.hpp"
#include "wavelet/wavelet_controls.hpp"
#include "wavelet/wavelet_kernels.hpp"
#include "wavelet/wavelet_stage.hpp"

namespace lumivane::wavelet {
namespace {

TEST(LayerSteps, DyadicAndLinearSchemesAndTheirCaptions) {
  struct Case {
    StepScheme scheme;
    std::array<int, 6> steps;
  };
  const Case cases[] = {
      {{false, 1, 0}, {1, 1, 1, 1, 1, 1}},
      {{true, 1, 0}, {1, 2, 4, 8, 16, 32}},
      {{false, 2, 3}, {2, 5, 8, 11, 14, 17}},
  };
  for (const Case& c : cases)
    for (int l = 1; l <= 6; ++l) EXPECT_EQ(LayerStep(c.scheme, l), c.steps[static_cast<size_t>(l - 1)]) << l;
  EXPECT_EQ(LayerCaption({true, 1, 0}, 3), "3 : 4");
  EXPECT_EQ(LayerCaption({false, 1, 0}, 6), "6 : 1");
}

class Kernels : public ::testing::Test {
 protected:
  void SetUp() override { RegisterWaveletControls(s.Controls); }
  Session s;
  WaveletKernels k;
};

TEST_F(Kernels, TheDefaultFilterIsNormalisedAndAZeroSumIsUsedAsItIs) {
  EXPECT_EQ(BuildFilterKernel(ReadKernelSettings(s.Controls), k), "centre :51 %");
  EXPECT_FLOAT_EQ(k.FilterKernel[12], 50.0f / 98.0f);
  EXPECT_FLOAT_EQ(k.FilterKernel[6], 6.0f / 98.0f);
  EXPECT_FLOAT_EQ(k.FilterKernel[0], 0.0f);
  // Filter31: one to the right, one up -> entry (Y = 1) * 5 + (X = 3).
  s.Controls.SetInt("Filter31", 10);
  s.Controls.SetInt("Filter22", -52);  // the entries now sum to 0
  BuildFilterKernel(ReadKernelSettings(s.Controls), k);
  EXPECT_FLOAT_EQ(k.FilterKernel[1 * 5 + 3], 10.0f);
  EXPECT_FLOAT_EQ(k.FilterKernel[12], -52.0f);
}

TEST_F(Kernels, GaussianRadiiAndWideKernelsThatNeverFallBelowTheCut) {
  BuildGaussianKernels(ReadKernelSettings(s.Controls), k);
  // Gausslayer 0.1 at scale 1: sigma 0.235, radius 2, symmetric and normalised.
  EXPECT_EQ(k.GaussRadius[1], 2);
  double sum = 0;
  for (int t = -kKernelHalfWidth; t <= kKernelHalfWidth; ++t) sum += k.GaussTap(1, t);
  EXPECT_NEAR(sum, 1.0, 1e-6);
  EXPECT_FLOAT_EQ(k.GaussTap(1, -1), k.GaussTap(1, 1));
  EXPECT_GT(k.GaussTap(1, 0), k.GaussTap(1, 1));
  // A width of 1.5 never drops below 0.001 within the 20 evaluated taps: the kernel reaches
  // all of them instead of none.
  s.Controls.SetDouble("Gausslayer2", 1.5);
  s.Controls.SetDouble("Blurlayer3", 2.0);
  s.Controls.SetInt("Multiplicant", 1);
  const std::string radii = BuildGaussianKernels(ReadKernelSettings(s.Controls), k);
  EXPECT_EQ(k.GaussRadius[2], 40);  // scale 1 + 1
  EXPECT_EQ(k.BlurRadius[3], 60);   // scale 3: 60 taps
  EXPECT_GT(k.GaussTap(2, 40), 0.0f);
  EXPECT_EQ(radii.substr(0, 5), " 2 40");
}

TEST(LayerWeightCaptions, ThreeOrFourCharacters) {
  const std::pair<double, const char*> cases[] = {{1.0, "1.0"}, {2.5, "2.5"}, {10.0, "10.0"},
                                                  {12.0, "12.0"}, {-0.5, "-0.5"}, {0.0, "0.0"}};
  for (auto [w, text] : cases) EXPECT_EQ(LayerWeightCaption(w), text) << w;
  EXPECT_EQ(LayerWeightCaption(1.0, true), "1.00");
}

TEST(Hsv, RoundTripsGreyAndAFullTurnIsRed) {
  const Hsv red = RgbToHsv(200, 10, 10);
  EXPECT_DOUBLE_EQ(red.H, 0.0);
  const auto back = HsvToRgb(red.H, red.S, red.V);
  EXPECT_NEAR(back[0], 200, 1e-9);
  EXPECT_NEAR(back[1], 10, 1e-9);
  EXPECT_EQ(RgbToHsv(7, 7, 7).H, -1.0);
  EXPECT_EQ(HsvToRgb(-1, 0.5, 9)[2], 9);
  const auto turn = HsvToRgb(1.0, 1.0, 100);
  EXPECT_DOUBLE_EQ(turn[0], 100);
  EXPECT_DOUBLE_EQ(turn[2], 0);  // red, not magenta
  // Ties of the maximum go to red, then green.
  EXPECT_DOUBLE_EQ(RgbToHsv(100, 100, 0).H, 1.0 / 6.0);
}

}  // namespace
}  // namespace lumivane::wavelet
