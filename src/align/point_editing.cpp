#include "align/point_editing.hpp"

#include <cmath>
#include <string>

#include "align/point_placement.hpp"
#include "session/session.hpp"

namespace lumivane::align {

ClosestPoint FindClosestPoint(const AlignPoints& points, double x, double y) {
  ClosestPoint best;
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
  s.AlignPoints.Append({static_cast<float>(std::lround(x)), static_cast<float>(std::lround(y))});
  PointsEdited(s);
  return true;
}

void DeleteAlignPoint(Session& s, int k) {
  if (!s.AlignPoints.Remove(k)) return;
  PointsEdited(s);
}

int DeleteClosestPoint(Session& s, double x, double y) {
  const ClosestPoint c = FindClosestPoint(s.AlignPoints, x, y);
  if (c.Index == 0 || c.Distance2 >= 400) return 0;
  DeleteAlignPoint(s, c.Index);
  return c.Index;
}

void ClearAlignPoints(Session& s) {
  s.AlignPoints.Clear();
  PointsEdited(s);
}

void SetRegionOfInterest(Session& s, bool on) {
  if (on) s.Alignment.RegionOfInterest = RegionOfInterest::MiddleHalf(s.FrameW, s.FrameH);
  s.ActiveOptions[kOptionRegionOfInterest] = on;
}

}  // namespace lumivane::align
