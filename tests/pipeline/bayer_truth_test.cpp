// Colour cameras scored against the truth: the simulator records a tinted moon through each
// Bayer pattern at 8 and 16 bits; the debayered stack is in the scene's colours and comes
// clearly closer to the scene than the mosaic stacked as grey, and at 16 bits the full-depth
// debayering does at least as well as the 8-bit path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <opencv2/imgcodecs.hpp>

#include "compare.hpp"
#include "pipeline/make_session.hpp"
#include "pipeline/road.hpp"
#include "recording.hpp"
#include "support/test_host.hpp"

namespace lumivane::pipeline {
namespace {

namespace fs = std::filesystem;

// One test parameter: the mosaic pattern and bit depth of the simulated recording.
struct BayerCase {
  simulate::BayerPattern Pattern;
  int Bits;
};

class BayerTruth : public ::testing::TestWithParam<BayerCase> {
 protected:
  void SetUp() override {
    // The pid, pattern number and bit depth together make a separate directory for each instance;
    // TearDown deletes it.
    dir = fs::temp_directory_path() / ("lv_bayer_truth_" + std::to_string(::getpid()) + "_" +
                                       std::to_string(static_cast<int>(GetParam().Pattern)) + "_" +
                                       std::to_string(GetParam().Bits));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  struct Result {
    simulate::Comparison Grey;  // against the scene's brightness
    cv::Scalar Mean;            // B G R of the stack's inner part
  };

  // Each call builds a fresh session, so settings from an earlier call do not carry over. The
  // choose callback runs after opening and before alignment, so the control changes it makes
  // govern alignment and stacking.
  Result StackAndScore(const simulate::RecordingResult& rec, const std::function<void(Session&)>& choose) {
    test::TestHost host;
    auto s = MakeSession({dir.string(), &host, false, 2});
    s->Controls.SetInt("MatrixEdgesetting", 30);
    RunReport report;
    OpenAndPlacePoints(*s, {rec.Files, "", std::nullopt, ""}, report);
    choose(*s);
    AlignFrames(*s, report);
    LimitAndStack(*s, report);
    const Bitmap24& b = s->Stack.StackImage.Display;
    // Wraps the stack's display bytes without copying them. It is used only while s is alive,
    // before the function returns.
    const cv::Mat picture(b.Height(), b.Width(), CV_8UC3, const_cast<std::uint8_t*>(b.Data()), b.Stride());
    return {simulate::Compare(simulate::GreyUnit(picture), simulate::GreyUnit(rec.Reference)),
            cv::mean(picture(cv::Rect(24, 24, b.Width() - 48, b.Height() - 48)))};
  }

  fs::path dir;
};

cv::Mat TintedMoon() {
  const cv::Mat moon = cv::imread(std::string(LUMIVANE_SOURCE_DIR) + "/data/skimage_moon.png", cv::IMREAD_GRAYSCALE);
  cv::Mat colour;
  cv::merge(std::vector<cv::Mat>{moon * 0.4, moon * 0.7, moon}, colour);
  return colour;  // 8-bit B G R
}

}  // namespace

TEST_P(BayerTruth, TheDebayeredStackIsInColourAndCloserToTheScene) {
  simulate::RecordingSpec spec;
  spec.Output = (dir / "colour.ser").string();
  spec.Bayer = GetParam().Pattern;
  spec.Params.Bits = GetParam().Bits;
  spec.Params.Frames = 16;
  spec.Params.Seed = 11;
  spec.Width = spec.Height = 192;
  const simulate::RecordingResult rec = simulate::WriteRecording(TintedMoon(), spec);
  // Debayering is expected to be on by default for this recording.
  const Result debayered = StackAndScore(rec, [](Session& s) { EXPECT_TRUE(s.Controls.Checked("Avidebay")); });
  // Turns off both debayering and colour stacking, so the raw mosaic is stacked as grey.
  const Result mosaic = StackAndScore(rec, [](Session& s) {
    s.Controls.SetChecked("Avidebay", false, Origin::User);
    s.Controls.SetChecked("Colourstack", false, Origin::User);
  });
  std::printf("%s %d-bit: debayered SSIM %.4f PSNR %.2f (B G R %.0f %.0f %.0f); mosaic SSIM %.4f PSNR %.2f\n",
              simulate::BayerName(GetParam().Pattern).c_str(), GetParam().Bits, debayered.Grey.Ssim, debayered.Grey.Psnr,
              debayered.Mean[0], debayered.Mean[1], debayered.Mean[2], mosaic.Grey.Ssim, mosaic.Grey.Psnr);
  // The tolerance of 0.08 is applied to the ratios, which do not depend on overall brightness.
  EXPECT_NEAR(debayered.Mean[2] / debayered.Mean[1], 1.0 / 0.7, 0.08);
  EXPECT_NEAR(debayered.Mean[0] / debayered.Mean[1], 0.4 / 0.7, 0.08);
  // The debayered stack must beat the mosaic's SSIM by more than 0.05.
  EXPECT_GT(debayered.Grey.Ssim, mosaic.Grey.Ssim + 0.05);
  if (GetParam().Bits == 16) {
    // The full-depth path is tried only on 16-bit recordings.
    const Result full = StackAndScore(rec, [](Session& s) { s.Controls.SetChecked("DebayerFullDepth", true, Origin::User); });
    std::printf("  full depth: SSIM %.4f PSNR %.2f\n", full.Grey.Ssim, full.Grey.Psnr);
    // Full depth may fall at most 0.002 SSIM below the 8-bit debayering.
    EXPECT_GE(full.Grey.Ssim, debayered.Grey.Ssim - 0.002);
    EXPECT_NEAR(full.Mean[2] / full.Mean[1], 1.0 / 0.7, 0.08);
  }
}

// Runs all four patterns at 8 and 16 bits; each instance is named from BayerName followed by the
// bit count.
INSTANTIATE_TEST_SUITE_P(
    Patterns, BayerTruth,
    ::testing::Values(BayerCase{simulate::BayerPattern::RGGB, 8}, BayerCase{simulate::BayerPattern::GRBG, 8},
                      BayerCase{simulate::BayerPattern::GBRG, 8}, BayerCase{simulate::BayerPattern::BGGR, 8},
                      BayerCase{simulate::BayerPattern::RGGB, 16}, BayerCase{simulate::BayerPattern::GRBG, 16},
                      BayerCase{simulate::BayerPattern::GBRG, 16}, BayerCase{simulate::BayerPattern::BGGR, 16}),
    [](const auto& info) { return simulate::BayerName(info.param.Pattern) + std::to_string(info.param.Bits); });

}  // namespace lumivane::pipeline
