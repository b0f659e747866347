// Dark and flat correction scored against the truth: a simulated camera with a dark signal
// (uneven pedestal, hot pixels) and vignetting records the moon, its capped dark and an even
// flat field. Master dark and flat are stacked without alignment and saved as the user
// would; the moon stacked with them comes closer to the undistorted scene than without.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <opencv2/imgcodecs.hpp>

#include "compare.hpp"
#include "files/image_saving.hpp"
#include "pipeline/dark_flat.hpp"
#include "pipeline/make_session.hpp"
#include "pipeline/road.hpp"
#include "recording.hpp"
#include "support/test_host.hpp"

namespace lumivane::pipeline {
namespace {

namespace fs = std::filesystem;

class CalibrationTruth : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("lv_calibration_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // One recording of the camera looking at `look`.
  simulate::RecordingResult Record(const char* name, simulate::Scene look, std::uint64_t seed) {
    const cv::Mat moon = cv::imread(std::string(LUMIVANE_SOURCE_DIR) + "/data/skimage_moon.png", cv::IMREAD_GRAYSCALE);
    simulate::RecordingSpec spec;
    spec.Output = (dir / name).string();
    spec.Params.Frames = look == simulate::Scene::Light ? 24 : 16;
    spec.Params.Seed = seed;
    spec.Width = spec.Height = 200;
    spec.Camera = {0.04, 0.35, 7};
    spec.Look = look;
    return simulate::WriteRecording(moon, spec);
  }

  std::unique_ptr<Session> NewSession() {
    auto s = MakeSession({dir.string(), &host, false, 2});
    s->Controls.SetInt("MatrixEdgesetting", 30);
    return s;
  }

  // Every frame of `recording` stacked unshifted (less `dark` when one is given) and saved
  // as the special FITS.
  std::string Master(const std::string& recording, const char* out, const std::string& dark = "") {
    auto s = NewSession();
    if (!dark.empty()) EXPECT_TRUE(LoadDarkFrame(*s, dark, kDarkFlatSpecialFits));
    RunReport report;
    OpenForRoad(*s, {{recording}, "", std::nullopt, ""}, report);
    StackWithoutAlignment(*s, report);
    EXPECT_EQ(s->Stack.Outcome.Done, 16);
    const std::string path = (dir / out).string();
    EXPECT_EQ(files::SaveStackImage(*s, {path, files::StackEntryForExtension(".fitl"), false}).size(), 1u);
    return path;
  }

  simulate::Comparison StackAndCompare(const std::string& recording, const cv::Mat& reference, const std::string& dark,
                                       const std::string& flat) {
    auto s = NewSession();
    if (!dark.empty()) EXPECT_TRUE(LoadDarkFrame(*s, dark, kDarkFlatSpecialFits));
    if (!flat.empty()) EXPECT_TRUE(LoadFlatField(*s, flat, kDarkFlatSpecialFits));
    RunReport report;
    OpenAndPlacePoints(*s, {{recording}, "", std::nullopt, ""}, report);
    AlignFrames(*s, report);
    LimitAndStack(*s, report);
    const Bitmap24& b = s->Stack.StackImage.Display;
    const cv::Mat picture(b.Height(), b.Width(), CV_8UC3, const_cast<std::uint8_t*>(b.Data()), b.Stride());
    return simulate::Compare(simulate::GreyUnit(picture), reference);
  }

  fs::path dir;
  test::TestHost host;
};

}  // namespace

TEST_F(CalibrationTruth, DarkAndFlatBringTheStackCloserToTheScene) {
  const simulate::RecordingResult light = Record("light.ser", simulate::Scene::Light, 3);
  const std::string dark = Master(Record("dark.ser", simulate::Scene::Dark, 4).Files[0], "master-dark.fitl");
  const std::string flat = Master(Record("flat.ser", simulate::Scene::Flat, 5).Files[0], "master-flat.fitl", dark);
  const std::string& ser = light.Files[0];
  const simulate::Comparison plain = StackAndCompare(ser, light.Reference, "", "");
  const simulate::Comparison darkOnly = StackAndCompare(ser, light.Reference, dark, "");
  const simulate::Comparison both = StackAndCompare(ser, light.Reference, dark, flat);
  std::printf("PSNR / SSIM: plain %.2f / %.4f, dark %.2f / %.4f, dark and flat %.2f / %.4f\n", plain.Psnr, plain.Ssim,
              darkOnly.Psnr, darkOnly.Ssim, both.Psnr, both.Ssim);
  EXPECT_GT(darkOnly.Psnr, plain.Psnr + 0.5);
  EXPECT_GT(both.Psnr, darkOnly.Psnr + 3.0);
  EXPECT_GT(both.Ssim, plain.Ssim + 0.01);
}

}  // namespace lumivane::pipeline
