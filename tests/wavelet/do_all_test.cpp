// "Do All" tiles the whole image: the origins it visits, the refusal of an area too small to
// step, and a tiled result equal to the result of one area over the whole image.
#include "wavelet_fixture.hpp"

namespace lumivane::wavelet {
namespace {

TEST(TileOrigins, StepsByTheAreaLessTwoMarginsUntilTheFarEdge) {
  // 2000 x 1000 with a 512 area and margin 11: the design's origins, and a last column that
  // reaches the right edge.
  EXPECT_EQ(TileOrigins(2000, 512, 11), (std::vector<int>{0, 490, 980, 1470, 1960}));
  EXPECT_EQ(TileOrigins(1000, 512, 11), (std::vector<int>{0, 490}));
  EXPECT_EQ(TileOrigins(400, 512, 11), (std::vector<int>{0}));
  EXPECT_TRUE(TileOrigins(400, 20, 11).empty());
}

TEST_F(WaveletRun, DoAllEqualsOneAreaOverTheWholeImage) {
  struct Case {
    const char* what;
    int method;
    bool dyadic;
  };
  for (const Case& c : {Case{"Gaussian", 1, false}, Case{"default filter, dyadic", 0, true}}) {
    s.Controls.SetIndex("ConvolveMethod", c.method);
    s.Controls.SetIndex("Waveletscheme", c.dyadic ? 0 : 1);
    s.Controls.SetSliderPosition("Layer1Slider", 30);
    s.Controls.SetSliderPosition("Layer3slider", 20);
    SetMoonStack(420, 300);
    SetAreaSize(512);
    Calc_Waveletlayers(s);
    const Image16 whole16 = s.Data.Processed16;
    const Bitmap24 whole = s.Finishing.ProcessedImage.DisplayBitmap;

    SetMoonStack(420, 300);
    SetAreaSize(c.dyadic ? 256 : 128);
    Calc_Waveletlayers(s);
    s.Finishing.ProcessedImage.FullyProcessed = false;
    ASSERT_TRUE(CALL_DOALL(s)) << c.what;
    EXPECT_TRUE(s.Finishing.ProcessedImage.FullyProcessed);
    int differ = 0;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 420; ++x)
        for (int ch = 0; ch < 3; ++ch)
          if (s.Data.Processed16.Pixel(x, y)[ch] != whole16.Pixel(x, y)[ch] && ++differ < 5)
            ADD_FAILURE() << x << "," << y << " " << s.Data.Processed16.Pixel(x, y)[ch] << " vs " << whole16.Pixel(x, y)[ch];
    EXPECT_EQ(differ, 0) << c.what;
    EXPECT_EQ(s.Finishing.ProcessedImage.DisplayBitmap, whole) << c.what;
  }
}

TEST_F(WaveletRun, DoAllRefusesAnAreaTooSmallToTile) {
  SetMoonStack(300, 200);
  SetAreaSize(16);
  Calc_Waveletlayers(s);
  EXPECT_FALSE(CALL_DOALL(s));
  EXPECT_FALSE(s.Finishing.ProcessedImage.FullyProcessed);
  ASSERT_EQ(host.Messages().size(), 1u);
}

TEST_F(WaveletRun, ThePointerReadOut) {
  SetStack(100, 80, false, [](int, int x, int) { return static_cast<float>(x); });
  s.Data.Coverage.Allocate(100, 80, 5);
  s.Data.Coverage(20, 30) = 12;
  Calc_Waveletlayers(s);
  EXPECT_EQ(AreaStatusText(s, 20, 30), "X=20 Y=30 Stack=12 RGB=raw(0 20 0) user(20 20 20)");
  EXPECT_EQ(AreaStatusText(s, 95, 30), "");  // within 10 pixels of the right edge
  s.Controls.SetChecked("Drizzling", true);
  EXPECT_EQ(AreaStatusText(s, 20, 30), "X=20 Y=30 Stack=12");
}

TEST_F(WaveletRun, MovingTheAreaShowsTheStackOutsideItInBothPictures) {
  SetMoonStack(300, 300);
  SetAreaSize(128);
  s.Controls.SetSliderPosition("Layer1Slider", 50);
  Calc_Waveletlayers(s);
  MoveProcessingArea(s, 60, 60);
  EXPECT_EQ(s.Wavelet.Area.OriginX, 0);
  MoveProcessingArea(s, 200, 200);
  EXPECT_EQ(s.Wavelet.Area.OriginX, 136);
  // The old area is the stack again, in the picture and in its 16-bit twin.
  EXPECT_EQ(s.Data.Processed16.Pixel(60, 60)[1], s.Data.Stack16.Pixel(60, 60)[1]);
  EXPECT_EQ(s.Finishing.ProcessedImage.DisplayBitmap.Pixel(60, 60)[1], s.Stack.StackImage.Display.Pixel(60, 60)[1]);
  int sharpened = 0;
  for (int y = 150; y < 250; ++y)
    for (int x = 150; x < 250; ++x) sharpened += s.Data.Processed16.Pixel(x, y)[1] != s.Data.Stack16.Pixel(x, y)[1];
  EXPECT_GT(sharpened, 5000);
}

}  // namespace
}  // namespace lumivane::wavelet
