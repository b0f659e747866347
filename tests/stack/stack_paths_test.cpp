// The other ways of stacking, each against a known answer: the region of interest, the
// stack sizes, resampling, drizzling and de-rotation.
#include <opencv2/imgproc.hpp>

#include "seeing.hpp"
#include "input/frame_reader.hpp"
#include "stack/frame_transforms.hpp"
#include "stack/stack_worker.hpp"
#include "stack_fixture.hpp"

namespace lumivane::stack {
namespace {

// The frames of a still scene moved by (sub-pixel) global shifts and turned by angles.
std::vector<cv::Mat> Moved(const cv::Mat& scene8, const std::vector<cv::Point2d>& shifts,
                           const std::vector<double>& degrees = {}) {
  const cv::Mat ref = simulate::GreyReference(scene8);
  const cv::Mat fine = simulate::MakeFine(ref, 4);
  std::vector<cv::Mat> frames;
  for (size_t i = 0; i < shifts.size(); ++i) {
    simulate::FrameTruth t;
    t.ShiftX = shifts[i].x;
    t.ShiftY = shifts[i].y;
    t.RotationDeg = i < degrees.size() ? degrees[i] : 0.0;
    cv::Mat f = simulate::RenderOptics(ref, fine, 4, t), q, b;
    q = simulate::Quantize(f, 8);
    q.convertTo(b, CV_8U);
    frames.push_back(b);
  }
  return frames;
}

// Root mean square difference of two float images over their interior, after the best
// global shift of b onto a (phase correlation).
double AlignedRms(const cv::Mat& a, const cv::Mat& b, int border) {
  cv::Mat fa, fb;
  a.convertTo(fa, CV_32F);
  b.convertTo(fb, CV_32F);
  const cv::Point2d d = cv::phaseCorrelate(fa, fb);
  cv::Mat moved;
  const cv::Mat m = (cv::Mat_<double>(2, 3) << 1, 0, -d.x, 0, 1, -d.y);
  cv::warpAffine(fb, moved, m, fb.size(), cv::INTER_CUBIC, cv::BORDER_REFLECT101);
  const cv::Rect inner(border, border, a.cols - 2 * border, a.rows - 2 * border);
  cv::Mat diff = fa(inner) - moved(inner);
  return std::sqrt(cv::mean(diff.mul(diff))[0]);
}

cv::Mat GreenPlane(const Session& s) {
  const FloatPlane& g = s.Data.StackPlanes[1];
  cv::Mat m(s.Data.StackSizeH, s.Data.StackSizeW, CV_32F);
  for (int y = 0; y < m.rows; ++y)
    for (int x = 0; x < m.cols; ++x) m.at<float>(y, x) = g(x, y);
  return m;
}

TEST(StackSize, ScaledAndClamped) {
  EXPECT_EQ(StackDimension(640, 2.0), 1280);
  EXPECT_EQ(StackDimension(640, 1.6), 1024);
  EXPECT_EQ(StackDimension(480, 1.6), 768);
  EXPECT_EQ(StackDimension(4000, 2.0), 6216);
  EXPECT_EQ(StackDimension(0, 1.0), 1);
}

TEST_F(StackRun, ARegionOfInterestStackIsTheSameCropOfTheDefaultStack) {
  const cv::Mat scene = Moon()(cv::Rect(90, 90, 320, 320)).clone();
  OpenFrames(Moved(scene, {{0, 0}, {3, -2}, {-4, 1}, {2, 4}}));
  AlignAndStack();
  const cv::Mat whole = GreenPlane(s);
  s.Controls.SetChecked("SetRegionofInterestbutton1", true, Origin::User);  // the middle half
  s.Controls.SetIndex("StackSizeOption", 3);
  Start_Stacking(s);
  const RegionOfInterest roi = s.Alignment.RegionOfInterest;
  ASSERT_EQ(s.Data.StackSizeW, roi.Right - roi.Left);
  const cv::Mat part = GreenPlane(s);
  for (int y = 0; y < part.rows; ++y)
    for (int x = 0; x < part.cols; ++x)
      ASSERT_NEAR(part.at<float>(y, x), whole.at<float>(y + roi.Top, x + roi.Left), 1e-3) << x << "," << y;
}

TEST_F(StackRun, TheMaximumSizeHoldsEveryShiftedFrame) {
  const cv::Mat scene = Moon()(cv::Rect(90, 90, 240, 240)).clone();
  OpenFrames(Moved(scene, {{0, 0}, {5, -3}, {-2, 4}}));
  AlignAndStack();
  s.Controls.SetIndex("StackSizeOption", 1);
  Start_Stacking(s);
  // Point 1 moved by -5..2 in x and -4..3 in y: the area grows by 7 and 7.
  EXPECT_EQ(s.Data.StackSizeW, 240 + 7);
  EXPECT_EQ(s.Data.StackSizeH, 240 + 7);
}

TEST_F(StackRun, ResamplingIdenticalFramesGivesTheResampledFrame) {
  const cv::Mat frame = Moon()(cv::Rect(100, 120, 240, 200)).clone();
  OpenFrames({frame, frame, frame});
  s.Controls.SetChecked("Resampled", true);
  s.Controls.SetDouble("Resamplespin", 1.6);
  AlignAndStack();
  ASSERT_EQ(s.Data.StackSizeW, 384);
  ASSERT_EQ(s.Data.StackSizeH, 320);
  Resampler r;
  r.Prepare(240, 200, 384, 320, s.Controls.Index("ResampleMethod"));
  // Resampling works on the 8-bit picture of the frame, as the preview shows it.
  input::ReadFrame(s, 0);
  Bitmap24 dst;
  r.Run(s.UntouchedLoaded, dst);
  const cv::Mat g = GreenPlane(s);
  for (int y = 0; y < 318; ++y)
    for (int x = 0; x < 382; ++x) ASSERT_NEAR(g.at<float>(y, x), dst.Pixel(x, y)[1], 1e-3) << x << "," << y;
}

TEST_F(StackRun, DrizzleDropletsMoveAgainstTheSubPixelShift) {
  // Half-pixel shifts: the frames sample the scene between each other's pixels.
  const cv::Mat scene = Moon()(cv::Rect(120, 120, 200, 200)).clone();
  const std::vector<cv::Point2d> shifts = {{0, 0}, {0.5, 0}, {0, 0.5}, {0.5, 0.5}, {1.5, -0.5}, {-0.5, 1.5}};
  OpenFrames(Moved(scene, shifts));
  s.Controls.SetChecked("Drizzling", true);
  s.Controls.SetInt("IDWPts", 1);
  AlignAndStack();
  ASSERT_EQ(s.Data.StackSizeW, 400);
  // The scene at the drizzled scale.
  cv::Mat truth;
  cv::resize(simulate::GreyReference(scene) * 255.0, truth, cv::Size(400, 400), 0, 0, cv::INTER_CUBIC);
  const double against = AlignedRms(truth, GreenPlane(s), 40);
  s.DrizzleAgainstShift = false;
  Start_Stacking(s);
  const double along = AlignedRms(truth, GreenPlane(s), 40);
  // Without drizzling: the plain stack enlarged.
  s.Controls.SetChecked("Drizzling", false);
  Start_Stacking(s);
  cv::Mat plain;
  cv::resize(GreenPlane(s), plain, cv::Size(400, 400), 0, 0, cv::INTER_CUBIC);
  const double none = AlignedRms(truth, plain, 40);
  // Measured: 1.13 against the shift, 1.89 along it, 0.91 without drizzling (the droplets
  // spread every sample over 3 x 3 cells of the 2x grid, which costs sharpness on a
  // recording this short).
  EXPECT_LT(against, along);
  EXPECT_LT(against, none * 1.5);
}

TEST(Drizzle, DropletsOfAWholePixelShiftSitTwoToFourCellsIn) {
  Droplet k[9];
  DropletKernel(0.0, 0.0, 0.5, true, k);
  float sum = 0;
  for (const Droplet& d : k) {
    EXPECT_GE(d.X, 2);
    EXPECT_LE(d.X, 4);
    EXPECT_GE(d.Y, 2);
    EXPECT_LE(d.Y, 4);
    sum += d.Weight;
  }
  EXPECT_NEAR(sum, 4.0f, 1e-5);
  // A quarter pixel moves them half a cell, against the shift.
  DropletKernel(0.5, 0.0, 0.5, true, k);
  EXPECT_EQ(k[4].X, 2);
  DropletKernel(0.5, 0.0, 0.5, false, k);
  EXPECT_EQ(k[4].X, 4);
}

TEST(Derotation, ZeroLeavesThePictureAndTheEdgesFollowTheRules) {
  Bitmap24 b(20, 10), scratch;
  for (size_t i = 0; i < b.Bytes(); ++i) b.Data()[i] = static_cast<std::uint8_t>(i * 7);
  const Bitmap24 before = b;
  FastImageRotate(b, 10, 5, 0.0, scratch);
  EXPECT_EQ(b, before);
  // Half a turn about the centre of the first row: pixels whose source lies above row 0 are black.
  FastImageRotate(b, 10, 0, 180.0, scratch);
  EXPECT_EQ(b.Pixel(10, 5)[0], 0);
}

TEST_F(StackRun, DerotationTurnsFramesBackOntoTheReference) {
  const cv::Mat scene = Moon()(cv::Rect(100, 100, 300, 300)).clone();
  const std::vector<double> degrees = {0, 4.0, -5.0, 6.0, -3.0};
  OpenFrames(Moved(scene, std::vector<cv::Point2d>(degrees.size(), {0, 0}), degrees));
  s.Controls.SetChecked("DerotateAlign", true);
  AlignAndStack();
  // Alignment measured each turn.
  EXPECT_NEAR(s.Frames.Entries[3].RotationAngle, -6.0, 1.0);
  const cv::Mat frame0 = Moved(scene, {{0, 0}})[0];
  const cv::Rect inner(50, 50, 200, 200);
  s.Controls.SetChecked("derotate1", true);
  Start_Stacking(s);
  const double derotated = AlignedRms(frame0(inner), GreenPlane(s)(inner), 5);
  s.Controls.SetChecked("derotate1", false);
  Start_Stacking(s);
  const double plain = AlignedRms(frame0(inner), GreenPlane(s)(inner), 5);
  // Measured: 1.2 grey levels turned back, 2.3 left turned (5.5 when turned the other way).
  EXPECT_LT(derotated, plain);
}

}  // namespace
}  // namespace lumivane::stack

namespace lumivane::stack {
namespace {

TEST(StackRange, TheRulesPerSource) {
  struct Case {
    const char* what;
    RangeSource src;
    double lo, hi, expectLo, expectHi;
  };
  auto source = [](SourceKind k) {
    RangeSource r;
    r.Source = k;
    return r;
  };
  RangeSource stretched = source(SourceKind::Bmp);
  stretched.Stretch = true;
  RangeSource fits16 = source(SourceKind::Fits), fitsRaw = source(SourceKind::Fits), fits8 = source(SourceKind::Fits);
  fits16.FitsBitpix = 16;
  fitsRaw.FitsBitpix = 16;
  fitsRaw.FitsRawStretch = true;
  fits8.FitsBitpix = 8;
  RangeSource ser8 = source(SourceKind::Ser), ser16 = source(SourceKind::Ser), serKeep = source(SourceKind::Ser);
  ser16.SourceBits = 12;
  serKeep.SourceBits = 12;
  serKeep.KeepSerBits = true;
  RangeSource video16 = source(SourceKind::Video), video16Debayered = source(SourceKind::Video);
  video16.HiVideo = video16Debayered.HiVideo = true;
  video16Debayered.Debayer = true;
  const Case cases[] = {
      {"8-bit source", source(SourceKind::Bmp), 3, 200, 0, 255},
      {"8-bit source stretched", stretched, 20, 200, 20, 200},
      {"FITS 16-bit", fits16, 0, 1234, 0, 65535},
      {"FITS 16-bit negative", fits16, -5, 1234, -32768, 32767},
      {"FITS raw stretch", fitsRaw, 0, 3000, 0, 4096},
      {"FITS 8-bit", fits8, 0, 100, 0, 255},
      {"TIFF up to 3000", source(SourceKind::Tiff), 0, 3000, 0, 4096},
      {"SER 8-bit", ser8, 0, 200, 0, 256},
      {"SER 12-bit", ser16, 0, 3000, 0, 4096},
      {"SER 12-bit kept", serKeep, 0, 3000, 0, 4096},
      {"16-bit video", video16, 0, 40000, 0, 65536},
      {"16-bit video debayered (8-bit picture)", video16Debayered, 0, 200, 0, 255},
  };
  for (const Case& c : cases) {
    const auto [lo, hi] = StackingRange(c.src, c.lo, c.hi);
    EXPECT_EQ(lo, c.expectLo) << c.what;
    EXPECT_EQ(hi, c.expectHi) << c.what;
  }
}

}  // namespace
}  // namespace lumivane::stack
