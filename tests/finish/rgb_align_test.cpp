// The automatic RGB alignment: the search window, the shift that matches green best, and
// the tool that shows it in the spin edits and applies it to the processed picture.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

#include "finish/rgb_align_tool.hpp"
#include "finish/rgb_shift_estimate.hpp"
#include "support/colour_planet.hpp"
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
  const ChannelShiftEstimate s = EstimateChannelShift(green, red, w, h, win);
  EXPECT_TRUE(s.Matched);
  EXPECT_EQ(s.Whole().dx, 3);
  EXPECT_EQ(s.Whole().dy, 2);
  const ChannelShiftEstimate same = EstimateChannelShift(green, green, w, h, win);
  EXPECT_TRUE(same.Matched);
  EXPECT_NEAR(same.Match, 1.0, 1e-4);
  EXPECT_EQ(same.Whole().dx, 0);
  EXPECT_EQ(same.Whole().dy, 0);
  // Every shift alike: nothing to match, no shift.
  const ChannelShiftEstimate tie = EstimateChannelShift(flat, flat, w, h, win);
  EXPECT_FALSE(tie.Matched);
  EXPECT_EQ(tie.Dx, 0);
  EXPECT_EQ(tie.Dy, 0);
  // A rectangle at the border leaves nothing to compare: no shift.
  const ChannelShiftEstimate none = EstimateChannelShift(green, red, w, h, SearchWindowOf({0, 0, 10, 10}, w, h));
  EXPECT_FALSE(none.Matched);
  EXPECT_EQ(none.Dx, 0);
  EXPECT_EQ(none.Dy, 0);
}

namespace {

// The planes of a stack from a rendered colour scene (0..1), in the stack's 0..255, with
// Gaussian noise of `noise` (of full scale) from a fixed seed.
std::array<FloatPlane, 3> PlanesOf(const cv::Mat& bgr, double noise, unsigned seed) {
  std::array<FloatPlane, 3> planes;
  std::mt19937 random(seed);
  std::normal_distribution<double> normal(0, noise);
  for (int c = 0; c < 3; ++c) {
    planes[static_cast<size_t>(c)].Allocate(bgr.cols, bgr.rows);
    for (int y = 0; y < bgr.rows; ++y)
      for (int x = 0; x < bgr.cols; ++x)
        planes[static_cast<size_t>(c)](x, y) = static_cast<float>(255 * (bgr.at<cv::Vec3f>(y, x)[2 - c] + normal(random)));
  }
  return planes;
}

}  // namespace

// Red brighter with an offset, blue weaker and blurred, as a planet's channels are: each
// plane's shift is found to a tenth of a pixel, also near the end of the search.
TEST(RgbShiftEstimate, PlanesOfDifferentGainOffsetAndSharpnessAreMatchedToATenth) {
  struct Case {
    double redDx, redDy, blueDx, blueDy, noise;
    RgbAlignArea rect;
  };
  const RgbAlignArea middle{85, 65, 155, 135}, small{100, 80, 140, 120};
  for (const Case& c : {Case{1.7, 0, -1.2, 0, 0, middle}, Case{1.7, 0, -1.2, 0, 0.01, small},
                        Case{27.3, -3.4, -1.2, 2.6, 0.005, middle}, Case{-0.4, 26.6, 0.6, -27.2, 0.005, small},
                        Case{-0.4, 0.3, 0.6, -0.2, 0.02, middle}}) {
    test::ColourPlanet planet;
    planet.RedDx = c.redDx, planet.RedDy = c.redDy, planet.BlueDx = c.blueDx, planet.BlueDy = c.blueDy;
    const auto planes = PlanesOf(planet.Render(), c.noise, 7);
    const int w = planet.Width, h = planet.Height;
    const RgbSearchWindow win = SearchWindowOf(c.rect, w, h);
    int steps = 0;
    const ChannelShiftEstimate red = EstimateChannelShift(planes[1], planes[0], w, h, win, [&](int i) {
      EXPECT_EQ(i, ++steps);
      return true;
    });
    const ChannelShiftEstimate blue = EstimateChannelShift(planes[1], planes[2], w, h, win);
    EXPECT_EQ(steps, kRgbEstimateSteps);
    EXPECT_TRUE(red.Matched && blue.Matched) << red.Match << " " << blue.Match;
    EXPECT_NEAR(red.Dx, c.redDx, 0.1) << c.redDx << "," << c.redDy;
    EXPECT_NEAR(red.Dy, c.redDy, 0.1) << c.redDx << "," << c.redDy;
    EXPECT_NEAR(blue.Dx, c.blueDx, 0.1) << c.blueDx << "," << c.blueDy;
    EXPECT_NEAR(blue.Dy, c.blueDy, 0.1) << c.blueDx << "," << c.blueDy;
  }
}

// A window where red has nothing in common with green (noise over the planet) or where
// there is nothing to see (an empty sky) gives no match and no shift; a step that says stop
// ends the estimate as cancelled.
TEST(RgbShiftEstimate, AnUnrelatedOrFeaturelessWindowGivesNoShiftAndAStopIsACancel) {
  test::ColourPlanet planet;
  const auto planes = PlanesOf(planet.Render(), 0, 1);
  const int w = planet.Width, h = planet.Height;
  FloatPlane noise, sky;
  noise.Allocate(w, h), sky.Allocate(w, h);
  std::mt19937 random(3);
  std::normal_distribution<double> normal(100, 20);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) noise(x, y) = static_cast<float>(normal(random)), sky(x, y) = 12;
  for (const RgbAlignArea rect : {RgbAlignArea{100, 80, 140, 120}, RgbAlignArea{60, 40, 180, 160}}) {
    const RgbSearchWindow win = SearchWindowOf(rect, w, h);
    const ChannelShiftEstimate unrelated = EstimateChannelShift(planes[1], noise, w, h, win);
    EXPECT_FALSE(unrelated.Matched);
    EXPECT_LT(unrelated.Match, 0.25);
    EXPECT_EQ(unrelated.Dx, 0);
    EXPECT_EQ(unrelated.Dy, 0);
    const ChannelShiftEstimate empty = EstimateChannelShift(sky, sky, w, h, win);
    EXPECT_FALSE(empty.Matched);
    EXPECT_EQ(empty.Dx, 0);
  }
  const RgbSearchWindow win = SearchWindowOf({100, 80, 140, 120}, w, h);
  const ChannelShiftEstimate stopped = EstimateChannelShift(planes[1], planes[0], w, h, win, [](int i) { return i < 2; });
  EXPECT_TRUE(stopped.Cancelled);
  EXPECT_FALSE(stopped.Matched);
  EXPECT_EQ(stopped.Dx, 0);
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

// The tool on a planet whose red is brighter with an offset and whose blue is weaker and
// softer: the spin edits show the whole shifts, the sub-pixel option the fractions; where red
// has no match, its shift stays 0 and the message says so; a cancel changes nothing.
TEST_F(RgbAlignRun, APlanetsChannelsOfDifferentBrightnessAreAlignedOrKeptAtZeroWithAMessage) {
  test::ColourPlanet planet;
  const cv::Mat bgr = planet.Render();
  SetStack(planet.Width, planet.Height, true, [&](int c, int x, int y) { return 255 * bgr.at<cv::Vec3f>(y, x)[2 - c]; });
  s.Controls.SetChecked("Colourstack", true);
  s.Controls.SetChecked("RGBSubpixelShift", true);
  wavelet::Calc_Waveletlayers(s);
  s.Finishing.RgbAlignment.RGBAlignRect = {100, 80, 140, 120};
  const int messages = s.MessagesShown;
  ASSERT_TRUE(RGBShifterClick(s));
  const RgbAlignment& a = s.Finishing.RgbAlignment;
  EXPECT_EQ(s.Controls.Int("RDXSpin"), -2);  // red 1.7 to the right: taken from 2 to the right
  EXPECT_EQ(s.Controls.Int("RdySpin"), 0);
  EXPECT_EQ(s.Controls.Int("BDXspin"), 1);
  EXPECT_EQ(s.Controls.Int("BDYSpin"), 0);
  EXPECT_NEAR(a.RedShift.dx + a.RedFineX, 1.7, 0.1);
  EXPECT_NEAR(a.BlueShift.dx + a.BlueFineX, -1.2, 0.1);
  EXPECT_NEAR(a.RedFineY, 0, 0.1);
  EXPECT_EQ(s.MessagesShown, messages);  // both matched: nothing to say
  EXPECT_EQ(host.StatusTexts(kStatusActivity).back(), "RGB ALIGNMENT done ");

  // Red replaced by noise: no match, its shift back to 0, blue found again.
  std::mt19937 random(5);
  std::normal_distribution<double> normal(100, 20);
  for (int y = 0; y < planet.Height; ++y)
    for (int x = 0; x < planet.Width; ++x) s.Data.StackPlanes[0](x, y) = static_cast<float>(normal(random));
  ASSERT_TRUE(RGBShifterClick(s));
  EXPECT_EQ(s.Controls.Int("RDXSpin"), 0);
  EXPECT_EQ(a.RedShift.dx, 0);
  EXPECT_EQ(a.RedFineX, 0);
  EXPECT_EQ(s.Controls.Int("BDXspin"), 1);
  EXPECT_EQ(s.MessagesShown, messages + 1);
  EXPECT_EQ(s.LastMessage.Title, "RGB Alignment");
  EXPECT_NE(s.LastMessage.Text.find("No clear match of red with green"), std::string::npos) << s.LastMessage.Text;
  EXPECT_NE(s.LastMessage.Text.find("that shift stays 0"), std::string::npos) << s.LastMessage.Text;

  // Cancelled: the spin edits keep what they show.
  s.Controls.SetInt("RDXSpin", 4, Origin::User);
  s.CancelRequested = true;
  EXPECT_FALSE(RGBShifterClick(s));
  s.CancelRequested = false;
  EXPECT_EQ(s.Controls.Int("RDXSpin"), 4);
  EXPECT_EQ(s.Controls.Int("BDXspin"), 1);
  EXPECT_EQ(host.StatusTexts(kStatusActivity).back(), "RGB alignment cancelled");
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
    const ChannelShiftEstimate fine = EstimateChannelShift(green, red, w, h, win);
    EXPECT_EQ(fine.Whole().dx, static_cast<int>(std::lround(c.dx))) << c.dx;
    EXPECT_NEAR(fine.Dx, c.dx, 0.03) << c.dx << "," << c.dy;
    EXPECT_NEAR(fine.Dy, c.dy, 0.03) << c.dx << "," << c.dy;
  }
}

}  // namespace lumivane::finish
