// The comparison of a result with the reference: the figures of known cases, a shifted and
// rescaled copy read from files as a stack would be written, and noise that costs what it
// should.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "compare.hpp"
#include "platform/error.hpp"

namespace fs = std::filesystem;

namespace lumivane::simulate {
namespace {

constexpr int kW = 192, kH = 160;

// A scene known at every point, so that a copy moved by a fraction of a pixel is exact:
// soft spots of several sizes and brightnesses over a gentle wave, within 0 .. 1.
struct Scene {
  struct Spot {
    double X, Y, Sigma, Height;
  };
  std::vector<Spot> Spots;

  Scene() {
    std::mt19937 gen(7);
    const auto u = [&](double lo, double hi) { return lo + (hi - lo) * (gen() / 4294967296.0); };
    for (int k = 0; k < 90; ++k) Spots.push_back({u(-10, kW + 10), u(-10, kH + 10), u(1.5, 6.0), u(-0.12, 0.2)});
  }
  double At(double x, double y) const {
    double v = 0.4 + 0.08 * std::sin(x / 9.0 + y / 13.0);
    for (const Spot& s : Spots) {
      const double dx = x - s.X, dy = y - s.Y;
      v += s.Height * std::exp(-(dx * dx + dy * dy) / (2 * s.Sigma * s.Sigma));
    }
    return v;
  }
  // The scene moved by (dx, dy): image(p) = scene(p - d).
  cv::Mat Image(double dx = 0, double dy = 0) const {
    cv::Mat m(kH, kW, CV_32F);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) m.at<float>(y, x) = static_cast<float>(At(x - dx, y - dy));
    return m;
  }
};

cv::Mat Noisy(const cv::Mat& m, double sigma, int seed) {
  cv::Mat noise(m.size(), CV_32F);
  cv::RNG(static_cast<std::uint64_t>(seed)).fill(noise, cv::RNG::NORMAL, 0.0, sigma);
  return m + noise;
}

TEST(Compare, FiguresOfKnownCases) {
  const Scene scene;
  const cv::Mat ref = scene.Image();
  double lo, hi;
  cv::minMaxLoc(ref, &lo, &hi);
  ASSERT_GT(lo, 0.0);
  ASSERT_LT(hi, 1.0);

  const Comparison self = Compare(ref, ref);
  EXPECT_TRUE(std::isinf(self.Psnr) || self.Psnr > 100.0) << self.Psnr;
  EXPECT_NEAR(self.Ssim, 1.0, 1e-9);
  EXPECT_NEAR(self.ShiftX, 0.0, 1e-3);
  EXPECT_NEAR(self.ShiftY, 0.0, 1e-3);
  EXPECT_NEAR(self.Gain, 1.0, 1e-9);
  EXPECT_NEAR(self.Offset, 0.0, 1e-9);
  EXPECT_EQ(self.Width, kW - 32);
  EXPECT_EQ(self.Height, kH - 32);

  // An even error of 0.01 is 40 dB; two flat images keep only SSIM's brightness term.
  EXPECT_NEAR(Psnr(ref, ref + 0.01f), 40.0, 1e-3);
  const cv::Mat a(40, 40, CV_32F, cv::Scalar(0.5)), b(40, 40, CV_32F, cv::Scalar(0.3));
  EXPECT_NEAR(Ssim(a, b), (2 * 0.5 * 0.3 + 1e-4) / (0.25 + 0.09 + 1e-4), 1e-6);
  EXPECT_THROW(Ssim(a(cv::Rect(0, 0, 10, 40)), b(cv::Rect(0, 0, 10, 40))), Error);
}

// The reference as an 8-bit PNG, the result as a 16-bit R = G = B PNG over 0 .. 65025 the way
// a stack of an 8-bit recording is written, moved by a fraction of a pixel and darker.
TEST(Compare, ShiftedRescaledCopyFromFilesComesBack) {
  const Scene scene;
  const fs::path dir = fs::temp_directory_path() / ("lv_compare_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string refPath = (dir / "reference.png").string(), resultPath = (dir / "result.png").string();

  cv::Mat ref8, moved16, moved3;
  scene.Image().convertTo(ref8, CV_8U, 255.0);
  scene.Image(5.3, -3.6).convertTo(moved16, CV_16U, 0.8 * 65025.0, 0.05 * 65025.0);
  cv::merge(std::vector<cv::Mat>{moved16, moved16, moved16}, moved3);
  ASSERT_TRUE(cv::imwrite(refPath, ref8));
  ASSERT_TRUE(cv::imwrite(resultPath, moved3));

  const Comparison c = CompareFiles(resultPath, refPath);
  const Comparison same = CompareFiles(refPath, refPath);
  EXPECT_THROW(CompareFiles((dir / "missing.png").string(), refPath), Error);
  fs::remove_all(dir);

  EXPECT_NEAR(c.ShiftX, 5.3, 0.03);
  EXPECT_NEAR(c.ShiftY, -3.6, 0.03);
  EXPECT_NEAR(c.Gain, 65535.0 / 65025.0 / 0.8, 0.01);
  EXPECT_NEAR(c.Offset, -0.05 / 0.8, 0.005);
  EXPECT_EQ(c.Width, kW - 32 - 12);
  EXPECT_EQ(c.Height, kH - 32 - 8);
  // Only the 8-bit steps of the reference and the interpolation stand between them.
  EXPECT_GT(c.Psnr, 45.0);
  EXPECT_GT(c.Ssim, 0.995);
  EXPECT_TRUE(std::isinf(same.Psnr));
  EXPECT_NEAR(same.Ssim, 1.0, 1e-9);
}

TEST(Compare, NoiseLowersBoth) {
  const Scene scene;
  const cv::Mat ref = scene.Image(), moved = scene.Image(-2.25, 1.5);
  const Comparison clean = Compare(moved, ref);
  const Comparison light = Compare(Noisy(moved, 0.01, 1), ref);
  const Comparison heavy = Compare(Noisy(moved, 0.03, 2), ref);
  EXPECT_GT(clean.Psnr, light.Psnr + 5);
  EXPECT_GT(light.Psnr, heavy.Psnr + 5);
  EXPECT_GT(clean.Ssim, light.Ssim);
  EXPECT_GT(light.Ssim, heavy.Ssim + 0.05);
  // Noise of sigma s costs PSNR -20 log10(s) (the fitted gain shrinks it a little).
  EXPECT_NEAR(light.Psnr, 40.0, 1.0);
  EXPECT_NEAR(heavy.Psnr, 30.46, 1.0);
  EXPECT_NEAR(heavy.ShiftX, -2.25, 0.05);
  EXPECT_NEAR(heavy.ShiftY, 1.5, 0.05);
}

}  // namespace
}  // namespace lumivane::simulate
