// The resize tool: the copy's size from the ratio or the explicit size, the refusals, the
// mirroring, and the round trip through half size.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include "finish/image_resize.hpp"
#include "platform/error.hpp"
#include <cmath>

namespace lumivane::finish {
namespace {

// Each case gives the source size, the ratio in percent, whether the explicit size is used, that
// size, the aspect flag and the expected result. With aspect kept, 1000 x 500 into 400 x 300 gives
// 400 x 200. Ratio 10 on 3 x 3 gives 0.3, which is raised to 2 x 2.
TEST(Resize, SizesFromTheRatioOrTheExplicitSize) {
  struct Case {
    int W0, H0, Ratio;
    bool UseSizes;
    int SizeX, SizeY;
    bool Aspect;
    int W, H;
  } cases[] = {
      {1000, 500, 100, false, 1, 1, true, 1000, 500},
      {1000, 500, 50, false, 1, 1, true, 500, 250},
      {1000, 500, 100, true, 400, 300, true, 400, 200},   // the wider side kept
      {1000, 500, 100, true, 300, 400, true, 800, 400},   // the taller
      {1000, 500, 100, true, 400, 300, false, 400, 300},
      {3, 3, 10, false, 1, 1, true, 2, 2},                 // at least 2 x 2
  };
  for (const Case& c : cases) {
    ResizeSettings st;
    st.Ratio = c.Ratio;
    st.SizeX = c.SizeX;
    st.SizeY = c.SizeY;
    st.KeepAspect = c.Aspect;
    const ResizeSize r = ResizeTargetOf(c.W0, c.H0, st, c.UseSizes);
    EXPECT_EQ(r.W, c.W) << c.W0 << "x" << c.H0 << " " << c.Ratio;
    EXPECT_EQ(r.H, c.H) << c.W0 << "x" << c.H0 << " " << c.Ratio;
  }
  // A ratio of 200 on a source 3000 wide gives 6000, so the call must throw with exactly this
  // message.
  ResizeSettings twice;
  twice.Ratio = 200;
  try {
    ResizeTargetOf(3000, 100, twice, false);
    FAIL() << "a copy wider than 5000 pixels";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Operation cancelled: Resized image larger than 5000 pixels");
  }
  // A 1 x 5 source is refused with an Error even for a 4 x 4 target.
  Bitmap24 tiny(1, 5), out;
  EXPECT_THROW(ResizePicture(tiny, {4, 4}, {}, out), Error);
}

TEST(Resize, BothFlipsTurnTheCopyHalfAround) {
  // Each value 10x + y marks its position (0..64), so any misplaced pixel shows up.
  Bitmap24 src(7, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) src.Pixel(x, y)[0] = src.Pixel(x, y)[1] = src.Pixel(x, y)[2] = static_cast<std::uint8_t>(10 * x + y);
  ResizeSettings st;
  Bitmap24 plain, turned;
  ResizePicture(src, {7, 5}, st, plain);
  EXPECT_EQ(plain, src);  // 100 % with Lanczos: the same picture
  // Both flips together send (x, y) to (6 - x, 4 - y).
  st.FlipX = st.FlipY = true;
  ResizePicture(src, {7, 5}, st, turned);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) ASSERT_EQ(turned.Pixel(x, y)[1], src.Pixel(6 - x, 4 - y)[1]);
}

// Peak signal to noise ratio of the green bytes, in dB.
double Psnr(const Bitmap24& a, const Bitmap24& b) {
  double sum = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const double d = double(a.Pixel(x, y)[1]) - b.Pixel(x, y)[1];
      sum += d * d;
    }
  const double mse = sum / (double(a.Width()) * a.Height());
  // The 1e-12 floor keeps identical pictures finite: 10 x log10(65025 / 1e-12) is about 168 dB.
  return 10 * std::log10(255.0 * 255.0 / std::max(mse, 1e-12));
}

TEST(Resize, HalfSizeAndBackKeepsThePicture) {
  // The test crops 256 x 256 at offset (100, 100), so the file must be at least 356 pixels on each
  // side.
  const cv::Mat moon = cv::imread(std::string(LUMIVANE_SOURCE_DIR) + "/data/skimage_moon.png", cv::IMREAD_GRAYSCALE);
  ASSERT_FALSE(moon.empty());
  Bitmap24 src(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) src.Pixel(x, y)[0] = src.Pixel(x, y)[1] = src.Pixel(x, y)[2] = moon.at<std::uint8_t>(y + 100, x + 100);
  // Filters 0 to 3 are each taken to half size and back up to full size.
  for (int filter = 0; filter < 4; ++filter) {
    ResizeSettings st;
    st.Filter = filter;
    Bitmap24 half, back;
    ResizePicture(src, {128, 128}, st, half);
    ResizePicture(half, {256, 256}, st, back);
    const double psnr = Psnr(src, back);
    EXPECT_GT(psnr, 38.0) << "filter " << filter;  // 39.3 .. 43.2 dB when written
  }
}

}  // namespace
}  // namespace lumivane::finish
