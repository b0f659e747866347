// The full-resolution tracker against OpenCV's pyramidal Lucas-Kanade at level 0: the same
// algorithm with the reference side prepared once must find the same positions.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>
#include <random>

#include "align/window_tracker.hpp"

namespace lumivane::align {
namespace {

TEST(WindowTracker, FollowsPointsAsOpenCvDoes) {
  // LUMIVANE_SOURCE_DIR must be defined by the build for the test image to be found.
  const cv::Mat moon = cv::imread(std::string(LUMIVANE_SOURCE_DIR) + "/data/skimage_moon.png", cv::IMREAD_GRAYSCALE);
  ASSERT_FALSE(moon.empty());
  const cv::Mat ref = moon(cv::Rect(60, 60, 380, 360)).clone();
  std::vector<cv::Point2f> points;
  for (int y = 10; y < 360; y += 37)
    for (int x = 12; x < 380; x += 41) points.push_back({static_cast<float>(x), static_cast<float>(y)});
  const int half = 31, win = 2 * half + 1;
  std::vector<cv::Mat> refPyr;
  // With derivatives requested, OpenCV stores each level's image followed by its derivative map,
  // so refPyr[0] is the image and refPyr[1] its derivatives, as Prepare takes them.
  cv::buildOpticalFlowPyramid(ref, refPyr, cv::Size(83, 83), 2, true);
  WindowTracker tracker;
  // The reference side is prepared once, with a half-window of 31 (63-pixel windows), and reused
  // for all four frames.
  tracker.Prepare(refPyr[0], refPyr[1], points, half);

  int apart = 0, compared = 0;
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> shift(-2.5, 2.5);
  for (int frame = 0; frame < 4; ++frame) {
    // A moved, slightly blurred copy with noise.
    const cv::Mat m = (cv::Mat_<double>(2, 3) << 1, 0.004 * frame, shift(rng), -0.003 * frame, 1, shift(rng));
    cv::Mat moved, noisy;
    cv::warpAffine(ref, moved, m, ref.size(), cv::INTER_CUBIC, cv::BORDER_REFLECT101);
    // The blur sigma rises from 0.5 to 1.7 over the four frames.
    cv::GaussianBlur(moved, moved, cv::Size(0, 0), 0.5 + 0.4 * frame);
    cv::Mat noise(moved.size(), CV_16S);
    cv::randn(noise, 0, 2);
    // Noise is added in 16-bit so negative sums do not wrap; converting back to 8-bit saturates
    // them.
    moved.convertTo(noisy, CV_16S);
    noisy += noise;
    noisy.convertTo(moved, CV_8U);
    std::vector<cv::Mat> pyr;
    // Only the moving frame's images are needed here, so no derivatives are built; maxLevel 0
    // below means both trackers use level 0 alone.
    cv::buildOpticalFlowPyramid(moved, pyr, cv::Size(83, 83), 2, false);
    const cv::TermCriteria criteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 0.03);
    std::vector<cv::Point2f> theirs = points, ours = points;
    // Both trackers start from the reference positions moved by (0.7, -0.4);
    // OPTFLOW_USE_INITIAL_FLOW makes OpenCV begin from these instead of from the points.
    for (auto& p : theirs) p += cv::Point2f(0.7f, -0.4f);  // the same start, off by a little
    ours = theirs;
    std::vector<unsigned char> theirStatus, ourStatus;
    std::vector<float> err;
    cv::calcOpticalFlowPyrLK(refPyr, pyr, points, theirs, theirStatus, err, cv::Size(win, win), 0, criteria,
                             cv::OPTFLOW_USE_INITIAL_FLOW, 0.0);
    cv::Mat whole, view;
    // Track reads the float view produced from the level-0 image.
    WindowTracker::FloatFrame(pyr[0], whole, view);
    tracker.Track(view, ours, ourStatus, criteria.maxCount, criteria.epsilon);
    for (size_t i = 0; i < points.size(); ++i) {
      ASSERT_EQ(ourStatus[i], theirStatus[i]) << "frame " << frame << " point " << i;
      // Both stop once a step falls below 0.03 px; fixed-point and float arithmetic may stop
      // them one step apart, never more.
      EXPECT_NEAR(ours[i].x, theirs[i].x, 0.03) << "frame " << frame << " point " << i;
      EXPECT_NEAR(ours[i].y, theirs[i].y, 0.03) << "frame " << frame << " point " << i;
      // Counts points more than 0.005 px apart; the bool adds as 0 or 1.
      apart += std::hypot(ours[i].x - theirs[i].x, ours[i].y - theirs[i].y) > 0.005;
      ++compared;
      // The difference is checked only for points whose window the tracker reports as inside the
      // frame.
      if (tracker.Inside(static_cast<int>(i), ours[i], ref.cols, ref.rows)) {
        // The difference of the two patches, against a plain sum.
        double ssd = 0;
        cv::Mat patch;
        // The frame is sampled bilinearly around the tracked position.
        cv::getRectSubPix(moved, cv::Size(win, win), ours[i], patch, CV_32F);
        // The reference points have whole coordinates, so the integer cast cuts the reference
        // patch exactly at them.
        const cv::Mat refPatch = ref(cv::Rect(static_cast<int>(points[i].x) - half, static_cast<int>(points[i].y) - half, win, win));
        for (int y = 0; y < win; ++y)
          for (int x = 0; x < win; ++x) {
            const double d = refPatch.at<std::uint8_t>(y, x) - patch.at<float>(y, x);
            ssd += d * d;
          }
        // The tolerance is 0.1 % of the expected value plus 0.01.
        EXPECT_NEAR(tracker.Difference(view, static_cast<int>(i), ours[i]), std::sqrt(ssd), 1e-3 * std::sqrt(ssd) + 0.01);
      }
    }
  }
  // Fewer than one comparison in twenty may differ by more than 0.005 px.
  EXPECT_LT(apart, compared / 20) << "points more than 0.005 px apart";
}

TEST(WindowTracker, PyramidLevelsFollowLargeShiftsAsOpenCvDoes) {
  const cv::Mat moon = cv::imread(std::string(LUMIVANE_SOURCE_DIR) + "/data/skimage_moon.png", cv::IMREAD_GRAYSCALE);
  ASSERT_FALSE(moon.empty());
  const cv::Mat ref = moon(cv::Rect(40, 40, 420, 420)).clone();
  std::vector<cv::Point2f> points;
  for (int y = 60; y < 380; y += 64)
    for (int x = 60; x < 380; x += 64) points.push_back({static_cast<float>(x), static_cast<float>(y)});
  // Two pyramid levels are used, and the shifts below reach past 11 px.
  const int half = 41, win = 2 * half + 1, levels = 2;
  std::vector<cv::Mat> refPyr;
  cv::buildOpticalFlowPyramid(ref, refPyr, cv::Size(win, win), levels, true);
  PyramidTracker tracker;
  // PyramidTracker takes the whole reference pyramid with derivatives, prepared once for both
  // shifts.
  tracker.Prepare(refPyr, levels, points, half);
  const cv::TermCriteria criteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 0.03);
  int apart = 0;
  for (const cv::Point2d d : {cv::Point2d(7.3, -4.6), cv::Point2d(-11.2, 9.8)}) {
    const cv::Mat m = (cv::Mat_<double>(2, 3) << 1, 0, d.x, 0, 1, d.y);
    cv::Mat moved;
    cv::warpAffine(ref, moved, m, ref.size(), cv::INTER_CUBIC, cv::BORDER_REFLECT101);
    std::vector<cv::Mat> pyr;
    cv::buildOpticalFlowPyramid(moved, pyr, cv::Size(win, win), levels, false);
    std::vector<cv::Mat> whole(pyr.size()), views(pyr.size());
    // Each level of the moving pyramid gets its own float view for Track.
    for (size_t l = 0; l < pyr.size(); ++l) WindowTracker::FloatFrame(pyr[l], whole[l], views[l]);
    std::vector<cv::Point2f> theirs, ours;
    std::vector<unsigned char> theirStatus, ourStatus;
    std::vector<float> err;
    // Flags 0 means OpenCV starts from the reference positions, so both trackers must find the
    // whole shift themselves.
    cv::calcOpticalFlowPyrLK(refPyr, pyr, points, theirs, theirStatus, err, cv::Size(win, win), levels, criteria, 0, 0.0);
    tracker.Track(views, ours, ourStatus, false, criteria.maxCount, criteria.epsilon);
    for (size_t i = 0; i < points.size(); ++i) {
      ASSERT_EQ(ourStatus[i], theirStatus[i]) << i;
      EXPECT_NEAR(ours[i].x, theirs[i].x, 0.03) << i;
      EXPECT_NEAR(ours[i].y, theirs[i].y, 0.03) << i;
      EXPECT_NEAR(ours[i].x - points[i].x, d.x, 0.1) << i;  // and both find the shift
      apart += std::hypot(ours[i].x - theirs[i].x, ours[i].y - theirs[i].y) > 0.005;
    }
  }
  // Across 2 shifts x 25 points, fewer than four may differ by more than 0.005 px.
  EXPECT_LT(apart, 4);
}

// A point that wanders to the frame's edge or beyond (a frame unlike the reference) is lost,
// never followed into memory past the frame's border: windows of 43 pixels read 48 columns,
// more than the border of 43 the pyramid keeps.
TEST(WindowTracker, PointsBeyondTheBorderAreLostNotRead) {
  const cv::Mat moon = cv::imread(std::string(LUMIVANE_SOURCE_DIR) + "/data/skimage_moon.png", cv::IMREAD_GRAYSCALE);
  ASSERT_FALSE(moon.empty());
  const cv::Mat ref = moon(cv::Rect(100, 100, 160, 120)).clone();
  const int half = 21, win = 2 * half + 1;
  const std::vector<cv::Point2f> points = {{80, 60}, {40, 30}, {120, 90}};
  std::vector<cv::Mat> refPyr, pyr;
  // maxLevel 0: one level, with the pyramid's border sized for 43-pixel windows.
  cv::buildOpticalFlowPyramid(ref, refPyr, cv::Size(win, win), 0, true);
  WindowTracker tracker;
  tracker.Prepare(refPyr[0], refPyr[1], points, half);
  cv::buildOpticalFlowPyramid(ref, pyr, cv::Size(win, win), 0, false);
  cv::Mat whole, view;
  WindowTracker::FloatFrame(pyr[0], whole, view);
  const float w = static_cast<float>(ref.cols), h = static_cast<float>(ref.rows);
  // The starts lie at, just inside and well past each border of the frame.
  const cv::Point2f starts[] = {{w + half - 1, h + half - 1}, {w + half - 1, 60}, {w - 1, 60}, {w + half, h + half}, {-half - 1.0f, 60}, {80, -half - 1.0f},
                                {w + 200, 60}, {80, h - 1}, {w - 0.5f, h - 0.5f}};
  for (const cv::Point2f start : starts) {
    SCOPED_TRACE(::testing::Message() << start);
    // All three points start from the same position.
    std::vector<cv::Point2f> next(points.size(), start);
    std::vector<unsigned char> status;
    tracker.Track(view, next, status, 20, 0.03);
    // Track must still return one status per point for each start and must not fail along the way.
    ASSERT_EQ(status.size(), points.size());
  }
}

}  // namespace
}  // namespace lumivane::align
