// The automatic RGB alignment: the search window, the shift that matches green best, and
// the tool that shows it in the spin edits and applies it to the processed picture.
#include <gtest/gtest.h>

#include <cmath>

#include "finish/rgb_align_tool.hpp"
#include "finish/rgb_shift_estimate.hpp"
#include "../wavelet/wavelet_fixture.hpp"

namespace lumivane::finish {

namespace {

// A textured plane: smooth blobs that make every shift distinguishable.
float Texture(int x, int y) {
  return static_cast<float>(100 + 60 * std::sin(x * 0.21) * std::cos(y * 0.17) + 40 * std::sin((x + 2 * y) * 0.05));
}

}  // namespace

TEST(RgbShiftEstimate, FindsTheShiftOfAMovedPlaneAndKeepsZeroForIdenticalOnes) {
  const int w = 160, h = 140;
  FloatPlane green, red, flat;
  green.Allocate(w, h), red.Allocate(w, h), flat.Allocate(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      green(x, y) = Texture(x, y);
      red(x, y) = Texture(x - 3, y - 2);  // green moved 3 right and 2 down
      flat(x, y) = 50;
    }
  const RgbSearchWindow win = SearchWindowOf({50, 40, 110, 100}, w, h);
  EXPECT_EQ(win.CentreX, 80);
  EXPECT_EQ(win.HalfW, 80 - 30);  // cut: 80 + 60 + 30 reaches past the image
  const ChannelShift s = EstimateChannelShift(green, red, w, h, win);
  EXPECT_EQ(s.dx, 3);
  EXPECT_EQ(s.dy, 2);
  const ChannelShift same = EstimateChannelShift(green, green, w, h, win);
  EXPECT_EQ(same.dx, 0);
  EXPECT_EQ(same.dy, 0);
  const ChannelShift tie = EstimateChannelShift(flat, flat, w, h, win);  // every shift alike
  EXPECT_EQ(tie.dx, 0);
  EXPECT_EQ(tie.dy, 0);
  // A rectangle at the border leaves nothing to compare: no shift.
  const ChannelShift none = EstimateChannelShift(green, red, w, h, SearchWindowOf({0, 0, 10, 10}, w, h));
  EXPECT_EQ(none.dx, 0);
  EXPECT_EQ(none.dy, 0);
}

class RgbAlignRun : public wavelet::WaveletRun {
 protected:
  void SetUp() override {
    WaveletRun::SetUp();
    InstallRgbAlignTool(s);
  }
};

TEST_F(RgbAlignRun, TheEstimateShowsInTheSpinEditsAndRealignsThePicture) {
  SetStack(160, 140, true, [](int c, int x, int y) {
    if (c == 0) return Texture(x - 3, y - 2);  // red: 3 right, 2 down
    if (c == 2) return Texture(x + 1, y - 4);  // blue: 1 left, 4 down
    return Texture(x, y);
  });
  s.Controls.SetChecked("Colourstack", true);
  wavelet::Calc_Waveletlayers(s);
  s.Finishing.RgbAlignment.RGBAlignRect = {50, 40, 110, 100};
  ASSERT_TRUE(RGBShifterClick(s));
  EXPECT_EQ(s.Finishing.RgbAlignment.RedShift.dx, 3);
  EXPECT_EQ(s.Finishing.RgbAlignment.RedShift.dy, 2);
  EXPECT_EQ(s.Controls.Int("RDXSpin"), -3);
  EXPECT_EQ(s.Controls.Int("RdySpin"), 2);
  EXPECT_EQ(s.Controls.Int("BDXspin"), 1);
  EXPECT_EQ(s.Controls.Int("BDYSpin"), 4);
  // Red and blue now lie on green in the picture and its 16-bit twin.
  const Bitmap24& p = s.Finishing.ProcessedImage.DisplayBitmap;
  const Image16& p16 = s.Data.Processed16;
  int worst = 0, worst16 = 0;
  for (int y = 20; y < 120; ++y)
    for (int x = 20; x < 140; ++x) {
      worst = std::max({worst, std::abs(p.Pixel(x, y)[2] - p.Pixel(x, y)[1]), std::abs(p.Pixel(x, y)[0] - p.Pixel(x, y)[1])});
      worst16 = std::max(worst16, std::abs(int{p16.Pixel(x, y)[0]} - int{p16.Pixel(x, y)[1]}));
    }
  EXPECT_LE(worst, 1);
  EXPECT_LE(worst16, 257);
  // "Lt" on the red side: RDXSpin - 1 moves red one pixel further.
  s.Controls.SetInt("RDXSpin", -4, Origin::User);
  EXPECT_EQ(s.Finishing.RgbAlignment.RedShift.dx, 4);
}

TEST_F(RgbAlignRun, AGreyStackHasNothingToAlign) {
  SetStack(60, 60, false, [](int, int x, int y) { return Texture(x, y); });
  s.Controls.SetChecked("Colourstack", false);
  EXPECT_FALSE(RGBShifterClick(s));
  EXPECT_EQ(s.Controls.Int("RDXSpin"), 0);
}

}  // namespace lumivane::finish

namespace lumivane::finish {

// The sub-pixel estimate on planes moved by exactly known fractions (no camera between).
TEST(RgbShiftEstimate, SubpixelShiftsOfASmoothPlaneAreFoundToAFewHundredths) {
  const int w = 120, h = 100;
  auto scene = [](double x, double y) { return 100 + 50 * std::sin(x * 0.21) * std::cos(y * 0.17) + 30 * std::sin((x + y) * 0.09); };
  struct Case {
    double dx, dy;
  };
  for (const Case& c : {Case{0.4, 0}, Case{-2.3, 1.7}, Case{3, -0.5}, Case{0, 0}}) {
    FloatPlane green, red;
    green.Allocate(w, h, 2);
    red.Allocate(w, h, 2);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        green(x, y) = static_cast<float>(scene(x, y));
        red(x, y) = static_cast<float>(scene(x - c.dx, y - c.dy));  // red moved by (dx, dy)
      }
    const RgbSearchWindow win{60, 50, 15, 12};
    const ChannelShift whole = EstimateChannelShift(green, red, w, h, win);
    EXPECT_EQ(whole.dx, static_cast<int>(std::lround(c.dx))) << c.dx;
    const FineShift fine = RefineChannelShift(green, red, w, h, win, whole);
    EXPECT_NEAR(fine.dx, c.dx, 0.03) << c.dx << "," << c.dy;
    EXPECT_NEAR(fine.dy, c.dy, 0.03) << c.dx << "," << c.dy;
  }
}

}  // namespace lumivane::finish
