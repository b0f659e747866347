// Stacks against the truth of simulated recordings: local geometry beats one shift per
// frame on a distorted recording, noise falls with the square root of the frame count, and
// the job count does not change the result.
#include <opencv2/imgproc.hpp>
#include <random>

#include "codecs/bmp_writer.hpp"
#include "session/rounding.hpp"
#include "seeing.hpp"
#include "stack_fixture.hpp"

namespace lumivane::stack {
namespace {

cv::Mat Plane(const FloatPlane& p, int w, int h) {
  cv::Mat m(h, w, CV_32F);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) m.at<float>(y, x) = p(x, y);
  return m;
}

double Rms(const cv::Mat& a, const cv::Mat& b, int border) {
  const cv::Rect inner(border, border, a.cols - 2 * border, a.rows - 2 * border);
  cv::Mat fa, fb;
  a(inner).convertTo(fa, CV_32F);
  b(inner).convertTo(fb, CV_32F);
  cv::Mat d = fa - fb;
  return std::sqrt(cv::mean(d.mul(d))[0]);
}

TEST_F(StackRun, IdenticalPicturesGiveTheSameDisplayBytes) {
  const cv::Mat frame = Moon()(cv::Rect(100, 100, 300, 240)).clone();
  Bitmap24 b(300, 240);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 300; ++x) b.Pixel(x, y)[0] = b.Pixel(x, y)[1] = b.Pixel(x, y)[2] = frame.at<std::uint8_t>(y, x);
  std::vector<std::string> files;
  for (int i = 0; i < 3; ++i) {
    files.push_back((dir / ("same" + std::to_string(i) + ".bmp")).string());
    codecs::WriteBMP(files.back(), b);
  }
  ASSERT_TRUE(input::OpenFiles(s, {files, 0}));
  AlignAndStack();
  EXPECT_EQ(s.Stack.StackImage.Display, b);
  EXPECT_EQ(s.Stack.StackImage.StackHigh, 255.0f);
  EXPECT_EQ(s.Data.Stack16.Pixel(10, 10)[1], frame.at<std::uint8_t>(10, 10) * 255);
}

TEST_F(StackRun, LocalGeometryBeatsOneShiftPerFrameOnADistortedRecording) {
  simulate::SimParams p;
  p.Frames = 12;
  p.Seed = 11;
  p.BlurSigmaMinPx = p.BlurSigmaMaxPx = 0;
  p.PhotonsAtFullScale = 0;
  p.ReadNoise = 0;
  p.FieldRmsMinPx = 1.5;
  p.FieldRmsMaxPx = 2.5;
  const cv::Mat scene = Moon()(cv::Rect(60, 60, 384, 384)).clone();
  const cv::Mat reference = simulate::GreyReference(scene);
  const cv::Mat fine = simulate::MakeFine(reference, p.Oversample);
  const auto truth = simulate::MakeTruth(p, 384, 384);
  std::vector<cv::Mat> frames;
  for (int f = 0; f < p.Frames; ++f) {
    cv::Mat q = simulate::Quantize(simulate::RenderOptics(reference, fine, p.Oversample, truth[static_cast<size_t>(f)]), 8), b;
    q.convertTo(b, CV_8U);
    frames.push_back(b);
  }
  OpenFrames(frames);
  // Both stacks keep frame 0's geometry (the reference), so frame 0 is the truth they meet.
  s.Controls.SetChecked("CorrectGeometryCheckbox", false);
  AlignAndStack();
  const cv::Mat local = Plane(s.Data.StackPlanes[1], 384, 384);
  s.Controls.SetInt("NoAlignpoints", 1, Origin::User);  // one point: one shift per frame
  align::Start_Alignment(s);
  s.Controls.SetIndex("LimitMethod", 2);
  align::PreselectLimit(s, false);
  align::Setlimit(s);
  Set_Stackslider(s);
  Start_Stacking(s);
  const cv::Mat global = Plane(s.Data.StackPlanes[1], 384, 384);
  cv::Mat ref0;
  frames[0].convertTo(ref0, CV_32F);
  EXPECT_LT(Rms(local, ref0, 60) * 1.2, Rms(global, ref0, 60));
}

TEST_F(StackRun, NoiseFallsWithTheSquareRootOfTheFrameCount) {
  const cv::Mat clean = Moon()(cv::Rect(150, 150, 120, 100)).clone();
  std::mt19937 rng(4);
  std::normal_distribution<double> noise(0, 8);
  auto noisyFrames = [&](int n) {
    std::vector<std::string> files;
    for (int i = 0; i < n; ++i) {
      Bitmap24 b(120, 100);
      for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 120; ++x) {
          const auto v = ClampByte(clean.at<std::uint8_t>(y, x) + noise(rng));
          b.Pixel(x, y)[0] = b.Pixel(x, y)[1] = b.Pixel(x, y)[2] = v;
        }
      files.push_back((dir / ("n" + std::to_string(n) + "_" + std::to_string(i) + ".bmp")).string());
      codecs::WriteBMP(files.back(), b);
    }
    return files;
  };
  cv::Mat ref;
  clean.convertTo(ref, CV_32F);
  double rms[2];
  int i = 0;
  for (int n : {4, 16}) {
    ASSERT_TRUE(input::OpenFiles(s, {noisyFrames(n), 0}));
    align::do_noalign(s);
    Start_Stacking(s);
    rms[i++] = Rms(Plane(s.Data.StackPlanes[1], 120, 100), ref, 2);
  }
  EXPECT_NEAR(rms[0] / rms[1], 2.0, 0.4);
}

TEST_F(StackRun, OneOrTwoJobsGiveTheSameStackAndSubPixelSamplingStaysClose) {
  std::vector<cv::Mat> frames;
  for (int f = 0; f < 6; ++f) frames.push_back(Moon()(cv::Rect(120 + f % 3, 110 - f % 2, 240, 220)).clone());
  OpenFrames(frames);
  s.Controls.SetInt("Cores", 1);
  AlignAndStack();
  const cv::Mat one = Plane(s.Data.StackPlanes[1], 240, 220);
  s.Controls.SetInt("Cores", 2);
  Start_Stacking(s);
  const cv::Mat two = Plane(s.Data.StackPlanes[1], 240, 220);
  EXPECT_EQ(cv::norm(one, two, cv::NORM_INF), 0.0);
  // A flat of factor 1 takes the general path of the stack loop: the same sums.
  UseFlatOfOne(240, 220);
  Start_Stacking(s);
  EXPECT_EQ(cv::norm(one, Plane(s.Data.StackPlanes[1], 240, 220), cv::NORM_INF), 0.0);
  s.Controls.SetChecked("UseFlatfield", false);
  s.Controls.SetChecked("SubpixelStack", true);
  Start_Stacking(s);
  const cv::Mat sub = Plane(s.Data.StackPlanes[1], 240, 220);
  EXPECT_LT(Rms(sub, one, 20), 1.0);  // the measured shifts are whole pixels to within a few hundredths
}

// A scene moved by fractions of a pixel, one 8-bit frame per shift (the first unmoved).
std::vector<cv::Mat> MovedByFractions(const cv::Mat& scene) {
  const double shifts[][2] = {{0, 0}, {0.5, 0.25}, {-0.5, 0.5}, {0.25, -0.5}, {0.5, 0.5}, {-0.25, -0.25}};
  std::vector<cv::Mat> frames;
  for (const auto& d : shifts) {
    const cv::Mat m = (cv::Mat_<double>(2, 3) << 1, 0, d[0], 0, 1, d[1]);
    cv::Mat moved;
    cv::warpAffine(scene, moved, m, scene.size(), cv::INTER_LANCZOS4, cv::BORDER_REFLECT101);
    moved.convertTo(moved, CV_8U);
    frames.push_back(moved);
  }
  return frames;
}

// Frames moved by fractions of a pixel: sub-pixel stacking brings them back, and bicubic
// samples (SubpixelInterpolation) keep more of the detail than bilinear ones.
TEST_F(StackRun, BicubicSubPixelSamplesComeCloserThanBilinear) {
  cv::Mat moon;
  Moon()(cv::Rect(100, 90, 260, 240)).convertTo(moon, CV_32F);
  const std::vector<cv::Mat> frames = MovedByFractions(moon);
  OpenFrames(frames);
  AlignAndStack();
  s.Controls.SetChecked("SubpixelStack", true);
  double rms[2];
  for (int method : {0, 1}) {
    s.Controls.SetIndex("SubpixelInterpolation", method);
    Start_Stacking(s);
    rms[method] = Rms(Plane(s.Data.StackPlanes[1], 260, 240), frames[0], 24);
  }
  std::printf("sub-pixel stack against the unmoved frame: bilinear %.3f, bicubic %.3f RMS\n", rms[0], rms[1]);
  EXPECT_LT(rms[1], rms[0] * 0.9);
}

// Beside a black edge the cubic's negative lobe overshoots below 0. The samples are kept at
// 0 or above, so the stack of an 8-bit SER keeps its range 0..256 (a negative sum once moved
// it to -128..128 and washed the picture out). Runs of eight samples taken at once give the
// same sums as the general loop (which a flat of factor 1 takes).
TEST_F(StackRun, BicubicSamplesBesideABlackEdgeKeepTheRangeAndRunsMatchSingleSamples) {
  cv::Mat moon;
  Moon()(cv::Rect(100, 90, 260, 240)).convertTo(moon, CV_32F);
  moon(cv::Rect(0, 0, 90, 240)).setTo(0);
  const std::vector<cv::Mat> frames = MovedByFractions(moon);
  OpenFrames(frames);
  AlignAndStack();
  s.Controls.SetChecked("SubpixelStack", true);
  s.Controls.SetIndex("SubpixelInterpolation", 1);
  Start_Stacking(s);
  EXPECT_EQ(s.Stack.StackImage.StackLow, 0.0f);
  EXPECT_EQ(s.Stack.StackImage.StackHigh, 256.0f);
  const cv::Mat plain = Plane(s.Data.StackPlanes[1], 260, 240);
  double lowest = 0;
  cv::minMaxLoc(plain, &lowest);
  EXPECT_GE(lowest, 0.0);
  UseFlatOfOne(260, 240);
  Start_Stacking(s);
  EXPECT_EQ(cv::norm(plain, Plane(s.Data.StackPlanes[1], 260, 240), cv::NORM_INF), 0.0);
}

}  // namespace
}  // namespace lumivane::stack
