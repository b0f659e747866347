/*
 * Edits the session's alignment points and its region of interest from pointer positions in frame
 * pixels. Point changes go through the AlignPoints table, then PointsEdited; RegionGripAt and
 * DragRegion touch no session and compute from the region at the start of a drag.
 */
#include "align/point_editing.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "align/point_placement.hpp"
#include "session/session.hpp"

namespace lumivane::align {

ClosestPoint FindClosestPoint(const AlignPoints& points, double x, double y) {
  ClosestPoint best;
  // Rounding the cursor to whole pixels keeps the squared distance an exact integer; strict <
  // keeps the first point on ties.
  const long long ix = std::llround(x), iy = std::llround(y);
  for (int k = 1; k <= points.PlacedCount; ++k) {
    const long long dx = ix - static_cast<long long>(points[k].X), dy = iy - static_cast<long long>(points[k].Y);
    const long long d2 = dx * dx + dy * dy;
    if (best.Index == 0 || d2 < best.Distance2) best = {k, d2};
  }
  return best;
}

bool AddAlignPoint(Session& s, double x, double y) {
  if (s.AlignState == AlignStage::Closed) return false;
  if (s.AlignPoints.Full()) {
    CALLMessagedlg(s, "Alignment points",
                   "All " + std::to_string(kMaxAlignPoints) + " alignment points are set; delete some to add others.");
    return false;
  }
  // Points are stored at whole pixels, as the point file holds them.
  s.AlignPoints.Append({static_cast<float>(std::lround(x)), static_cast<float>(std::lround(y))});
  PointsEdited(s);
  return true;
}

void DeleteAlignPoint(Session& s, int k) {
  // When Remove reports failure, PointsEdited is not called.
  if (!s.AlignPoints.Remove(k)) return;
  PointsEdited(s);
}

int DeleteClosestPoint(Session& s, double x, double y) {
  const ClosestPoint c = FindClosestPoint(s.AlignPoints, x, y);
  // 400 is 20 squared: a point (12, 16) away has d2 = 400 and stays.
  if (c.Index == 0 || c.Distance2 >= 400) return 0;
  DeleteAlignPoint(s, c.Index);
  return c.Index;
}

void ClearAlignPoints(Session& s) {
  s.AlignPoints.Clear();
  PointsEdited(s);
}

void SetRegionOfInterest(Session& s, bool on) {
  // Turning it off leaves the stored rectangle as it was.
  if (on) s.Alignment.RegionOfInterest = RegionOfInterest::MiddleHalf(s.FrameW, s.FrameH);
  s.ActiveOptions[kOptionRegionOfInterest] = on;
}

int RegionGripAt(const RegionOfInterest& r, double x, double y, double reach) {
  const bool withinX = x >= r.Left - reach && x <= r.Right + reach, withinY = y >= r.Top - reach && y <= r.Bottom + reach;
  if (!withinX || !withinY) return kGripNone;
  int grip = kGripNone;
  // Left is tested before right (and top before bottom), so on a region narrower than twice
  // `reach` a press near both edges takes the left one.
  if (std::abs(x - r.Left) <= reach) grip |= kGripLeft;
  else if (std::abs(x - r.Right) <= reach) grip |= kGripRight;
  if (std::abs(y - r.Top) <= reach) grip |= kGripTop;
  else if (std::abs(y - r.Bottom) <= reach) grip |= kGripBottom;
  if (grip == kGripNone && x > r.Left && x < r.Right && y > r.Top && y < r.Bottom) grip = kGripMove;
  return grip;
}

RegionOfInterest DragRegion(const RegionOfInterest& start, int grip, int dx, int dy, int frameW, int frameH) {
  constexpr int kSmallest = 8;
  RegionOfInterest r = start;
  const int maxX = std::max(frameW - 1, 0), maxY = std::max(frameH - 1, 0);
  if (grip & kGripMove) {
    // The shift is clamped so the region stays inside 0..frame - 1: with Left 10 and Right 50 in a
    // 100-wide frame, dx = -20 becomes -10.
    dx = std::clamp(dx, -start.Left, maxX - start.Right);
    dy = std::clamp(dy, -start.Top, maxY - start.Bottom);
    return {start.Left + dx, start.Top + dy, start.Right + dx, start.Bottom + dy};
  }
  // Each side stops 8 pixels short of its opposite: with Right 50, Left can move no further than
  // 42.
  if (grip & kGripLeft) r.Left = std::clamp(start.Left + dx, 0, std::max(start.Right - kSmallest, 0));
  if (grip & kGripRight) r.Right = std::clamp(start.Right + dx, std::min(start.Left + kSmallest, maxX), maxX);
  if (grip & kGripTop) r.Top = std::clamp(start.Top + dy, 0, std::max(start.Bottom - kSmallest, 0));
  if (grip & kGripBottom) r.Bottom = std::clamp(start.Bottom + dy, std::min(start.Top + kSmallest, maxY), maxY);
  return r;
}

}  // namespace lumivane::align
