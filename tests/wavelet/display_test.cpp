// The recombination and display pass: neutral settings give the stack back, a grey stack
// stays grey, layers off remove their detail, denoise and deringing behave at their edges.
#include "wavelet/recombination.hpp"

#include "wavelet/decomposition.hpp"
#include "wavelet/wavelet_stage.hpp"
#include "wavelet_fixture.hpp"

namespace lumivane::wavelet {
namespace {

TEST_F(WaveletRun, EveryWeightOneWithNeutralDisplayGivesTheStackBack) {
  for (bool colour : {false, true}) {
    SetMoonStack(240, 200, colour);
    Calc_Waveletlayers(s);
    // The largest 16-bit difference from the stack may be 1, leaving room for rounding, but the
    // 8-bit display has to match the stack's display exactly.
    int worst = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 240; ++x)
        for (int c = 0; c < 3; ++c) {
          worst = std::max(worst, std::abs(s.Data.Processed16.Pixel(x, y)[c] - s.Data.Stack16.Pixel(x, y)[c]));
          ASSERT_EQ(s.Finishing.ProcessedImage.DisplayBitmap.Pixel(x, y)[c], s.Stack.StackImage.Display.Pixel(x, y)[c]) << x << "," << y;
        }
    EXPECT_LE(worst, 1) << colour;
  }
}

TEST_F(WaveletRun, AGreyColourStackStaysGreyAndItsHistogramsAgree) {
  SetMoonStack(160, 160);
  // The stack is grey, but it is processed as a colour stack, and two sharpened layers make sure
  // the result differs from the stack.
  s.Controls.SetChecked("Colourstack", true);
  s.Controls.SetSliderPosition("Layer2slider", 40);
  s.Controls.SetSliderPosition("Layer1Slider", 25);
  s.Wavelet.LayersDirty = true;
  Calc_Waveletlayers(s);
  int changed = 0;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 160; ++x) {
      const std::uint8_t* p = s.Finishing.ProcessedImage.DisplayBitmap.Pixel(x, y);
      ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << "," << y;
      const std::uint16_t* d = s.Data.Processed16.Pixel(x, y);
      ASSERT_TRUE(d[0] == d[1] && d[1] == d[2]);
      // Counts green display bytes that differ from the stack display; more than 1000 of the 25600
      // pixels show that sharpening took effect.
      changed += p[1] != s.Stack.StackImage.Display.Pixel(x, y)[1];
    }
  EXPECT_GT(changed, 1000);  // sharpened
  EXPECT_EQ(s.Finishing.DisplayHistograms[DisplayHistograms::kRed], s.Finishing.DisplayHistograms[DisplayHistograms::kGreen]);
}

TEST_F(WaveletRun, ALayerSwitchedOffLosesItsDetail) {
  SetMoonStack(120, 120);
  s.Controls.SetChecked("ShowLayer1", false);
  Calc_Waveletlayers(s);
  const LayerSettings st = ReadLayerSettings(s);
  for (int y = 10; y < 110; y += 7)
    for (int x = 10; x < 110; x += 7) {
      // With layer 1 switched off, the green result is the residual plus layers 2 to 6 only.
      double expect = s.Data.WaveletPlanes[1](x, y);
      for (int l = 2; l <= 6; ++l) expect += s.Wavelet.LayerSet.DetailLayers[static_cast<size_t>(l)][1](x, y);
      ASSERT_NEAR(s.Wavelet.LayerSet.ResultPlanes()[1](x, y), expect, 1e-3);
    }
  (void)st;
}

TEST_F(WaveletRun, SoftDenoiseZeroesTheThresholdAndHardKeepsIt) {
  // A 40 x 40 pattern of (7x + 13y) mod 50 has enough fine detail that layer 1 is non-zero at (5,
  // 5).
  SetStack(40, 40, false, [](int, int x, int y) { return static_cast<float>((x * 7 + y * 13) % 50); });
  Calc_Waveletlayers(s);
  s.Controls.SetChecked("Denoisethreshold", true);
  auto& stats = s.Wavelet.Denoise.DenoiseStats[1];
  const float layer1 = s.Wavelet.LayerSet.DetailLayers[1][1](5, 5);
  ASSERT_NE(layer1, 0.0f);
  // Setting both thresholds to the magnitude of that layer-1 value places the pixel exactly on the
  // boundary, where soft and hard thresholding differ most.
  stats.Low = -std::fabs(layer1);
  stats.High = std::fabs(layer1);  // the pixel sits exactly on a threshold
  const double base = s.Data.WaveletPlanes[1](5, 5);
  double others = 0;
  for (int l = 2; l <= 6; ++l) others += s.Wavelet.LayerSet.DetailLayers[static_cast<size_t>(l)][1](5, 5);
  // Recombine runs directly on the settings read now, which include the threshold switched on just
  // above.
  Recombine(ViewOf(s), ReadLayerSettings(s));
  EXPECT_NEAR(s.Wavelet.LayerSet.ResultPlanes()[1](5, 5), base + others, 1e-4);  // soft: K - High = 0
  s.Controls.SetChecked("Softthresh", false);
  Recombine(ViewOf(s), ReadLayerSettings(s));
  EXPECT_NEAR(s.Wavelet.LayerSet.ResultPlanes()[1](5, 5), base + others + layer1, 1e-4);  // hard keeps it
}

TEST_F(WaveletRun, DenoiseThresholdsStayInsideTheHistogramAtAHundredPercent) {
  SetMoonStack(64, 64);
  Calc_Waveletlayers(s);
  calcstatslayer1(s);
  s.Controls.SetDouble("RxSpinEdit6", 100);
  DenoiseThresholds(s);
  const auto& st = s.Wavelet.Denoise.DenoiseStats[1];
  // The statistics table divides the range from Min to Max into 10000 bins.
  const float bin = (st.Max - st.Min) / 10000.0f;
  // The walk covered the whole table and stopped.
  EXPECT_GT(st.High, 0.0f);
  // At 100% the walk may cover every bin, plus at most one more; Low mirrors High.
  EXPECT_LE(st.High, 10001 * bin + 1e-3f);
  EXPECT_FLOAT_EQ(st.Low, -st.High);
  s.Controls.SetDouble("RxSpinEdit6", 0);
  DenoiseThresholds(s);
  // At 0% the walk stops after its first bin, so High is exactly one bin wide.
  EXPECT_FLOAT_EQ(s.Wavelet.Denoise.DenoiseStats[1].High, bin);
}

TEST_F(WaveletRun, DeringingLeavesQuietPixelsAndTheOtherSideAlone) {
  SetMoonStack(100, 100);
  s.Controls.SetSliderPosition("Layer1Slider", 60);
  s.Wavelet.LayersDirty = true;
  Calc_Waveletlayers(s);
  // Layer 1 at 60 causes ringing; the recombined green plane is saved before deringing is switched
  // on.
  const FloatPlane plain = s.Wavelet.LayerSet.ResultPlanes()[1];
  ComputeMaxRinging(s);
  ASSERT_GT(s.Wavelet.Denoise.MaxRinging, 0.0f);
  s.Controls.SetChecked("DeringingThreshold", true);
  s.Controls.SetSliderPosition("Waveletthresh", 150);
  const LayerSettings st = ReadLayerSettings(s);
  Recombine(ViewOf(s), st);
  // With Waveletthresh at 150, t = (300 - 150) / 10 x MaxRinging / 100, which is 0.15 x
  // MaxRinging.
  const double t = (300 - 150) / 10.0 * s.Wavelet.Denoise.MaxRinging / 100;
  int limited = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      const double base = s.Data.WaveletPlanes[1](x, y);
      const double before = plain(x, y), after = s.Wavelet.LayerSet.ResultPlanes()[1](x, y);
      const double dev = LocalDeviation(s.Data.StackPlanes[1], 100, 100, x, y);
      // Pixels at or below the deviation threshold, and pixels not darker than the residual, must
      // come out unchanged.
      if (dev <= t || before >= base) {
        ASSERT_FLOAT_EQ(after, before) << x << "," << y;
      } else if (dev > t + 0.1) {
        ASSERT_GT(after, before - 1e-4);  // pulled back towards the residual
        limited += after > before + 1e-4;
      }
    }
  EXPECT_GT(limited, 0);
}

TEST_F(WaveletRun, WhereTheMaskIsZeroEveryLayerHasWeightOne) {
  SetMoonStack(80, 80);
  s.Controls.SetSliderPosition("Layer1Slider", 50);
  // A mask that is 0 everywhere should cancel the Layer1Slider setting of 50 across the whole
  // area.
  s.Data.AuxPlane.Allocate(80, 80, 10);  // all 0
  s.Controls.SetChecked("CreateMask", true);
  // Creates the MaskUsed check box when the session's controls lack one, so that it can be
  // switched on.
  if (!s.Controls.Has("MaskUsed")) s.Controls.AddCheck("test", "MaskUsed", true);
  s.Controls.SetChecked("MaskUsed", true);
  s.Wavelet.LayersDirty = true;
  Calc_Waveletlayers(s);
  for (int y = 0; y < 80; y += 5)
    for (int x = 0; x < 80; x += 5) ASSERT_NEAR(s.Wavelet.LayerSet.ResultPlanes()[1](x, y), s.Data.StackPlanes[1](x, y), 1e-3);
}

}  // namespace
}  // namespace lumivane::wavelet
