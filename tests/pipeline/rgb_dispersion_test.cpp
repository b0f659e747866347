// The automatic RGB alignment against the simulator's known dispersion: a colour planet whose
// red and blue images the atmosphere moved apart is stacked, and the estimate finds the
// shifts that put them back on green.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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

namespace {

// The root mean square of red and blue against green over the compared area's middle: the
// colour fringe left (the simulated planet is grey, so aligned planes agree).
double Fringe(const Session& s) {
  const auto& p = s.Data.WaveletPlanes;
  const RgbAlignArea& r = s.Finishing.RgbAlignment.RGBAlignRect;
  double sum = 0;
  long n = 0;
  for (int y = std::max(r.Top, 0) + 10; y <= std::min(r.Bottom, s.Data.StackSizeH - 1) - 10; ++y)
    for (int x = std::max(r.Left, 0) + 10; x <= std::min(r.Right, s.Data.StackSizeW - 1) - 10; ++x, n += 2) {
      const double g = p[1](x, y);
      sum += (p[0](x, y) - g) * (p[0](x, y) - g) + (p[2](x, y) - g) * (p[2](x, y) - g);
    }
  return n ? std::sqrt(sum / n) : 0.0;
}

}  // namespace

TEST(RgbDispersion, TheEstimateFindsTheSimulatedDispersionWithinHalfAPixelAndATenthWithSubpixelShifts) {
  const fs::path dir = fs::temp_directory_path() / ("lv_dispersion_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const cv::Mat moon = cv::imread(std::string(LUMIVANE_SOURCE_DIR) + "/data/skimage_moon.png", cv::IMREAD_GRAYSCALE);
  ASSERT_FALSE(moon.empty());
  test::TestHost host;
  // `fine`: how close the sub-pixel estimate comes. Along x it is the estimator's accuracy;
  // along y the debayering itself draws red and blue about 5 % towards green (measured 2.86
  // for 3 with seeing, 2.70 without), which no estimate on the stack can undo.
  struct Case {
    double dx, dy, fine;
  };
  for (const Case& c : {Case{2.4, 0, 0.1}, Case{-1.3, 0, 0.1}, Case{0, 3, 0.2}, Case{-1, 2, 0.2}}) {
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
    OpenAndPlacePoints(*s, {{spec.Output}, "", std::nullopt, ""}, report);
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
    const double wholeFringe = Fringe(*s);
    // The sub-pixel option: within a tenth of a pixel, and less colour fringe.
    s->Controls.SetChecked("RGBSubpixelShift", true, Origin::User);
    ASSERT_TRUE(finish::RGBShifterClick(*s));
    EXPECT_LE(std::fabs(a.RedShift.dx + a.RedFineX - c.dx), c.fine) << c.dx << "," << c.dy;
    EXPECT_LE(std::fabs(a.RedShift.dy + a.RedFineY - c.dy), c.fine) << c.dx << "," << c.dy;
    EXPECT_LE(std::fabs(a.BlueShift.dx + a.BlueFineX + c.dx), c.fine) << c.dx << "," << c.dy;
    EXPECT_LE(std::fabs(a.BlueShift.dy + a.BlueFineY + c.dy), c.fine) << c.dx << "," << c.dy;
    const double fineFringe = Fringe(*s);
    std::printf("dispersion (%.1f, %.1f): red found (%.2f, %.2f), blue (%.2f, %.2f); fringe whole-pixel %.3f, sub-pixel %.3f\n",
                c.dx, c.dy, a.RedShift.dx + a.RedFineX, a.RedShift.dy + a.RedFineY, a.BlueShift.dx + a.BlueFineX,
                a.BlueShift.dy + a.BlueFineY, wholeFringe, fineFringe);
    if (c.dx != std::round(c.dx)) EXPECT_LT(fineFringe, 0.9 * wholeFringe);
    else EXPECT_LE(fineFringe, 1.05 * wholeFringe);
  }
  fs::remove_all(dir);
}

}  // namespace lumivane::pipeline
