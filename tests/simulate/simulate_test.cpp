// The seeing simulator: the same seed makes the same recording, the truth it reports is
// where the frames really sample the reference and wider blur gives softer frames. What it
// writes is read back in outputs_test.cpp.
#include <cmath>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "camera.hpp"
#include "seeing.hpp"

namespace lumivane::simulate {
namespace {

// A smooth scene with details a few pixels across, so that a displacement shows.
cv::Mat SmoothScene(int w, int h) {
  cv::Mat m(h, w, CV_32F);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      m.at<float>(y, x) = static_cast<float>(0.5 + 0.2 * std::sin(x / 7.0) * std::cos(y / 9.0) +
                                             0.1 * std::sin((x + 2.0 * y) / 13.0));
  return m;
}

// Weights the four neighbours of (x, y) with no clamping, so x + 1 and y + 1 must lie inside m;
// for x = 2.25, x0 = 2 and fx = 0.25, giving column 2 a weight of 0.75 and column 3 a weight of
// 0.25.
double Bilinear(const cv::Mat& m, double x, double y) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const double fx = x - x0, fy = y - y0;
  const auto at = [&](int xx, int yy) { return static_cast<double>(m.at<float>(yy, xx)); };
  return (1 - fy) * ((1 - fx) * at(x0, y0) + fx * at(x0 + 1, y0)) +
         fy * ((1 - fx) * at(x0, y0 + 1) + fx * at(x0 + 1, y0 + 1));
}

// Sums the squared 3 x 3 Sobel gradients over the whole image; blur flattens edges and lowers this
// sum, so it serves as the measure of sharpness.
double GradientEnergy(const cv::Mat& m) {
  cv::Mat gx, gy;
  cv::Sobel(m, gx, CV_32F, 1, 0);
  cv::Sobel(m, gy, CV_32F, 0, 1);
  return cv::sum(gx.mul(gx) + gy.mul(gy))[0];
}

// Zeroes the photon count, the read noise and both blur limits; the geometry tests below use it
// and expect frames within half an 8-bit step of the displaced reference.
SimParams Quiet() {
  SimParams p;
  p.PhotonsAtFullScale = 0;
  p.ReadNoise = 0;
  p.BlurSigmaMinPx = p.BlurSigmaMaxPx = 0;
  return p;
}

TEST(SeeingSimulator, SameSeedSameRecordingOtherSeedOther) {
  const cv::Mat ref = SmoothScene(96, 80);
  const cv::Mat fine = MakeFine(ref, 2);
  SimParams p;
  p.Frames = 5;
  p.RotationMaxDeg = 1.0;
  SimParams other = p;
  other.Seed = p.Seed + 1;
  // a and b come from identical parameters and must match field by field; c differs only by a seed
  // one higher and must give a different ShiftX in every frame.
  const auto a = MakeTruth(p, ref.cols, ref.rows), b = MakeTruth(p, ref.cols, ref.rows);
  const auto c = MakeTruth(other, ref.cols, ref.rows);
  ASSERT_EQ(a.size(), 5u);
  for (std::size_t n = 0; n < a.size(); ++n) {
    EXPECT_EQ(a[n].ShiftX, b[n].ShiftX);
    EXPECT_EQ(a[n].ShiftY, b[n].ShiftY);
    EXPECT_EQ(a[n].BlurSigma, b[n].BlurSigma);
    EXPECT_EQ(a[n].RotationDeg, b[n].RotationDeg);
    ASSERT_EQ(a[n].Field.size(), b[n].Field.size());
    for (std::size_t k = 0; k < a[n].Field.size(); ++k) {
      EXPECT_EQ(a[n].Field[k].PhaseRad, b[n].Field[k].PhaseRad);
      EXPECT_EQ(a[n].Field[k].AmplitudePx, b[n].Field[k].AmplitudePx);
    }
    EXPECT_NE(a[n].ShiftX, c[n].ShiftX);
    EXPECT_GE(a[n].BlurSigma, p.BlurSigmaMinPx);
    EXPECT_LE(a[n].BlurSigma, p.BlurSigmaMaxPx);
    EXPECT_LE(std::abs(a[n].RotationDeg), p.RotationMaxDeg);

    const cv::Mat f1 = RenderFrame(ref, fine, 2, a[n], p, FrameNoiseSeed(p.Seed, static_cast<int>(n)));
    const cv::Mat f2 = RenderFrame(ref, fine, 2, b[n], p, FrameNoiseSeed(p.Seed, static_cast<int>(n)));
    const cv::Mat f3 = RenderFrame(ref, fine, 2, c[n], other, FrameNoiseSeed(other.Seed, static_cast<int>(n)));
    // The same truth and the same noise seed must render bit for bit alike, while the other seed
    // must differ by more than 1e-3 per pixel on average.
    EXPECT_EQ(cv::norm(f1, f2, cv::NORM_INF), 0.0) << "frame " << n;
    EXPECT_GT(cv::norm(f1, f3, cv::NORM_L1) / f1.total(), 1e-3) << "frame " << n;
  }
  // The noise seed must change with the frame index and also with the base seed.
  EXPECT_NE(FrameNoiseSeed(7, 0), FrameNoiseSeed(7, 1));
  EXPECT_NE(FrameNoiseSeed(7, 0), FrameNoiseSeed(8, 0));
}

TEST(SeeingSimulator, FieldHasTheAskedStrength) {
  SimParams p;
  p.Frames = 20;
  for (const FrameTruth& t : MakeTruth(p, 256, 256)) {
    FrameTruth fieldOnly = t;
    // With the whole-frame shift zeroed, only the field's displacement is measured.
    fieldOnly.ShiftX = fieldOnly.ShiftY = 0;
    double sum = 0;
    int count = 0;
    // The 80 x 80 grid spans 0 .. 1185, well past the 256-pixel frame, and its RMS must stay
    // between 0.375 and 1.875.
    for (int y = 0; y < 1200; y += 15)
      for (int x = 0; x < 1200; x += 15) {
        const cv::Point2d d = TrueDisplacement(fieldOnly, x, y, 256, 256);
        sum += d.x * d.x + d.y * d.y;
        ++count;
      }
    const double rms = std::sqrt(sum / count);
    EXPECT_GT(rms, 0.5 * 0.75);
    EXPECT_LT(rms, 1.5 * 1.25);
  }
}

struct GeometryCase {
  const char* name;
  double rotationMaxDeg;
  int oversample;
};

class TruthMatchesRendering : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(TruthMatchesRendering, FrameShowsTheReferenceWhereTheTruthSays) {
  const GeometryCase& g = GetParam();
  const int w = 160, h = 128, border = 20;
  const cv::Mat ref = SmoothScene(w, h);
  const cv::Mat fine = MakeFine(ref, g.oversample);
  SimParams p = Quiet();
  p.Frames = 4;
  p.ShiftStepPx = 1.5;
  p.RotationMaxDeg = g.rotationMaxDeg;
  p.Oversample = g.oversample;
  const auto truth = MakeTruth(p, w, h);
  for (int n = 0; n < p.Frames; ++n) {
    const cv::Mat f = RenderFrame(ref, fine, g.oversample, truth[n], p, FrameNoiseSeed(p.Seed, n));
    double diffTruth = 0, diffStill = 0;
    int count = 0;
    // Skipping 20 pixels at each edge keeps x + d.x inside the reference for Bilinear, as long as
    // displacements stay under 19 pixels.
    for (int y = border; y < h - border; ++y)
      for (int x = border; x < w - border; ++x) {
        const cv::Point2d d = TrueDisplacement(truth[n], x, y, w, h);
        const double v = f.at<float>(y, x);
        // TrueDisplacement gives where frame pixel (x, y) samples the reference, so the frame must
        // equal the reference read at (x, y) + d.
        diffTruth += std::abs(v - Bilinear(ref, x + d.x, y + d.y));
        diffStill += std::abs(v - ref.at<float>(y, x));
        ++count;
      }
    diffTruth /= count;
    diffStill /= count;
    // The mean error must stay under half an 8-bit step, 0.5 / 255, or about 0.00196.
    EXPECT_LT(diffTruth, 0.5 / 255.0) << "frame " << n;
    // The frame really is displaced: the truth explains it far better than no movement.
    EXPECT_GT(diffStill, 10 * diffTruth) << "frame " << n;
  }
}

// The cases run without rotation, with up to 3 degrees of rotation, and without oversampling,
// where the fine grid has factor 1.
INSTANTIATE_TEST_SUITE_P(Cases, TruthMatchesRendering,
                         ::testing::Values(GeometryCase{"NoRotation", 0.0, 4}, GeometryCase{"Rotated", 3.0, 4},
                                           GeometryCase{"NotOversampled", 0.0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SeeingSimulator, WiderBlurGivesSofterFrames) {
  // Sharp-edged squares: blur of every width takes something away.
  cv::Mat ref(128, 128, CV_32F);
  for (int y = 0; y < ref.rows; ++y)
    for (int x = 0; x < ref.cols; ++x) ref.at<float>(y, x) = ((x / 8 + y / 8) % 2) ? 0.8f : 0.2f;
  const cv::Mat fine = MakeFine(ref, 4);
  const SimParams p = Quiet();
  const double sigmas[] = {0.0, 0.6, 1.0, 1.6, 2.5};
  double previous = 0;
  for (double s : sigmas) {
    FrameTruth t;
    t.BlurSigma = s;
    const double e = GradientEnergy(RenderFrame(ref, fine, 4, t, p, 1));
    // Sigma 0 only sets the baseline; each wider blur must remove at least 5 % of the previous
    // gradient energy.
    if (s > 0) {
      EXPECT_LT(e, 0.95 * previous) << "sigma " << s;
    }
    previous = e;
  }
}

}  // namespace
// The camera's own signal: a dark of about the asked level with a few hot pixels, the same
// for the same sensor seed; a flat of 1 in the centre falling to 1 - V in the corners; both
// applied as frame x flat + dark.
TEST(SeeingSimulator, TheCameraAddsItsDarkAndVignetting) {
  // By the checks below, the fields are a dark level of 0.04, a vignetting of 0.3 and sensor seed
  // 9.
  const CameraModel camera{0.04, 0.3, 9};
  const cv::Mat dark = DarkSignal(camera, 101, 81), flat = FlatFactor(camera, 101, 81);
  // Pixels above 4.9 times the dark level count as hot; the rest must average 0.04 and there must
  // be 6 to 59 hot pixels.
  const cv::Mat hot = dark > 0.04 * 4.9;
  EXPECT_NEAR(cv::mean(dark, ~hot)[0], 0.04, 0.002);
  EXPECT_GT(cv::countNonZero(hot), 5);
  EXPECT_LT(cv::countNonZero(hot), 60);
  EXPECT_EQ(cv::norm(dark, DarkSignal(camera, 101, 81), cv::NORM_INF), 0.0);
  // Seed 10 instead of 9 must give a different dark frame.
  EXPECT_GT(cv::norm(dark, DarkSignal({0.04, 0.3, 10}, 101, 81), cv::NORM_INF), 0.0);
  // In a 101 x 81 frame the centre is (50, 40) with a factor of 1, and both corners fall to 1 -
  // 0.3 = 0.7.
  EXPECT_FLOAT_EQ(flat.at<float>(40, 50), 1.0f);
  EXPECT_FLOAT_EQ(flat.at<float>(0, 0), 0.7f);
  EXPECT_FLOAT_EQ(flat.at<float>(80, 100), 0.7f);
  cv::Mat frame(81, 101, CV_32FC3, cv::Scalar::all(0.5));
  ApplyCamera(frame, dark, flat);
  // At a corner, channel 2 of 0.5 becomes 0.5 x 0.7 plus that pixel's dark value.
  EXPECT_FLOAT_EQ(frame.at<cv::Vec3f>(0, 0)[2], 0.5f * 0.7f + dark.at<float>(0, 0));
  // A default CameraModel must add no dark signal anywhere.
  EXPECT_EQ(cv::countNonZero(DarkSignal({}, 5, 5)), 0);
}

}  // namespace lumivane::simulate
