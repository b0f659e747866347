// The automatic RGB alignment against the simulator's known dispersion: a colour planet whose
// red and blue images the atmosphere moved apart is stacked, and the estimate finds the
// shifts that put them back on green.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include <opencv2/imgcodecs.hpp>

#include "finish/rgb_align_tool.hpp"
#include "pipeline/make_session.hpp"
#include "pipeline/open_recording.hpp"
#include "pipeline/road.hpp"
#include "recording.hpp"
#include "support/test_host.hpp"

namespace lumivane::pipeline {

namespace fs = std::filesystem;

TEST(RgbDispersion, TheEstimateFindsTheSimulatedDispersionWithinHalfAPixel) {
  const fs::path dir = fs::temp_directory_path() / ("lv_dispersion_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const cv::Mat moon = cv::imread(std::string(LUMIVANE_SOURCE_DIR) + "/data/skimage_moon.png", cv::IMREAD_GRAYSCALE);
  ASSERT_FALSE(moon.empty());
  test::TestHost host;
  struct Case {
    double dx, dy;
  };
  for (const Case& c : {Case{0, 3}, Case{2.4, 0}, Case{-1, 2}}) {
    simulate::RecordingSpec spec;
    spec.Output = (dir / "disp.ser").string();
    spec.Params.Frames = 30;
    spec.Params.Seed = 4;
    spec.Width = spec.Height = 240;
    spec.Bayer = simulate::BayerPattern::RGGB;
    spec.DispersionX = c.dx, spec.DispersionY = c.dy;
    simulate::WriteRecording(moon, spec);

    auto s = MakeSession({dir.string(), &host, false, 2});
    RunReport report;
    OpenAndPlacePoints(*s, {{spec.Output}, "", std::nullopt}, report);
    AlignFrames(*s, report);
    LimitAndStack(*s, report);
    finish::RectAroundPoints(*s);
    ASSERT_TRUE(finish::RGBShifterClick(*s));
    // Red at (x, y) is taken from (x + dx, y + dy): the red image moved by (dx, dy) comes back.
    const RgbAlignment& a = s->Finishing.RgbAlignment;
    EXPECT_LE(std::fabs(a.RedShift.dx - c.dx), 0.5) << c.dx << "," << c.dy;
    EXPECT_LE(std::fabs(a.RedShift.dy - c.dy), 0.5) << c.dx << "," << c.dy;
    EXPECT_LE(std::fabs(a.BlueShift.dx + c.dx), 0.5) << c.dx << "," << c.dy;
    EXPECT_LE(std::fabs(a.BlueShift.dy + c.dy), 0.5) << c.dx << "," << c.dy;
  }
  fs::remove_all(dir);
}

}  // namespace lumivane::pipeline
