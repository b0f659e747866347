// The histogram tool's stretch: entries and view ranges, and the picture it gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "finish/histogram_stretch.hpp"
#include "../wavelet/wavelet_fixture.hpp"

namespace lumivane::finish {

TEST(HistogramStretch, AllChannelsTakeTheStretchAndItsViewAndResetRestoresThem) {
  StretchBounds b;
  ApplyStretch(b, StretchEntryOf(0), 20, 200);  // "RGB"
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(b.StretchLow[static_cast<size_t>(k)], 20.0f) << k;
    EXPECT_EQ(b.StretchHigh[static_cast<size_t>(k)], 200.0f) << k;
    EXPECT_EQ(b.HistoViewLow[static_cast<size_t>(k)], 20.0f) << k;
    EXPECT_EQ(b.HistoViewHigh[static_cast<size_t>(k)], 200.0f) << k;
  }
  ApplyStretch(b, StretchEntryOf(2), 50, 100);  // "G" alone
  EXPECT_EQ(b.StretchLow[2], 50.0f);
  EXPECT_EQ(b.StretchLow[1], 20.0f);
  ResetStretch(b, 2);
  EXPECT_EQ(b.StretchHigh[2], 255.0f);
  EXPECT_EQ(b.StretchHigh[1], 200.0f);
  ResetStretch(b, StretchEntryOf(0));
  EXPECT_EQ(b.StretchLow[1], 0.0f);
  EXPECT_EQ(b.HistoViewHigh[4], 255.0f);
}

class StretchRun : public wavelet::WaveletRun {};

TEST_F(StretchRun, TwentyToTwoHundredMapsOntoTheFullRangeInBothPictures) {
  SetMoonStack(120, 100);
  wavelet::Calc_Waveletlayers(s);
  const Bitmap24 before = s.Finishing.ProcessedImage.DisplayBitmap;
  const Image16 before16 = s.Data.Processed16;
  s.Controls.SetIndex("HistoChannel", 0);
  s.Controls.SetInt("LovalSpin", 20);
  s.Controls.SetInt("Hivalspin", 200);
  StretchButtonClick(s);
  double worst = 0, worst16 = 0;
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
  ResetHistoClick(s);
  EXPECT_EQ(s.Controls.Int("Hivalspin"), 255);
  EXPECT_EQ(s.Finishing.ProcessedImage.DisplayBitmap, before);
}

}  // namespace lumivane::finish
