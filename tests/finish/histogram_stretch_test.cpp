// The histogram tool's stretch: entries and view ranges, and the picture it gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "finish/contrast_brightness.hpp"
#include "finish/gamma_tool.hpp"
#include "finish/histogram_stretch.hpp"
#include "../wavelet/wavelet_fixture.hpp"

namespace lumivane::finish {

// Entry 0 ("RGB") writes its low and high into slots 1 to 4, both as the stretch bounds and as the
// histogram view. A single-channel entry applied afterwards changes only its own slot.
TEST(HistogramStretch, AllChannelsTakeTheStretchAndItsViewAndResetRestoresThem) {
  StretchBounds b;
  ApplyStretch(b, StretchEntryOf(0), 20, 200);  // "RGB"
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(b.StretchLow[static_cast<size_t>(k)], 20.0f) << k;
    EXPECT_EQ(b.StretchHigh[static_cast<size_t>(k)], 200.0f) << k;
    EXPECT_EQ(b.HistoViewLow[static_cast<size_t>(k)], 20.0f) << k;
    EXPECT_EQ(b.HistoViewHigh[static_cast<size_t>(k)], 200.0f) << k;
  }
  // Only slot 2 takes 50. Slot 1 keeps the 20 it got from the "RGB" entry.
  ApplyStretch(b, StretchEntryOf(2), 50, 100);  // "G" alone
  EXPECT_EQ(b.StretchLow[2], 50.0f);
  EXPECT_EQ(b.StretchLow[1], 20.0f);
  // Resetting slot 2 puts its high back to 255, while slot 1 keeps its 200.
  ResetStretch(b, 2);
  EXPECT_EQ(b.StretchHigh[2], 255.0f);
  EXPECT_EQ(b.StretchHigh[1], 200.0f);
  // Resetting the "RGB" entry returns slot 1's stretch low to 0 and slot 4's view high to 255.
  ResetStretch(b, StretchEntryOf(0));
  EXPECT_EQ(b.StretchLow[1], 0.0f);
  EXPECT_EQ(b.HistoViewHigh[4], 255.0f);
}

class StretchRun : public wavelet::WaveletRun {};

// The stretch maps v to (v - 20) / 180 x 255, clamped to 0..255. For example, v = 110 gives 90 /
// 180 x 255 = 127.5, v = 20 gives 0 and v = 200 gives 255.
TEST_F(StretchRun, TwentyToTwoHundredMapsOntoTheFullRangeInBothPictures) {
  SetMoonStack(120, 100);
  wavelet::Calc_Waveletlayers(s);
  const Bitmap24 before = s.Finishing.ProcessedImage.DisplayBitmap;
  // The 16-bit samples are divided by 255 below so that both pictures are checked in display units
  // against the same formula.
  const Image16 before16 = s.Data.Processed16;
  // Channel index 0 stretches every channel; the click reads its bounds from the two spin edits
  // set here.
  s.Controls.SetIndex("HistoChannel", 0);
  s.Controls.SetInt("LovalSpin", 20);
  s.Controls.SetInt("Hivalspin", 200);
  StretchButtonClick(s);
  double worst = 0, worst16 = 0;
  // Only the interior is compared, leaving an 8-pixel border on each side.
  for (int y = 8; y < 92; ++y)
    for (int x = 8; x < 112; ++x) {
      const double v = before.Pixel(x, y)[1], v16 = before16.Pixel(x, y)[1] / 255.0;
      const double want = std::clamp((v - 20) / 180 * 255, 0.0, 255.0), want16 = std::clamp((v16 - 20) / 180 * 255, 0.0, 255.0);
      worst = std::max(worst, std::fabs(s.Finishing.ProcessedImage.DisplayBitmap.Pixel(x, y)[1] - want));
      worst16 = std::max(worst16, std::fabs(s.Data.Processed16.Pixel(x, y)[1] / 255.0 - want16));
    }
  EXPECT_LE(worst, 1.5);   // the 8-bit picture was rounded before
  EXPECT_LE(worst16, 0.05);
  // An empty range counts as one unit wide: no division by zero, a hard threshold.
  s.Controls.SetInt("LovalSpin", 100);
  s.Controls.SetInt("Hivalspin", 100);
  // With low equal to high, each pixel should land on 0 or 255. Pixels in between must number
  // fewer than one in twenty of those at the two extremes.
  StretchButtonClick(s);
  int black = 0, white = 0, between = 0;
  for (int y = 8; y < 92; ++y)
    for (int x = 8; x < 112; ++x) {
      const int p = s.Finishing.ProcessedImage.DisplayBitmap.Pixel(x, y)[1];
      (p == 0 ? black : p == 255 ? white : between) += 1;
    }
  EXPECT_GT(black, 0);
  EXPECT_GT(white, 0);
  EXPECT_LT(between, (black + white) / 20);
  // The reset returns the high spin to 255 and must give back the exact bitmap from before both
  // stretches.
  ResetHistoClick(s);
  EXPECT_EQ(s.Controls.Int("Hivalspin"), 255);
  EXPECT_EQ(s.Finishing.ProcessedImage.DisplayBitmap, before);
}

}  // namespace lumivane::finish

namespace lumivane::finish {

// The gamma tool and the contrast/brightness tool are installed so that control changes made with
// Origin::User reach their handlers.
class ToneControlsRun : public wavelet::WaveletRun {
 protected:
  void SetUp() override {
    WaveletRun::SetUp();
    InstallGammaTool(s);
    InstallContrastBrightness(s);
  }
};

TEST_F(ToneControlsRun, TheChannelShowsItsOwnStretchAndGammaAndTheMidpointSetsGamma) {
  s.Controls.SetIndex("HistoChannel", 2);  // "G"
  s.Controls.SetInt("LovalSpin", 30);
  s.Controls.SetInt("Hivalspin", 180);
  ApplyPendingStretch(s);
  // HistoChannel 2 ("G") drives gamma table 1, so the tables are indexed one below the channel
  // entry. Table 0 stays at 1.
  s.Controls.SetDouble("Gamma1spin", 2.0, Origin::User);  // the green table alone
  EXPECT_FLOAT_EQ(s.Finishing.GammaLUT.GammaValue[1], 2.0f);
  EXPECT_FLOAT_EQ(s.Finishing.GammaLUT.GammaValue[0], 1.0f);
  // Switching to "R" shows that channel's own untouched values: 0..255 and gamma 1.
  s.Controls.SetIndex("HistoChannel", 1, Origin::User);  // "R"
  HistoChannelChange(s);
  EXPECT_EQ(s.Controls.Int("LovalSpin"), 0);
  EXPECT_EQ(s.Controls.Int("Hivalspin"), 255);
  EXPECT_DOUBLE_EQ(s.Controls.Double("Gamma1spin"), 1.0);
  // Switching back to "G" restores its 30..180 stretch, and GammaHisto shows its gamma of 2.
  s.Controls.SetIndex("HistoChannel", 2, Origin::User);
  HistoChannelChange(s);
  EXPECT_EQ(s.Controls.Int("LovalSpin"), 30);
  EXPECT_EQ(s.Controls.Int("Hivalspin"), 180);
  EXPECT_DOUBLE_EQ(s.Controls.Double("GammaHisto"), 2.0);
  // The midpoint a quarter of the way between the markers: gamma 1.5^1.1 for green alone.
  MidpointGammaChange(s, 0, 256, 1024);
  const double g = std::pow(1.5, 1.1);
  EXPECT_NEAR(s.Controls.Double("GammaHisto"), g, 0.01);
  // The green table takes the gamma the spin edit now shows, while table 2 stays at 1.
  EXPECT_NEAR(s.Finishing.GammaLUT.GammaValue[1], s.Controls.Double("Gamma1spin"), 1e-6);
  EXPECT_FLOAT_EQ(s.Finishing.GammaLUT.GammaValue[2], 1.0f);
  // Only green's midpoint moves to 256; slot 0 keeps 512.
  EXPECT_EQ(s.Finishing.MidpointPos[1], 256);
  EXPECT_EQ(s.Finishing.MidpointPos[0], 512);
}

TEST_F(ToneControlsRun, LevelBoxesAndSlidersStayInStepAndRepaint) {
  SetMoonStack(120, 100);
  wavelet::Calc_Waveletlayers(s);
  const Bitmap24 before = s.Finishing.ProcessedImage.DisplayBitmap;
  // The contrast slider sits at 2.5 x the level: level 100 is position 250, and position 500 is
  // level 200.
  EXPECT_EQ(s.Controls.Int("Contrastlevel"), 100);
  s.Controls.SetSliderPosition("ContrastSlider", 500, Origin::User);
  EXPECT_EQ(s.Controls.Int("Contrastlevel"), 200);
  EXPECT_NE(s.Finishing.ProcessedImage.DisplayBitmap, before);
  s.Controls.SetInt("Contrastlevel", 100, Origin::User);
  EXPECT_EQ(s.Controls.Slider("ContrastSlider").Position, 250);
  // Returning the level to 100 must reproduce the original bitmap exactly.
  EXPECT_EQ(s.Finishing.ProcessedImage.DisplayBitmap, before);
  // The brightness slider sits at 4 x the level: -20 gives -80, and position 42 gives 10.5.
  s.Controls.SetInt("Brightnesslevel", -20, Origin::User);
  EXPECT_EQ(s.Controls.Slider("Brightnessslider").Position, -80);
  s.Controls.SetSliderPosition("Brightnessslider", 42, Origin::User);
  EXPECT_EQ(s.Controls.Int("Brightnesslevel"), 10);  // 10.5 rounds to even
  // A positive brightness raises the green value of the test pixel.
  EXPECT_GT(s.Finishing.ProcessedImage.DisplayBitmap.Pixel(60, 50)[1], before.Pixel(60, 50)[1]);
  // The 16-bit picture follows the screen's (its samples are display units x 255).
  for (int y = 10; y < 90; y += 7)
    for (int x = 10; x < 110; x += 7)
      EXPECT_NEAR(s.Data.Processed16.Pixel(x, y)[1] / 255.0, s.Finishing.ProcessedImage.DisplayBitmap.Pixel(x, y)[1], 0.51);
}

}  // namespace lumivane::finish
