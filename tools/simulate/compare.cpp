#include "compare.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/error.hpp"

namespace lumivane::simulate {
namespace {

constexpr int kSsimWindow = 11;
constexpr double kSsimSigma = 1.5;
constexpr double kC1 = 0.01 * 0.01, kC2 = 0.03 * 0.03;
// The least-squares refinement of the shift: at most this many steps, ending when a step moves
// less than kSettled pixels.
constexpr int kRefineSteps = 30;
constexpr double kSettled = 1e-4;
constexpr double kMaxRefinement = 2.0;  // pixels the fit may move the correlation's shift
constexpr int kLobes = 3;  // of the Lanczos kernel that moves an image by a fraction of a pixel

// The image less its mean, under the window.
cv::Mat Windowed(const cv::Mat& m, const cv::Mat& window) {
  cv::Mat z;
  cv::subtract(m, cv::mean(m), z);
  return z.mul(window);
}

// The kernel that samples a row at x + e for every whole x: the Lanczos taps about
// x + floor(e), normalised to sum 1, laid out as one odd correlation kernel centred on x, so
// that the whole pixels of the move need no step of their own.
cv::Mat MoveKernel(double e) {
  int whole = static_cast<int>(std::floor(e));
  double frac = e - whole;
  // A millionth of a pixel is no move: an image shifted by what is left of a fit to itself
  // stays itself.
  if (frac < 1e-6) frac = 0;
  if (frac > 1 - 1e-6) frac = 0, ++whole;
  const int reach = std::max(std::abs(whole - kLobes + 1), std::abs(whole + kLobes));
  cv::Mat k = cv::Mat::zeros(2 * reach + 1, 1, CV_64F);
  if (frac == 0) {
    k.at<double>(reach + whole) = 1.0;
    return k;
  }
  double sum = 0;
  for (int t = -kLobes + 1; t <= kLobes; ++t) {
    const double u = t - frac;
    const double pu = std::numbers::pi * u;
    const double w = kLobes * std::sin(pu) * std::sin(pu / kLobes) / (pu * pu);
    k.at<double>(reach + whole + t) = w;
    sum += w;
  }
  return k / sum;
}

// m moved by d: out(p) = m(p - d), interpolated by separable Lanczos-3 at the exact fraction
// (OpenCV's warps round the fraction to 1/32 pixel, too coarse for the fit below).
cv::Mat Shifted(const cv::Mat& m, cv::Point2d d) {
  cv::Mat out;
  cv::sepFilter2D(m, out, CV_32F, MoveKernel(-d.x), MoveKernel(-d.y), cv::Point(-1, -1), 0, cv::BORDER_REFLECT101);
  return out;
}

// Gauss-Newton steps on moved(p) ~ gain * still(p - d) + offset over the area `inner`, from
// the shift d; returns the shift it settles on, or d when the images give nothing to fit.
cv::Point2d Refine(const cv::Mat& still, const cv::Mat& moved, cv::Point2d d, const cv::Rect& inner) {
  double gain = 1, offset = 0;
  bool levelled = false;
  for (int step = 0; step < kRefineSteps; ++step) {
    const cv::Mat s = Shifted(still, d);
    cv::Mat gx, gy;
    cv::Sobel(s, gx, CV_32F, 1, 0, 1, 0.5);  // central differences
    cv::Sobel(s, gy, CV_32F, 0, 1, 1, 0.5);
    if (!levelled) {  // the gain and offset at the starting shift
      double ss = 0, s1 = 0, sm = 0, m1 = 0, n = 0;
      for (int y = inner.y; y < inner.br().y; ++y)
        for (int x = inner.x; x < inner.br().x; ++x) {
          const double a = s.at<float>(y, x), b = moved.at<float>(y, x);
          ss += a * a, s1 += a, sm += a * b, m1 += b, n += 1;
        }
      const double var = ss - s1 * s1 / n;
      if (var <= 1e-12 * n) return d;
      gain = (sm - s1 * m1 / n) / var;
      offset = (m1 - gain * s1) / n;
      levelled = true;
    }
    // Unknowns: gain, offset, dx, dy. moved - model ~ J . step, J = (s, 1, -gain gx, -gain gy).
    cv::Matx44d jtj = cv::Matx44d::zeros();
    cv::Vec4d jtr(0, 0, 0, 0);
    for (int y = inner.y; y < inner.br().y; ++y)
      for (int x = inner.x; x < inner.br().x; ++x) {
        const double sv = s.at<float>(y, x);
        const cv::Vec4d j(sv, 1.0, -gain * gx.at<float>(y, x), -gain * gy.at<float>(y, x));
        const double r = moved.at<float>(y, x) - (gain * sv + offset);
        for (int i = 0; i < 4; ++i) {
          jtr[i] += j[i] * r;
          for (int k = i; k < 4; ++k) jtj(i, k) += j[i] * j[k];
        }
      }
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < i; ++k) jtj(i, k) = jtj(k, i);
    cv::Vec4d delta;
    if (!cv::solve(jtj, jtr, delta, cv::DECOMP_CHOLESKY)) return d;
    gain += delta[0];
    offset += delta[1];
    d += cv::Point2d(delta[2], delta[3]);
    if (std::hypot(delta[2], delta[3]) < kSettled) break;
  }
  return d;
}

// The middle w x h of m.
cv::Mat Middle(const cv::Mat& m, int w, int h) {
  return m(cv::Rect((m.cols - w) / 2, (m.rows - h) / 2, w, h));
}

cv::Mat Blurred(const cv::Mat& m) {
  cv::Mat out;
  cv::GaussianBlur(m, out, cv::Size(kSsimWindow, kSsimWindow), kSsimSigma, kSsimSigma, cv::BORDER_REFLECT101);
  return out;
}

void CheckPair(const cv::Mat& a, const cv::Mat& b, const char* what) {
  if (a.type() != CV_32F || b.type() != CV_32F || a.size() != b.size())
    throw Error(std::string(what) + " takes two grey CV_32F images of one size");
}

}  // namespace

cv::Mat GreyUnit(const cv::Mat& image) {
  double full = 1.0;
  switch (image.depth()) {
    case CV_8U: full = 255.0; break;
    case CV_16U: full = 65535.0; break;
    case CV_32F:
    case CV_64F: break;
    default: throw Error("Only 8-bit, 16-bit and floating-point images can be compared");
  }
  cv::Mat unit;
  image.convertTo(unit, CV_32F, 1.0 / full);
  switch (unit.channels()) {
    case 1: return unit;
    case 3: cv::cvtColor(unit, unit, cv::COLOR_BGR2GRAY); return unit;
    case 4: cv::cvtColor(unit, unit, cv::COLOR_BGRA2GRAY); return unit;
    default: throw Error("Only images of 1, 3 or 4 channels can be compared");
  }
}

cv::Mat ReadGreyUnit(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) throw Error("Cannot read \"" + path + "\": no such file");
  cv::Mat image;
  try {
    image = cv::imread(path, cv::IMREAD_UNCHANGED);
  } catch (const cv::Exception& e) {
    throw Error("Cannot read \"" + path + "\": " + e.what());
  }
  if (image.empty()) throw Error("Cannot read \"" + path + "\"");
  try {
    return GreyUnit(image);
  } catch (const Error& e) {
    throw Error("\"" + path + "\": " + e.what());
  }
}

double Psnr(const cv::Mat& a, const cv::Mat& b) {
  CheckPair(a, b, "Psnr");
  const double n = static_cast<double>(a.total());
  const double sse = cv::norm(a, b, cv::NORM_L2SQR);
  if (sse <= 0.0) return std::numeric_limits<double>::infinity();
  return 10.0 * std::log10(n / sse);
}

double Ssim(const cv::Mat& a, const cv::Mat& b) {
  CheckPair(a, b, "Ssim");
  if (a.cols < kSsimWindow || a.rows < kSsimWindow)
    throw Error("SSIM needs images of at least " + std::to_string(kSsimWindow) + " x " + std::to_string(kSsimWindow) +
                " pixels");
  cv::Mat x, y;
  a.convertTo(x, CV_64F);
  b.convertTo(y, CV_64F);
  const cv::Mat mx = Blurred(x), my = Blurred(y);
  const cv::Mat mxx = mx.mul(mx), myy = my.mul(my), mxy = mx.mul(my);
  const cv::Mat sxx = Blurred(x.mul(x)) - mxx, syy = Blurred(y.mul(y)) - myy, sxy = Blurred(x.mul(y)) - mxy;
  cv::Mat num = (2.0 * mxy + kC1).mul(2.0 * sxy + kC2);
  cv::Mat den = (mxx + myy + kC1).mul(sxx + syy + kC2);
  cv::Mat map;
  cv::divide(num, den, map);
  // Only the windows wholly inside the images: their centres lie half a window from the border.
  const int r = kSsimWindow / 2;
  return cv::mean(map(cv::Rect(r, r, map.cols - 2 * r, map.rows - 2 * r)))[0];
}

cv::Point2d GlobalShift(const cv::Mat& still, const cv::Mat& moved) {
  CheckPair(still, moved, "GlobalShift");
  cv::Mat window;
  cv::createHanningWindow(window, still.size(), CV_32F);
  const cv::Point2d start = cv::phaseCorrelate(Windowed(still, window), Windowed(moved, window));
  // Phase correlation weighs every frequency alike, so noise and blur in the fine detail pull
  // its fraction of a pixel; the least-squares fit of the whole picture takes it from there,
  // away from the borders the shift brings in from outside.
  const int mx = static_cast<int>(std::ceil(std::abs(start.x))) + 4;
  const int my = static_cast<int>(std::ceil(std::abs(start.y))) + 4;
  if (still.cols - 2 * mx < kSsimWindow || still.rows - 2 * my < kSsimWindow) return start;
  const cv::Point2d d = Refine(still, moved, start, cv::Rect(mx, my, still.cols - 2 * mx, still.rows - 2 * my));
  // The fit only settles the fraction; a fit that wandered off keeps the correlation's answer.
  return std::isfinite(d.x) && std::isfinite(d.y) && cv::norm(d - start) <= kMaxRefinement ? d : start;
}

Comparison Compare(const cv::Mat& result, const cv::Mat& reference, const CompareOptions& options) {
  if (result.type() != CV_32F || reference.type() != CV_32F) throw Error("Compare takes grey CV_32F images");
  if (options.Crop < 0) throw Error("The crop cannot be negative");
  const int w = std::min(result.cols, reference.cols), h = std::min(result.rows, reference.rows);
  const cv::Mat ref = Middle(reference, w, h).clone();
  const cv::Mat res = Middle(result, w, h).clone();

  Comparison c;
  const cv::Point2d d = GlobalShift(ref, res);
  c.ShiftX = d.x;
  c.ShiftY = d.y;
  // The reference is the one moved: it is free of noise, so the interpolation neither smooths
  // the result's noise away nor softens its detail.
  const cv::Mat over = Shifted(ref, d);
  // A shift below a hundredth of a pixel brings in nothing from outside worth a column.
  const auto reach = [](double v) { return static_cast<int>(std::ceil(std::max(0.0, std::abs(v) - 0.01))); };
  const int cx = options.Crop + reach(d.x), cy = options.Crop + reach(d.y);
  c.Width = w - 2 * cx;
  c.Height = h - 2 * cy;
  if (c.Width < kSsimWindow || c.Height < kSsimWindow)
    throw Error("Too little is left to compare: " + std::to_string(w) + " x " + std::to_string(h) + " less " +
                std::to_string(cx) + " and " + std::to_string(cy) + " pixels at each border");
  const cv::Rect area(cx, cy, c.Width, c.Height);
  cv::Mat x = res(area).clone();
  const cv::Mat y = over(area);

  if (options.FitGain) {
    // In double, the same sums for both, so that an image fitted to itself gets gain 1, offset 0.
    double sx = 0, sy = 0;
    for (int r = 0; r < x.rows; ++r)
      for (int i = 0; i < x.cols; ++i) sx += x.at<float>(r, i), sy += y.at<float>(r, i);
    const double n = static_cast<double>(x.total()), mx = sx / n, my = sy / n;
    double sxx = 0, sxy = 0;
    for (int r = 0; r < x.rows; ++r)
      for (int i = 0; i < x.cols; ++i) {
        const double u = x.at<float>(r, i) - mx, v = y.at<float>(r, i) - my;
        sxx += u * u, sxy += u * v;
      }
    // A flat result has no gain to fit: only its level is matched.
    c.Gain = sxx > 1e-12 * n ? sxy / sxx : 1.0;
    c.Offset = my - c.Gain * mx;
    if (c.Gain != 1.0 || c.Offset != 0.0) x.convertTo(x, CV_32F, c.Gain, c.Offset);
  }
  c.Psnr = Psnr(x, y);
  c.Ssim = Ssim(x, y);
  return c;
}

Comparison CompareFiles(const std::string& result, const std::string& reference, const CompareOptions& options) {
  const cv::Mat r = ReadGreyUnit(result);
  return Compare(r, ReadGreyUnit(reference), options);
}

}  // namespace lumivane::simulate
