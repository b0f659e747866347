#include "finish/rgb_shift_estimate.hpp"

#include <algorithm>
#include <cmath>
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

namespace {

// A plane at a fractional position, bilinear (the caller keeps the four pixels inside).
double Bilinear(const FloatPlane& p, double x, double y) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const double ax = x - x0, ay = y - y0;
  return (1 - ay) * ((1 - ax) * p(x0, y0) + ax * p(x0 + 1, y0)) + ay * ((1 - ax) * p(x0, y0 + 1) + ax * p(x0 + 1, y0 + 1));
}

}  // namespace

FineShift RefineChannelShift(const FloatPlane& fixed, const FloatPlane& moved, int w, int h, const RgbSearchWindow& win,
                             ChannelShift whole) {
  // Gauss-Newton on the squared difference: the moved plane is resampled at the current
  // shift, and its gradients there give the step; a few steps settle to a hundredth.
  FineShift at{static_cast<double>(whole.dx), static_cast<double>(whole.dy)};
  const int x0 = std::max(win.CentreX - win.HalfW, 2), x1 = std::min(win.CentreX + win.HalfW, w - 3);
  const int y0 = std::max(win.CentreY - win.HalfH, 2), y1 = std::min(win.CentreY + win.HalfH, h - 3);
  for (int iteration = 0; iteration < 8; ++iteration) {
    double gxx = 0, gxy = 0, gyy = 0, bx = 0, by = 0;
    for (int y = y0; y <= y1; ++y) {
      const double my = y + at.dy;
      if (my < 1 || my > h - 3) continue;
      for (int x = x0; x <= x1; ++x) {
        const double mx = x + at.dx;
        if (mx < 1 || mx > w - 3) continue;
        const double e = Bilinear(moved, mx, my) - fixed(x, y);
        const double ix = (Bilinear(moved, mx + 0.5, my) - Bilinear(moved, mx - 0.5, my));
        const double iy = (Bilinear(moved, mx, my + 0.5) - Bilinear(moved, mx, my - 0.5));
        gxx += ix * ix, gxy += ix * iy, gyy += iy * iy;
        bx += ix * e, by += iy * e;
      }
    }
    const double det = gxx * gyy - gxy * gxy;
    if (!(det > 1e-12 * (gxx + gyy) * (gxx + gyy)) || det <= 0) break;
    const double ux = -(gyy * bx - gxy * by) / det, uy = -(gxx * by - gxy * bx) / det;
    at.dx = std::clamp(at.dx + ux, whole.dx - 1.0, whole.dx + 1.0);
    at.dy = std::clamp(at.dy + uy, whole.dy - 1.0, whole.dy + 1.0);
    if (std::fabs(ux) < 1e-3 && std::fabs(uy) < 1e-3) break;
  }
  return at;
}

}  // namespace lumivane::finish
