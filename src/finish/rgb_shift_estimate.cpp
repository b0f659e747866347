#include "finish/rgb_shift_estimate.hpp"

#include <algorithm>
#include <cstdlib>

namespace lumivane::finish {

RgbSearchWindow SearchWindowOf(const RgbAlignArea& rect, int w, int h) {
  RgbSearchWindow s;
  s.CentreX = (rect.Left + rect.Right) / 2;
  s.CentreY = (rect.Top + rect.Bottom) / 2;
  s.HalfW = std::abs(rect.Right - rect.Left);
  s.HalfH = std::abs(rect.Bottom - rect.Top);
  const int r = kRgbSearchReach;
  if (s.CentreX + s.HalfW + r >= w) s.HalfW = w - r - s.CentreX;
  if (s.CentreY + s.HalfH + r >= h) s.HalfH = h - r - s.CentreY;
  if (s.CentreX - r - s.HalfW <= 0) s.HalfW = s.CentreX - r;
  if (s.CentreY - r - s.HalfH <= 0) s.HalfH = s.CentreY - r;
  return s;
}

namespace {

// Over the window's rows in memory order; only terms whose four coordinates lie inside.
double SquaredDifference(const FloatPlane& fixed, const FloatPlane& moved, int w, int h, const RgbSearchWindow& win, int dx,
                         int dy) {
  double sum = 0;
  const int x0 = std::max({win.CentreX - win.HalfW, 0, -dx});
  const int x1 = std::min({win.CentreX + win.HalfW, w - 1, w - 1 - dx});
  for (int j = -win.HalfH; j <= win.HalfH; ++j) {
    const int y = win.CentreY + j, my = y + dy;
    if (y < 0 || y >= h || my < 0 || my >= h) continue;
    const float* f = fixed.Row(y);
    const float* m = moved.Row(my) + dx;
    for (int x = x0; x <= x1; ++x) {
      const double d = static_cast<double>(f[x]) - m[x];
      sum += d * d;
    }
  }
  return sum;
}

}  // namespace

ChannelShift EstimateChannelShift(const FloatPlane& fixed, const FloatPlane& moved, int w, int h, const RgbSearchWindow& win,
                                  const std::function<bool(int)>& step) {
  ChannelShift best;
  double least = SquaredDifference(fixed, moved, w, h, win, 0, 0);
  const int r = kRgbSearchReach;
  for (int dx = -r; dx <= r; ++dx) {
    for (int dy = -r; dy <= r; ++dy) {
      const double s = SquaredDifference(fixed, moved, w, h, win, dx, dy);
      if (s < least) least = s, best = {dx, dy};
    }
    if (step && !step(dx + r)) break;
  }
  return best;
}

}  // namespace lumivane::finish
