// The sharpening mask against worked values: the clip ramps, the gradient measure at the
// border, a mask of ones equal to none and a mask of zeros leaving the stack unsharpened, a
// loaded picture and a saved one, and files that cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "codecs/bmp_reader.hpp"
#include "codecs/bmp_writer.hpp"
#include "finish/mask_tool.hpp"
#include "wavelet_fixture.hpp"

namespace lumivane::wavelet {
namespace {

TEST(Mask, TheClipRampsAsWorkedOut) {
  // Largest value 255, low clip 100, feather 5.
  struct Case {
    double V, Lo, Hi, Expected;
  } cases[] = {{97.5, 100, 255, 0.5}, {94, 100, 255, 0}, {100, 100, 255, 1}, {200, 100, 255, 1},
               {257.5, 100, 255, 0.5}, {300, 100, 255, 0},
               {180, 200, 150, 0}};  // low above high: the high test governs a value above both
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(finish::MaskValue(c.V, c.Lo, c.Hi, 5), c.Expected) << c.V;
  // The feathered edges fall steadily away from the kept range, for every feather width.
  for (double feather : {1.0, 5.0, 40.0}) {
    double below = 1, above = 1;
    for (double d = 0; d <= 60; d += 0.25) {
      const double b = finish::MaskValue(100 - d, 100, 200, feather), a = finish::MaskValue(200 + d, 100, 200, feather);
      EXPECT_LE(b, below) << feather << " " << d;
      EXPECT_LE(a, above) << feather << " " << d;
      EXPECT_GE(b, 0);
      below = b, above = a;
    }
    EXPECT_EQ(below, 0);
  }
}

TEST(Mask, TheGradientIsZeroWithinTheRadiusOfTheBorder) {
  FloatPlane p(20, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) p(x, y) = static_cast<float>(x);
  EXPECT_EQ(finish::GradientMeasure(p, 2, 10, 2, 20, 20), 0.0);
  EXPECT_EQ(finish::GradientMeasure(p, 18, 10, 2, 20, 20), 0.0);
  EXPECT_GT(finish::GradientMeasure(p, 17, 10, 2, 20, 20), 0.0);  // the window just fits
  // A ramp of 1 per column: every row of the 5 x 5 window sums 2 + 1 + 0 + 1 + 2.
  EXPECT_DOUBLE_EQ(finish::GradientMeasure(p, 10, 10, 2, 20, 20), 5 * 6 / 16.0);
}

class MaskRun : public WaveletRun {
 protected:
  void SetUp() override {
    WaveletRun::SetUp();
    dir = std::filesystem::temp_directory_path() / ("lv_mask_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    SetMoonStack(96, 80);
    s.FrameW = 96;
    s.FrameH = 80;
    s.Controls.SetSliderPosition("Layer1Slider", 60);
    Calc_Waveletlayers(s);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void UseMask(bool on) {
    s.Controls.SetChecked("CreateMask", on);
    s.Controls.SetChecked("MaskUsed", on);
    Change_Layers(s);
  }
  std::filesystem::path dir;
};

TEST_F(MaskRun, OnesAreNoMaskAndZerosLeaveTheStackUnsharpened) {
  const Image16 sharpened = s.Data.Processed16;
  finish::CreateMaskHistogram(s);
  EXPECT_GT(s.Finishing.MaskSourceMax, 0);
  finish::BuildMask(s);  // 0 .. 255: ones everywhere
  for (int y = 0; y < 80; y += 7) ASSERT_EQ(s.Data.AuxPlane(13, y), 1.0f);
  UseMask(true);
  EXPECT_EQ(s.Data.Processed16, sharpened);
  // A mask of zeros: the layers enter with weight 1, as if the sliders stood at 1.
  for (int y = 0; y < 80; ++y) std::fill_n(s.Data.AuxPlane.Row(y), 96, 0.0f);
  Change_Layers(s);
  const Image16 masked = s.Data.Processed16;
  UseMask(false);
  s.Controls.SetSliderPosition("Layer1Slider", 10);
  Change_Layers(s);
  EXPECT_EQ(masked, s.Data.Processed16);
}

TEST_F(MaskRun, ALoadedPictureCoversItsCornerAndASavedOnePeaksAt250) {
  finish::CreateMaskHistogram(s);
  finish::BuildMask(s);
  Bitmap24 half(40, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) std::fill_n(half.Pixel(x, y), 3, static_cast<std::uint8_t>(x < 20 ? 100 : 200));
  const std::string file = (dir / "mask.bmp").string();
  codecs::WriteBMP(file, half);
  ASSERT_TRUE(finish::LoadMaskFile(s, file));
  EXPECT_TRUE(s.Controls.Checked("UseLoadedMask"));
  EXPECT_NEAR(s.Data.AuxPlane(30, 10), 1.0f, 1e-6);  // the brightest of the picture
  EXPECT_NEAR(s.Data.AuxPlane(5, 10), 0.5f, 1e-6);
  EXPECT_EQ(s.Data.AuxPlane(60, 50), 1.0f);  // outside the picture: as before
  finish::BuildMask(s);  // the loaded mask stays while it is used
  EXPECT_NEAR(s.Data.AuxPlane(5, 10), 0.5f, 1e-6);
  // Saved: the largest value as 250.
  for (int y = 0; y < 80; ++y) std::fill_n(s.Data.AuxPlane.Row(y), 96, 0.4f);
  s.Data.AuxPlane(3, 4) = 0.8f;
  const std::string saved = (dir / "saved.bmp").string();
  finish::SaveMaskFile(s, saved);
  const Bitmap24 back = codecs::ReadBMP(saved);
  EXPECT_EQ(back.Pixel(3, 4)[1], 250);
  EXPECT_EQ(back.Pixel(10, 10)[1], 125);
  // A file that is not a picture is refused with its reason and changes nothing.
  std::ofstream(dir / "broken.png") << "not a png";
  const FloatPlane before = s.Data.AuxPlane;
  EXPECT_FALSE(finish::LoadMaskFile(s, (dir / "broken.png").string()));
  ASSERT_FALSE(host.Messages().empty());
  EXPECT_EQ(host.Messages().back().Title, "Load Mask");
  EXPECT_EQ(s.Data.AuxPlane(3, 4), before(3, 4));
}

}  // namespace
}  // namespace lumivane::wavelet
