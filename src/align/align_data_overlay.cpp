/*
 * Measures and draws how each alignment point moved against the others. ForEachResidual walks the
 * frames, skips those not aligned, and hands a callback each point's residual: its integer shift
 * less the mean raw shift of all points in that frame. ResidualSpread sums those residual lengths
 * per point and scales them by their mean. DrawAlignData draws the residual lines, the average
 * offsets and circles sized by that spread straight onto the preview's pixels.
 */
#include "align/align_data_overlay.hpp"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "align/point_coords.hpp"
#include "session/session.hpp"

namespace lumivane::align {
namespace {

int PointsOf(const Session& s) {
  // Column 0 of the results is unused and points count from 1, so at most Columns() - 1 points
  // have results.
  return std::min(s.AlignPoints.AlignPointCount, s.Alignment.FramePointResults.Columns() - 1);
}

bool Aligned(const Session& s, int f) {
  const auto& a = s.Alignment.AlignedFrames;
  // A frame counts only if it lies inside the flag vector, its flag is set and the results hold a
  // row for it.
  return f >= 0 && f < static_cast<int>(a.size()) && a[static_cast<size_t>(f)] && s.Alignment.FramePointResults.Contains(f, 1);
}

// The mean raw shift of every point in frame f.
cv::Point2d MeanShift(const Session& s, int f, int n) {
  cv::Point2d m(0, 0);
  for (int k = 1; k <= n; ++k) {
    const PointShift& r = s.Alignment.FramePointResults(f, k);
    m += cv::Point2d(r.RawShiftX, r.RawShiftY);
  }
  return m / n;
}

// Visits every aligned frame's residual of every point: (frame, point, residual).
template <class Visit>
void ForEachResidual(const Session& s, int n, Visit visit) {
  for (int f = 0; f < s.Frames.FrameCount; ++f) {
    if (!Aligned(s, f)) continue;
    const cv::Point2d m = MeanShift(s, f, n);
    for (int k = 1; k <= n; ++k) {
      const PointShift& r = s.Alignment.FramePointResults(f, k);
      visit(k, cv::Point2d(r.ShiftX, r.ShiftY) - m);
    }
  }
}

}  // namespace

std::vector<double> ResidualSpread(const Session& s) {
  const int n = PointsOf(s);
  if (s.AlignState < AlignStage::Tracked || n < 1) return {};
  std::vector<double> acc(static_cast<size_t>(n) + 1, 0.0);
  ForEachResidual(s, n, [&](int k, cv::Point2d d) { acc[static_cast<size_t>(k)] += std::hypot(d.x, d.y); });
  double mean = 0;
  for (int k = 1; k <= n; ++k) mean += acc[static_cast<size_t>(k)];
  mean /= n;
  // A mean below 0.1 is replaced by 1, so the spreads are then the raw sums; otherwise sums of 2,
  // 4 and 6 give mean 4 and spreads 0.5, 1 and 1.5, with index 0 left at 0.
  if (mean < 0.1) mean = 1;
  for (double& a : acc) a /= mean;
  return acc;
}

bool DrawAlignData(const Session& s, int frame, Bitmap24& picture) {
  const int n = PointsOf(s);
  if (s.AlignState < AlignStage::Tracked || n < 1 || picture.Empty()) return false;
  // The Mat wraps the bitmap's own rows with its stride, so drawing on it changes picture itself.
  cv::Mat view(picture.Height(), picture.Width(), CV_8UC3, picture.Row(0), picture.Stride());
  // Everything is drawn where the points lie in the frame shown.
  const cv::Point2d offset = Aligned(s, frame) ? -MeanShift(s, frame, n) : cv::Point2d(0, 0);
  auto at = [&](int k) {
    const cv::Point2f p = FeatureFromPoint(s.AlignPoints[k]);
    return cv::Point2d(p.x, p.y) + offset;
  };
  auto pixel = [](cv::Point2d p) { return cv::Point(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))); };
  const cv::Scalar yellow(0, 255, 255), red(0, 0, 255), blue(255, 0, 0);
  ForEachResidual(s, n, [&](int k, cv::Point2d d) { cv::line(view, pixel(at(k)), pixel(at(k) + 5.0 * d), yellow, 1); });
  const std::vector<double> spread = ResidualSpread(s);
  for (int k = 1; k <= n; ++k) {
    const PointOffset& g = s.Alignment.AverageGeometry[k];
    cv::line(view, pixel(at(k)), pixel(at(k) + 5.0 * cv::Point2d(g.X, g.Y)), red, 1);
    // The radius is five pixels per unit of spread and at least 1: a spread of 1.5 gives
    // lround(7.5) = 8.
    const int radius = std::max(1, static_cast<int>(std::lround(5.0 * spread[static_cast<size_t>(k)])));
    cv::circle(view, pixel(at(k)), radius, k == 1 ? blue : red, 2);
  }
  return true;
}

}  // namespace lumivane::align
