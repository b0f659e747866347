#include "finish/rgb_shift_estimate.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <opencv2/imgproc.hpp>

#include "session/plane_mat.hpp"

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

constexpr double kFineSigma = 1.0;    // smooths the pixel noise away
constexpr double kCoarseSigma = 15;   // what is smoother than this (offset, shading) goes; the
                                      // detail kept spans enough periods of a repeating pattern
                                      // that its neighbour is not taken for it
constexpr int kPad = 45;              // three coarse sigmas: the copy's edges stay away from the window
constexpr int kMinHalf = 4;           // a smaller window says nothing reliable

// The band-pass of `p` over `r` (image pixels) into `out`, r's size.
void BandPass(const FloatPlane& p, const cv::Rect& r, cv::Mat& out, cv::Mat& coarse) {
  const cv::Mat in = AsMat(const_cast<FloatPlane&>(p))(r);  // read only
  cv::GaussianBlur(in, out, cv::Size(), kFineSigma, kFineSigma, cv::BORDER_REFLECT);
  cv::GaussianBlur(in, coarse, cv::Size(), kCoarseSigma, kCoarseSigma, cv::BORDER_REFLECT);
  out -= coarse;
}

// A CV_32F plane at a fractional position, bilinear (the caller keeps the four pixels inside).
double Bilinear(const cv::Mat& p, double x, double y) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const double ax = x - x0, ay = y - y0;
  const float* a = p.ptr<float>(y0) + x0;
  const float* b = p.ptr<float>(y0 + 1) + x0;
  return (1 - ay) * ((1 - ax) * a[0] + ax * a[1]) + ay * ((1 - ax) * b[0] + ax * b[1]);
}

struct Fine {
  double dx = 0, dy = 0;
};

// The shift to a fraction of a pixel, from the whole one: least squares of gain x moved -
// fixed over the window `win` (band-passed planes, pixels of the copies), approached by
// Gauss-Newton steps with the gain fitted afresh at each; at most a pixel from the whole shift.
// One pass gathers the sums of both: with e = gain m - f and the gradient gain (mx, my),
// sum(gain mx e) = gain^2 sum(mx m) - gain sum(mx f), and likewise for y.
Fine Refine(const cv::Mat& fixed, const cv::Mat& moved, const cv::Rect& win, ChannelShift whole) {
  Fine at{static_cast<double>(whole.dx), static_cast<double>(whole.dy)};
  const double xMax = moved.cols - 3, yMax = moved.rows - 3;
  for (int iteration = 0; iteration < 10; ++iteration) {
    double fm = 0, mm = 0, xx = 0, xy = 0, yy = 0, xm = 0, xf = 0, ym = 0, yf = 0;
    for (int y = win.y; y < win.y + win.height; ++y) {
      const double my = y + at.dy;
      if (my < 1 || my > yMax) continue;
      const float* f = fixed.ptr<float>(y);
      for (int x = win.x; x < win.x + win.width; ++x) {
        const double mx = x + at.dx;
        if (mx < 1 || mx > xMax) continue;
        const double m = Bilinear(moved, mx, my);
        const double gx = Bilinear(moved, mx + 0.5, my) - Bilinear(moved, mx - 0.5, my);
        const double gy = Bilinear(moved, mx, my + 0.5) - Bilinear(moved, mx, my - 0.5);
        fm += f[x] * m, mm += m * m;
        xx += gx * gx, xy += gx * gy, yy += gy * gy;
        xm += gx * m, xf += gx * f[x], ym += gy * m, yf += gy * f[x];
      }
    }
    if (!(mm > 0)) break;
    const double gain = fm / mm, g2 = gain * gain;
    const double gxx = g2 * xx, gxy = g2 * xy, gyy = g2 * yy;
    const double bx = g2 * xm - gain * xf, by = g2 * ym - gain * yf;
    const double det = gxx * gyy - gxy * gxy;
    if (!(det > 1e-12 * (gxx + gyy) * (gxx + gyy))) break;
    const double ux = -(gyy * bx - gxy * by) / det, uy = -(gxx * by - gxy * bx) / det;
    at.dx = std::clamp(at.dx + ux, whole.dx - 1.0, whole.dx + 1.0);
    at.dy = std::clamp(at.dy + uy, whole.dy - 1.0, whole.dy + 1.0);
    if (std::fabs(ux) < 1e-3 && std::fabs(uy) < 1e-3) break;
  }
  return at;
}

}  // namespace

ChannelShiftEstimate EstimateChannelShift(const FloatPlane& fixed, const FloatPlane& moved, int w, int h,
                                          const RgbSearchWindow& win, const std::function<bool(int)>& step) {
  ChannelShiftEstimate out;
  const int r = kRgbSearchReach;
  auto stop = [&](int done) {
    if (!step || step(done)) return false;
    out = ChannelShiftEstimate{};
    out.Cancelled = true;
    return true;
  };
  // The window's cut leaves its last search a pixel past the image's far edge: one less.
  const int halfW = std::min({win.HalfW, win.CentreX - r, w - 1 - r - win.CentreX});
  const int halfH = std::min({win.HalfH, win.CentreY - r, h - 1 - r - win.CentreY});
  if (halfW < kMinHalf || halfH < kMinHalf) return out;
  // The window with the search reach around it, and the padding the band-pass needs.
  const cv::Rect window(win.CentreX - halfW, win.CentreY - halfH, 2 * halfW + 1, 2 * halfH + 1);
  const cv::Rect searched(window.x - r, window.y - r, window.width + 2 * r, window.height + 2 * r);
  const cv::Rect copied = cv::Rect(searched.x - kPad, searched.y - kPad, searched.width + 2 * kPad, searched.height + 2 * kPad) &
                          cv::Rect(0, 0, w, h);
  cv::Mat f, m, coarse;
  BandPass(fixed, copied, f, coarse);
  BandPass(moved, copied, m, coarse);
  if (stop(1)) return out;

  // Nothing to match in a window without structure (a flat or empty sky).
  const cv::Rect inWindow = window - copied.tl(), inSearched = searched - copied.tl();
  cv::Scalar mean, spread, level;
  cv::meanStdDev(f(inWindow), mean, spread);
  level = cv::mean(cv::abs(AsMat(const_cast<FloatPlane&>(fixed))(window)));
  if (!(spread[0] > 1e-4 * level[0] + 1e-12)) return out;

  // Normalised correlation at every whole shift: entry (r + dy, r + dx) compares fixed(x, y)
  // with moved(x + dx, y + dy).
  cv::Mat score;
  cv::matchTemplate(m(inSearched), f(inWindow), score, cv::TM_CCOEFF_NORMED);
  cv::patchNaNs(score, -1);
  double best = 0;
  cv::Point at;
  cv::minMaxLoc(score, nullptr, &best, nullptr, &at);
  if (stop(2)) return out;
  out.Match = best;
  const ChannelShift whole{at.x - r, at.y - r};
  // A best at the edge of the search lies at or beyond the reach: no match either.
  if (best < kRgbMinMatch || std::abs(whole.dx) == r || std::abs(whole.dy) == r) return out;

  const Fine fine = Refine(f, m, inWindow, whole);
  if (stop(3)) return out;
  out.Matched = true;
  out.Dx = fine.dx, out.Dy = fine.dy;
  return out;
}

}  // namespace lumivane::finish
