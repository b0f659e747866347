// The inspection views against worked values: the points and values along a line, the
// magnified square, the comparison strip's difference rows; none of them touches the picture.
#include <gtest/gtest.h>

#include "finish/inspection_views.hpp"
#include "wavelet_fixture.hpp"

namespace lumivane::wavelet {
namespace {

using finish::LineEnds;
using finish::ProfileOrigin;

TEST(LineGraph, StepsAndPointsAlongTheLine) {
  EXPECT_EQ(finish::ProfileSteps({10, 5, 13, 5}), 3);
  EXPECT_EQ(finish::ProfileSteps({7, 7, 7, 7}), 1);  // one pixel: two samples of it
  EXPECT_EQ(finish::ProfileSteps({0, 0, 3, 4}), 5);
  EXPECT_EQ(finish::PointOnLine({10, 5, 13, 5}, 0), std::make_pair(10, 5));
  EXPECT_EQ(finish::PointOnLine({10, 5, 13, 5}, 1), std::make_pair(13, 5));
  EXPECT_EQ(finish::PointOnLine({0, 0, 3, 4}, 0.6), std::make_pair(2, 2));  // (2.3, 2.9) truncated
}

class LineGraphRun : public WaveletRun {
 protected:
  void SetUp() override {
    WaveletRun::SetUp();
    // Red 2x, green 3x, blue 4x the column: a sum of 9x.
    SetStack(96, 80, true, [](int c, int x, int) { return static_cast<float>((c + 2) * x); });
    SetAreaSize(32);
    Calc_Waveletlayers(s);
  }
};

TEST_F(LineGraphRun, ReadsEachOriginAlongTheLine) {
  const std::vector<double> stack = finish::LineProfile(s, {10, 40, 13, 40}, ProfileOrigin::Stack);
  ASSERT_EQ(stack.size(), 4u);
  for (int k = 0; k <= 3; ++k) EXPECT_NEAR(stack[size_t(k)], 9 * (10 + k) * 0.333, 1e-4) << k;
  const std::vector<double> same = finish::LineProfile(s, {20, 30, 20, 30}, ProfileOrigin::Stack);
  ASSERT_EQ(same.size(), 2u);
  EXPECT_EQ(same[0], same[1]);
  // The screen: the display bytes of the shown picture.
  const Bitmap24& shown = s.Finishing.ProcessedImage.DisplayBitmap;
  const std::uint8_t* p = shown.Pixel(50, 40);
  EXPECT_NEAR(finish::LineProfile(s, {50, 40, 52, 40}, ProfileOrigin::Screen)[0], (p[0] + p[1] + p[2]) * 0.333, 1e-9);
  // Layer 1 reads the recombined area; off the area it plots 0.
  const ProcessingArea& a = s.Wavelet.Area;
  const std::vector<double> inside = finish::LineProfile(s, {a.OriginX + 4, a.OriginY + 4, a.OriginX + 8, a.OriginY + 4},
                                                         ProfileOrigin::Layer1);
  EXPECT_GT(inside[2], 0);
  const std::vector<double> outside = finish::LineProfile(s, {1, 1, 4, 1}, ProfileOrigin::Layer1);
  for (double v : outside) EXPECT_EQ(v, 0);
}

TEST(Zoom, MagnifiesTheSquareAroundTheCentre) {
  // A picture of flat quarters: inside each quarter the magnified picture keeps its colour.
  Bitmap24 picture(200, 160);
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 200; ++x) {
      std::uint8_t* px = picture.Pixel(x, y);
      px[0] = 10, px[1] = static_cast<std::uint8_t>(x < 100 ? 40 : 200), px[2] = static_cast<std::uint8_t>(y < 80 ? 60 : 120);
    }
  Bitmap24 zoom;
  finish::ZoomPicture(picture, 100, 80, 4.0, 2, zoom);  // a 62-pixel square enlarged to 250
  ASSERT_EQ(zoom.Width(), 250);
  ASSERT_EQ(zoom.Height(), 250);
  for (auto [x, y, g, r] : {std::array<int, 4>{20, 20, 40, 60}, {230, 20, 200, 60}, {20, 230, 40, 120}, {230, 230, 200, 120}}) {
    EXPECT_EQ(zoom.Pixel(x, y)[1], g) << x << "," << y;
    EXPECT_EQ(zoom.Pixel(x, y)[2], r) << x << "," << y;
    EXPECT_EQ(zoom.Pixel(x, y)[0], 10);
  }
  // The boundary of the quarters lies in the middle: 31 source pixels on each side.
  EXPECT_LT(zoom.Pixel(120, 20)[1], 120);
  EXPECT_GT(zoom.Pixel(130, 20)[1], 120);
  // Beyond the picture's edge the square is black.
  finish::ZoomPicture(picture, 0, 0, 2.0, 2, zoom);
  EXPECT_EQ(zoom.Pixel(10, 10)[1], 0);
}

TEST(Compare, TheDifferenceRowsShowWhereTheSlotsDiffer) {
  Bitmap24 picture(400, 300);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) std::fill_n(picture.Pixel(x, y), 3, static_cast<std::uint8_t>(100));
  Bitmap24 strip;
  finish::CompareSettings st;
  finish::UpdateCompareStrip(strip, picture, 200, 150, st);
  st.Bottom = true;
  finish::UpdateCompareStrip(strip, picture, 200, 150, st);
  ASSERT_EQ(strip.Height(), 375);
  for (int y = 250; y < 375; y += 31)
    for (int x = 0; x < 250; x += 49) EXPECT_EQ(strip.Pixel(x, y)[1] + strip.Pixel(x, y)[2], 0);
  // The top made again from a picture brighter by 10: green 150 in the difference.
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) std::fill_n(picture.Pixel(x, y), 3, static_cast<std::uint8_t>(110));
  st.Bottom = false;
  st.Twice = true;
  finish::UpdateCompareStrip(strip, picture, 200, 150, st);
  EXPECT_EQ(strip.Pixel(100, 300)[1], 150);
  EXPECT_EQ(strip.Pixel(100, 300)[2], 0);
  EXPECT_EQ(strip.Pixel(100, 200)[1], 100);  // the bottom slot kept its state
  // The other way round: red, clamped to 255.
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) std::fill_n(picture.Pixel(x, y), 3, static_cast<std::uint8_t>(60));
  finish::UpdateCompareStrip(strip, picture, 200, 150, st);
  EXPECT_EQ(strip.Pixel(100, 300)[2], 255);
  EXPECT_EQ(strip.Pixel(100, 300)[1], 0);
}

}  // namespace
}  // namespace lumivane::wavelet
