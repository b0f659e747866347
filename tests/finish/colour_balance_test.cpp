// The automatic colour balance: the factors from the display histograms, and a colour cast
// taken off the picture.
#include <gtest/gtest.h>

#include "finish/colour_balance.hpp"
#include "../wavelet/wavelet_fixture.hpp"

namespace lumivane::finish {

TEST(ColourBalance, FactorsMakeTheWeightedSumsEqualAndIgnoreTheEnds) {
  DisplayHistograms h;
  h[DisplayHistograms::kRed][100] = 10;   // sR = 1000
  h[DisplayHistograms::kGreen][100] = 20; // sG = 2000
  h[DisplayHistograms::kBlue][50] = 10;   // sB = 500
  h[DisplayHistograms::kBlue][250] = 99;  // beyond bin 240: ignored
  const BalanceFactors f = AutoBalanceFactors(h, 0.25, 0.5, 0.25);
  const double k = 0.25 * 1000 + 0.5 * 2000 + 0.25 * 500;
  EXPECT_DOUBLE_EQ(f.R, k / 1000);
  EXPECT_DOUBLE_EQ(f.G, k / 2000);
  EXPECT_DOUBLE_EQ(f.B, k / 500);
  const BalanceFactors empty = AutoBalanceFactors(DisplayHistograms{}, 0.299, 0.587, 0.114);
  EXPECT_DOUBLE_EQ(empty.R, 1.0);  // every sum 0 counts as 1
}

class BalanceRun : public wavelet::WaveletRun {
 protected:
  void SetUp() override {
    WaveletRun::SetUp();
    InstallColourBalance(s);
  }
  // Mean of channel c (0 red, 1 green, 2 blue) of the picture and of its 16-bit twin.
  std::pair<double, double> Means(int c) const {
    const Bitmap24& p = s.Finishing.ProcessedImage.DisplayBitmap;
    double sum = 0, sum16 = 0;
    int n = 0;
    for (int y = 10; y < p.Height() - 10; ++y)
      for (int x = 10; x < p.Width() - 10; ++x, ++n) {
        sum += p.Pixel(x, y)[2 - c];
        sum16 += s.Data.Processed16.Pixel(x, y)[c];
      }
    return {sum / n, sum16 / n};
  }
};

TEST_F(BalanceRun, AGreyTargetWithAColourCastComesOutGrey) {
  SetMoonStack(200, 160, true);  // red at 0.8 and blue at 0.6 of green
  s.Controls.SetChecked("Colourstack", true);
  wavelet::Calc_Waveletlayers(s);
  ASSERT_LT(Means(2).first, 0.7 * Means(1).first);
  AutobalancebuttonClick(s);
  EXPECT_NEAR(s.Controls.Double("Rbalance") / s.Controls.Double("Gbalance"), 1 / 0.8, 0.03);
  EXPECT_NEAR(s.Controls.Double("Bbalance") / s.Controls.Double("Gbalance"), 1 / 0.6, 0.05);
  for (int c : {0, 2}) {
    EXPECT_NEAR(Means(c).first / Means(1).first, 1.0, 0.02) << c;
    EXPECT_NEAR(Means(c).second / Means(1).second, 1.0, 0.02) << c;
  }
  ResetBalance(s);
  EXPECT_DOUBLE_EQ(s.Controls.Double("Rbalance"), 1.0);
  EXPECT_LT(Means(2).first, 0.7 * Means(1).first);
}

}  // namespace lumivane::finish

namespace lumivane::finish {

TEST_F(BalanceRun, AWhitePointMakesItsNeighbourhoodGreyAndABlackPixelDoesNothing) {
  SetStack(40, 30, true, [](int c, int, int) { return c == 0 ? 50.0f : c == 1 ? 100.0f : 40.0f; });
  s.Controls.SetChecked("Colourstack", true);
  wavelet::Calc_Waveletlayers(s);
  ASSERT_TRUE(WhitePointClick(s, 20, 15));
  EXPECT_NEAR(s.Controls.Double("Rbalance"), 2.0, 1e-3);
  EXPECT_NEAR(s.Controls.Double("Bbalance"), 2.5, 1e-3);  // (blue 25 would ask 4, beyond the box's 3)
  EXPECT_DOUBLE_EQ(s.Controls.Double("Gbalance"), 1.0);
  ResetBalance(s);
  EXPECT_FALSE(WhitePointClick(s, 1, 15));   // too near the border
  EXPECT_FALSE(WhitePointClick(s, 99, 15));  // outside
  SetStack(40, 30, true, [](int c, int, int) { return c == 2 ? 0.0f : 80.0f; });
  wavelet::Calc_Waveletlayers(s);
  EXPECT_FALSE(WhitePointClick(s, 20, 15));  // no blue there
  EXPECT_DOUBLE_EQ(s.Controls.Double("Rbalance"), 1.0);
}

}  // namespace lumivane::finish
