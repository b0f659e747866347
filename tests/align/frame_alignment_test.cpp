// Frame alignment against known truth: recordings made by shifting and distorting a real
// lunar image by known amounts must give those amounts back.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <random>

#include "align/alignment_job.hpp"
#include "align/frame_alignment.hpp"
#include "align/frame_limit.hpp"
#include "align/point_placement.hpp"
#include "align_fixture.hpp"
#include "input/open_recording.hpp"
#include "support/ser_frames.hpp"

namespace lumivane::align {
namespace {

cv::Mat Moon() {
  static const cv::Mat moon = cv::imread(std::string(LUMIVANE_SOURCE_DIR) + "/data/skimage_moon.png", cv::IMREAD_GRAYSCALE);
  return moon;
}

// Writes 8-bit grey frames as a SER and opens it.
class AlignRun : public AlignFixture {
 protected:
  void SetUp() override {
    AlignFixture::SetUp();
    ASSERT_FALSE(Moon().empty());
  }
  void OpenFrames(const std::vector<cv::Mat>& frames) {
    const std::string path = (dir / "rec.ser").string();
    test::WriteSerFrames(path, frames);
    ASSERT_TRUE(input::OpenFiles(s, {{path}, 0}));
  }
  // Places points on frame 0 with every point used, then aligns.
  void PlaceAndAlign(int cores = 2) {
    s.Controls.SetSliderPosition("PreviewSlider", 0);
    EstimateAlignpoints(s);
    ASSERT_GT(s.AlignPoints.PlacedCount, 10);
    s.Controls.SetInt("NoAlignpoints", s.AlignPoints.PlacedCount, Origin::User);
    s.Controls.SetInt("Cores", cores);
    Start_Alignment(s);
    ASSERT_EQ(s.AlignState, AlignStage::Aligned);
  }
};

// A crop of the moon at an integer offset: a feature at p appears at p - (dx, dy).
cv::Mat Crop(int dx, int dy, int size = 320) { return Moon()(cv::Rect(96 + dx, 96 + dy, size, size)).clone(); }

TEST_F(AlignRun, IntegerTranslationsComeBackExactly) {
  const std::vector<cv::Point> shifts = {{0, 0}, {3, -2}, {-7, 5}, {12, 9}, {-1, -11}, {6, 0}};
  std::vector<cv::Mat> frames;
  for (const cv::Point& d : shifts) frames.push_back(Crop(d.x, d.y));
  OpenFrames(frames);
  // Tracking windows (63 pixels) that stay inside every frame: beyond a frame's border the
  // tracker sees mirrored content that the other frames do not share.
  s.Controls.SetInt("MatrixEdgesetting", 45);
  PlaceAndAlign();
  const int n = s.AlignPoints.AlignPointCount;
  for (int f = 0; f < static_cast<int>(shifts.size()); ++f)
    for (int k = 1; k <= n; ++k) {
      const PointShift& r = s.Alignment.FramePointResults(f, k);
      ASSERT_EQ(r.ShiftX, -shifts[static_cast<size_t>(f)].x) << "frame " << f << " point " << k;
      ASSERT_EQ(r.ShiftY, -shifts[static_cast<size_t>(f)].y) << "frame " << f << " point " << k;
      EXPECT_NEAR(r.RawShiftX, -shifts[static_cast<size_t>(f)].x, 0.02);
      EXPECT_NEAR(r.RawShiftY, -shifts[static_cast<size_t>(f)].y, 0.02);
      EXPECT_EQ(r.Replaced, 0);
    }
  // The reference frame matches itself.
  EXPECT_LT(s.Alignment.FramePointResults(0, 1).Difference, 1.0f);
  EXPECT_GT(s.Alignment.FramePointResults(3, 1).Difference, 0.0f);
  // Identical content everywhere: no distortion, and the geometry is flat.
  EXPECT_NEAR(s.Alignment.AverageGeometry[n].X, 0.0, 0.02);
  EXPECT_EQ(s.Alignment.ScanArea.MinShiftX, -12);
  EXPECT_EQ(s.Alignment.ScanArea.MaxShiftY, 11);
}

// Per pixel p of frame 0, how far the scene point it shows has moved in frame f: frame 0
// shows s = p + D0(p), frame f shows s at q with q + Df(q) = s; the map holds q - p.
cv::Mat TrueMotion(const simulate::FrameTruth& t0, const simulate::FrameTruth& tf, int w, int h) {
  cv::Mat m(h, w, CV_32FC2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const cv::Point2d p(x, y), scene = p + simulate::TrueDisplacement(t0, x, y, w, h);
      cv::Point2d q = p;
      for (int it = 0; it < 6; ++it) q = scene - simulate::TrueDisplacement(tf, q.x, q.y, w, h);
      m.at<cv::Vec2f>(y, x) = cv::Vec2f(static_cast<float>(q.x - x), static_cast<float>(q.y - y));
    }
  return m;
}

// The motion of the image around a point, as a window tracker sees it: the true motion
// over the (2 half + 1)^2 window, weighted by the reference's gradient structure
// (the least-squares shift of the window's texture).
cv::Point2d WindowMotion(const cv::Mat& motion, const cv::Mat& gx, const cv::Mat& gy, cv::Point p, int half) {
  double a = 0, b = 0, c = 0, bx = 0, by = 0;
  for (int y = std::max(p.y - half, 1); y <= std::min(p.y + half, motion.rows - 2); ++y)
    for (int x = std::max(p.x - half, 1); x <= std::min(p.x + half, motion.cols - 2); ++x) {
      const double ix = gx.at<float>(y, x), iy = gy.at<float>(y, x);
      const cv::Vec2f t = motion.at<cv::Vec2f>(y, x);
      a += ix * ix, b += ix * iy, c += iy * iy;
      bx += ix * ix * t[0] + ix * iy * t[1];
      by += ix * iy * t[0] + iy * iy * t[1];
    }
  const double det = a * c - b * b;
  return {(c * bx - b * by) / det, (a * by - b * bx) / det};
}

TEST_F(AlignRun, LocalDistortionIsMeasuredToAFractionOfAPixel) {
  simulate::SimParams p;
  p.Frames = 12;
  p.Seed = 7;
  p.BlurSigmaMinPx = 0.5;
  p.BlurSigmaMaxPx = 2.0;
  p.PhotonsAtFullScale = 0;
  p.ReadNoise = 2.0 / 255.0;  // sigma 2 grey levels
  p.ShiftStepPx = 1.0;
  // A smooth field: much longer than the 63-pixel tracking window, so that the window
  // moves as a whole.
  p.WavelengthMinPx = 400;
  p.WavelengthMaxPx = 800;
  p.FieldRmsMinPx = 0.5;
  p.FieldRmsMaxPx = 1.0;
  const cv::Mat reference = simulate::GreyReference(Moon()(cv::Rect(80, 80, 352, 352)));
  const cv::Mat fine = simulate::MakeFine(reference, p.Oversample);
  const auto truth = simulate::MakeTruth(p, reference.cols, reference.rows);
  std::vector<cv::Mat> frames;
  for (int f = 0; f < p.Frames; ++f) {
    cv::Mat frame = simulate::RenderFrame(reference, fine, p.Oversample, truth[static_cast<size_t>(f)], p,
                                          simulate::FrameNoiseSeed(p.Seed, f));
    cv::Mat q = simulate::Quantize(frame, 8), b;
    q.convertTo(b, CV_8U);
    frames.push_back(b);
  }
  OpenFrames(frames);
  // Windows that stay inside every frame: the content beyond the border is unknown.
  s.Controls.SetInt("MatrixEdgesetting", 50);
  PlaceAndAlign();
  const int w = reference.cols, h = reference.rows, half = s.Controls.Int("BlockScan1") + 1;
  cv::Mat gx, gy;
  cv::Scharr(frames[0], gx, CV_32F, 1, 0);
  cv::Scharr(frames[0], gy, CV_32F, 0, 1);
  std::vector<double> errors;
  int replaced = 0;
  for (int f = 1; f < p.Frames; ++f) {
    const cv::Mat motion = TrueMotion(truth[0], truth[static_cast<size_t>(f)], w, h);
    for (int k = 1; k <= s.AlignPoints.AlignPointCount; ++k) {
      const PointShift& r = s.Alignment.FramePointResults(f, k);
      if (r.Replaced) {
        ++replaced;
        continue;
      }
      const cv::Point p0(static_cast<int>(s.AlignPoints[k].X), static_cast<int>(s.AlignPoints[k].Y) - 1);
      const cv::Point2d t = WindowMotion(motion, gx, gy, p0, half);
      errors.push_back(std::hypot(r.RawShiftX - t.x, r.RawShiftY - t.y));
    }
  }
  ASSERT_GT(errors.size(), 100u);
  std::sort(errors.begin(), errors.end());
  // Measured: median 0.073, 95th percentile 0.27. The floor is the tracker's own: bilinear
  // sampling pulls sub-pixel positions towards whole pixels by up to about 0.05 px even on
  // noise-free frames, and sigma-2 noise on blurred 8-bit frames adds the tail.
  EXPECT_LE(errors[errors.size() / 2], 0.08);
  EXPECT_LE(errors[errors.size() * 95 / 100], 0.30);
  EXPECT_LT(replaced, static_cast<int>(errors.size()) / 20);
}

TEST_F(AlignRun, QualityOrderFollowsTheBlur) {
  const std::vector<double> sigma = {1.6, 0.4, 2.2, 1.0, 0.7, 1.3, 1.9};
  std::vector<cv::Mat> frames;
  for (double sg : sigma) {
    cv::Mat b;
    cv::GaussianBlur(Crop(0, 0), b, cv::Size(0, 0), sg);
    frames.push_back(b);
  }
  OpenFrames(frames);
  PlaceAndAlign();
  std::vector<int> byBlur(sigma.size());
  std::iota(byBlur.begin(), byBlur.end(), 0);
  std::sort(byBlur.begin(), byBlur.end(), [&](int a, int b) { return sigma[static_cast<size_t>(a)] < sigma[static_cast<size_t>(b)]; });
  for (size_t r = 0; r < sigma.size(); ++r) EXPECT_EQ(s.Frames.QualityOrder[r].Frame, byBlur[r]) << "rank " << r;
  EXPECT_TRUE(s.Alignment.QualitySortedView);
  // Every point ranks the sharpest frame first.
  EXPECT_EQ(s.Alignment.FramePointResults(1, 1).QualityRank, 0);
}

TEST_F(AlignRun, OneOrTwoCoresGiveTheSameShiftsAndDisabledFramesStayOut) {
  std::vector<cv::Mat> frames;
  for (int f = 0; f < 8; ++f) frames.push_back(Crop(f % 3 - 1, 2 - f % 4));
  OpenFrames(frames);
  s.Frames.Entries[5].Excluded = 1;  // unticked before the run
  PlaceAndAlign(1);
  const FramePointResults one = s.Alignment.FramePointResults;
  EXPECT_EQ(s.Frames.Entries[5].Excluded, 1);
  EXPECT_EQ(s.Alignment.FramePointResults(5, 1).Quality, 0.0f);
  EXPECT_EQ(s.Frames.QualityOrder[7].Frame, 5);  // after every aligned frame
  s.Frames.Entries[5].Excluded = 1;
  s.Controls.SetInt("Cores", 2);
  Start_Alignment(s);
  for (int f = 0; f < 8; ++f)
    for (int k = 1; k <= s.AlignPoints.AlignPointCount; ++k) {
      ASSERT_EQ(s.Alignment.FramePointResults(f, k).ShiftX, one(f, k).ShiftX);
      ASSERT_EQ(s.Alignment.FramePointResults(f, k).ShiftY, one(f, k).ShiftY);
    }
}

TEST_F(AlignRun, NegativePrefilterTracksLikeThePlainFrames) {
  std::vector<cv::Mat> frames;
  for (int f = 0; f < 4; ++f) frames.push_back(Crop(0, 0));
  OpenFrames(frames);
  s.Controls.SetChecked("negative", true, Origin::User);
  PlaceAndAlign();
  for (int f = 0; f < 4; ++f)
    for (int k = 1; k <= s.AlignPoints.AlignPointCount; ++k) {
      ASSERT_NEAR(s.Alignment.FramePointResults(f, k).RawShiftX, 0.0, 0.01);
      ASSERT_NEAR(s.Alignment.FramePointResults(f, k).RawShiftY, 0.0, 0.01);
    }
}

// A grey SER is aligned on its grey levels alone. A flat of factor 1 (which changes no
// pixel) makes the alignment read the whole B G R picture instead: every result is the same,
// with and without smoothing.
TEST_F(AlignRun, GreyLevelsAloneGiveTheSameResultsAsThePicture) {
  std::mt19937 rng(3);
  std::normal_distribution<float> noise(0.0f, 4.0f);
  std::vector<cv::Mat> frames;
  for (int f = 0; f < 6; ++f) {
    cv::Mat frame;
    Crop(f % 3 - 1, 2 - f % 4).convertTo(frame, CV_32F);
    for (auto it = frame.begin<float>(); it != frame.end<float>(); ++it) *it += noise(rng);
    frame.convertTo(frame, CV_8U);
    frames.push_back(frame);
  }
  OpenFrames(frames);
  for (bool smooth : {false, true}) {
    s.Controls.SetChecked("UseSmoothing", smooth);
    s.Controls.SetChecked("UseFlatfield", false);
    PlaceAndAlign();
    const FramePointResults grey = s.Alignment.FramePointResults;
    std::vector<float> means;
    for (int f = 0; f < 6; ++f) means.push_back(s.Frames.Entries[static_cast<size_t>(f)].MeanBrightness);
    for (auto& p : s.FlatPlanes) {
      p.Allocate(320, 320);
      p.Fill(1.0f);
    }
    s.Controls.SetChecked("UseFlatfield", true);
    Start_Alignment(s);
    for (int f = 0; f < 6; ++f) {
      EXPECT_EQ(s.Frames.Entries[static_cast<size_t>(f)].MeanBrightness, means[static_cast<size_t>(f)]);
      for (int k = 1; k <= s.AlignPoints.AlignPointCount; ++k) {
        const PointShift &a = grey(f, k), &b = s.Alignment.FramePointResults(f, k);
        ASSERT_EQ(a.RawShiftX, b.RawShiftX) << f << "," << k << (smooth ? " smoothed" : "");
        ASSERT_EQ(a.RawShiftY, b.RawShiftY) << f << "," << k;
        ASSERT_EQ(a.Quality, b.Quality) << f << "," << k;
        ASSERT_EQ(a.AreaBrightness, b.AreaBrightness) << f << "," << k;
        ASSERT_EQ(a.Difference, b.Difference) << f << "," << k;
      }
    }
    for (auto& p : s.FlatPlanes) p.Release();
  }
}

// Cancels the run at its first progress report.
class CancellingHost : public test::TestHost {
 public:
  explicit CancellingHost(Session& s) : s_(s) {}
  void SetProgress(int position, int maximum) override {
    if (position > 0 && position < maximum) s_.CancelRequested = true;
    TestHost::SetProgress(position, maximum);
  }

 private:
  Session& s_;
};

TEST_F(AlignRun, AfterACancelOnlyAlignedFramesAreTicked) {
  std::vector<cv::Mat> frames;
  for (int f = 0; f < 120; ++f) frames.push_back(Crop(f % 5 - 2, f % 3 - 1, 200));
  OpenFrames(frames);
  s.Controls.SetSliderPosition("PreviewSlider", 0);
  EstimateAlignpoints(s);
  CancellingHost cancel(s);
  s.SetHost(&cancel);
  s.Controls.SetInt("Cores", 1);
  Start_Alignment(s);
  s.SetHost(&host);
  int aligned = 0;
  for (int f = 0; f < 120; ++f) {
    const bool done = s.Alignment.AlignedFrames[static_cast<size_t>(f)];
    aligned += done;
    EXPECT_EQ(s.Frames.Entries[static_cast<size_t>(f)].Excluded, done ? 0 : 1) << f;
  }
  EXPECT_GT(aligned, 0);
  EXPECT_LT(aligned, 120);
  // Averages run over the aligned frames only: the brightest of them has offset 0.
  float smallest = 1e9f;
  for (int f = 0; f < 120; ++f)
    if (s.Alignment.AlignedFrames[static_cast<size_t>(f)]) smallest = std::min(smallest, s.Frames.Entries[static_cast<size_t>(f)].IntensityOffset);
  EXPECT_EQ(smallest, 0.0f);
}

TEST(OutlierRule, ReplacesBeyondMaxMoveAndPrefersTheSmallerShiftOnTies) {
  struct Case {
    const char* what;
    std::vector<cv::Point> shifts;
    std::vector<std::uint8_t> lost;
    cv::Point mode;
    std::vector<int> replaced;  // point numbers
  };
  const Case cases[] = {
      {"MaxMove + 1 is replaced", {{0, 0}, {0, 0}, {6, 0}}, {0, 0, 0}, {0, 0}, {3}},
      {"exactly MaxMove is kept", {{0, 0}, {0, 0}, {5, -5}}, {0, 0, 0}, {0, 0}, {}},
      {"ties go to the smaller shift", {{2, 1}, {-3, 1}, {2, 4}, {-3, 4}}, {0, 0, 0, 0}, {-3, 1}, {}},
      {"a lost point is replaced and does not vote", {{9, 9}, {1, 1}, {9, 9}}, {0, 0, 1}, {1, 1}, {1, 3}},
      {"shifts beyond 1000 do not vote", {{4000, 0}, {2, 2}}, {0, 0}, {2, 2}, {1}},
  };
  std::vector<int> hx, hy;
  for (const Case& c : cases) {
    std::vector<PointShift> row(c.shifts.size() + 1);
    for (size_t k = 0; k < c.shifts.size(); ++k) {
      row[k + 1].ShiftX = c.shifts[k].x;
      row[k + 1].ShiftY = c.shifts[k].y;
      row[k + 1].Quality = 5;
    }
    OutlierRule rule;
    rule.Disqualify = true;
    const cv::Point mode = ReplaceOutliers(row.data(), static_cast<int>(c.shifts.size()), c.lost, rule, hx, hy);
    EXPECT_EQ(mode, c.mode) << c.what;
    std::vector<int> replaced;
    for (size_t k = 1; k < row.size(); ++k)
      if (row[k].Replaced) {
        replaced.push_back(static_cast<int>(k));
        EXPECT_EQ(row[k].ShiftX, c.mode.x) << c.what;
        EXPECT_EQ(row[k].RawShiftY, static_cast<float>(c.mode.y)) << c.what;
        EXPECT_EQ(row[k].Quality, 0.0f) << c.what;
      }
    EXPECT_EQ(replaced, c.replaced) << c.what;
  }
  // With derotation nothing is an outlier; only lost points are replaced.
  std::vector<PointShift> row(3);
  row[1].ShiftX = 0;
  row[2].ShiftX = 30;
  ReplaceOutliers(row.data(), 2, {0, 0}, {5, true, false}, hx, hy);
  EXPECT_EQ(row[2].Replaced, 0);
}

}  // namespace
}  // namespace lumivane::align
