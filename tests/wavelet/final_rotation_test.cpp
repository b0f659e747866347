// The finished picture turned about the rotation centre: quarter turns move pixels exactly,
// the centre lands in the middle, and the screen shows what the 16-bit image holds.
#include <gtest/gtest.h>

#include "wavelet/final_rotation.hpp"
#include "wavelet_fixture.hpp"

namespace lumivane::wavelet {
namespace {

Image16 Ramp(int w, int h) {
  Image16 im(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) im.Pixel(x, y)[c] = static_cast<std::uint16_t>(1000 * c + 37 * x + 311 * y);
  return im;
}

TEST(FinalRotation, FourQuarterTurnsAreTheIdentityAndOneIsAQuarterTurn) {
  const Image16 start = Ramp(9, 9);
  Image16 a = start, b;
  RotateImage16(a, 90, 4, 4, b);
  // A quarter turn: the pixel at (x, y) comes from (y, 8 - x).
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) ASSERT_EQ(b.Pixel(x, y)[1], start.Pixel(y, 8 - x)[1]) << x << "," << y;
  for (int i = 0; i < 3; ++i) {
    a = b;
    RotateImage16(a, 90, 4, 4, b, 2);
  }
  EXPECT_EQ(b, start);
}

TEST(FinalRotation, TheCentreLandsInTheMiddleAndOutsideIsBlack) {
  const Image16 start = Ramp(21, 11);
  Image16 turned;
  RotateImage16(start, 0.0, 4, 2, turned);  // no turn: the picture moves (4, 2) to (10, 5)
  EXPECT_EQ(turned.Pixel(10, 5)[2], start.Pixel(4, 2)[2]);
  EXPECT_EQ(turned.Pixel(0, 0)[0], 0);  // from (-6, -3): outside
  RotateImage16(start, 30, 10, 5, turned);
  EXPECT_EQ(turned.Pixel(10, 5)[0], start.Pixel(10, 5)[0]);
  EXPECT_EQ(turned.Pixel(0, 0)[1], 0);
}

class Rotation : public WaveletRun {};

TEST_F(Rotation, TheScreenShowsTheTurned16BitPictureAndComesBackAtZero) {
  SetMoonStack(64, 48, true);
  Calc_Waveletlayers(s);
  const Bitmap24 straight = s.Finishing.ProcessedImage.DisplayBitmap;
  s.Controls.SetDouble("RxSpinEdit4", 90, Origin::User);
  const Bitmap24& shown = s.Finishing.ProcessedImage.DisplayBitmap;
  Image16 turned;
  RotateImage16(s.Data.Processed16, 90, 31.5, 23.5, turned);
  for (int y = 0; y < 48; y += 5)
    for (int x = 0; x < 64; x += 5)
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(shown.Pixel(x, y)[2 - c], std::min(RoundInt(turned.Pixel(x, y)[c] / 255.0), 255)) << x << "," << y;
  // A new display pass keeps the picture turned.
  s.Controls.SetSliderPosition("Layer1Slider", 40, Origin::User);
  EXPECT_NE(s.Finishing.ProcessedImage.DisplayBitmap, straight);
  s.Controls.SetSliderPosition("Layer1Slider", 10, Origin::User);
  s.Controls.SetDouble("RxSpinEdit4", 0, Origin::User);
  // Unturned: the bytes of the 16-bit picture.
  for (int y = 0; y < 48; y += 5)
    for (int x = 0; x < 64; x += 5)
      ASSERT_EQ(shown.Pixel(x, y)[1], std::min(RoundInt(s.Data.Processed16.Pixel(x, y)[1] / 255.0), 255));
}

}  // namespace
}  // namespace lumivane::wavelet
