/*
 * Tracks square windows around reference points into later frames by iterative least squares on
 * bilinear samples. WindowTracker::Prepare caches, per point, the reference patch values, its two
 * gradients and the inverse determinant of their normal matrix. Track then moves each point by
 * repeated Mismatch passes against a float frame, and Difference scores a position. PyramidTracker
 * holds one WindowTracker per pyramid level and tracks coarse to fine, doubling positions between
 * levels. Frames given to Track are float images such as FloatFrame makes, so windows can read
 * into the border around the view.
 */
#include "align/window_tracker.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace lumivane::align {

namespace {

// Image values are carried times 32 so that they match the scale of the Scharr gradients
// (3, 10, 3 by -1, 0, 1: 32 times the derivative); the normal matrices are scaled by 2^-20.
constexpr float kValueScale = 32.0f;
// Gradient products and the mismatch vector are both scaled by 2^-20, so the factors cancel in the
// update and only keep the float values small.
constexpr float kScale = 1.0f / (1 << 20);
// Window rows are padded to a multiple of eight floats so each row splits into whole lanes.
constexpr int kLanes = 8;

struct Weights {
  float w00, w01, w10, w11;
};

// Bilinear weights for the fractions a (x) and b (y): a 0.25 and b 0.5 give 0.375, 0.125, 0.375,
// 0.125.
Weights WeightsFor(float a, float b) { return {(1.f - a) * (1.f - b), a * (1.f - b), (1.f - a) * b, a * b}; }

// Eight floats, one SIMD register with AVX (two SSE registers otherwise).
typedef float Lanes __attribute__((vector_size(kLanes * sizeof(float))));

#pragma GCC diagnostic ignored "-Wpsabi"  // the lanes never cross a call boundary
inline __attribute__((always_inline)) Lanes Load(const float* p) {
  Lanes v;
  // memcpy permits loads at any alignment, such as the frame row at x + 1.
  std::memcpy(&v, p, sizeof v);
  return v;
}

// One pass over a window, in eight lanes: the mismatch of the frame patch (bilinear at the
// current position) with the reference patch, either projected on the reference gradients
// (b1, b2) or squared and summed (b1). The bilinear sample is taken along the rows first, so
// every frame row is read once.
constexpr int kMaxChunks = (2 * 201 + 1 + kLanes - 1) / kLanes;  // windows up to 403 pixels

template <bool kSquared>
inline __attribute__((always_inline)) void Pass(const float* j, std::ptrdiff_t stepJ, const float* values,
                                                 const float* gx, const float* gy, int side, int stride, float a,
                                                 float b, float& b1, float& b2) {
  Lanes s1 = {}, s2 = {}, lastMask;
  // Lanes of the last chunk past the window get mask 0: side 21 with stride 24 keeps lanes 0..4.
  for (int k = 0; k < kLanes; ++k) lastMask[k] = stride - kLanes + k < side ? 1.0f : 0.0f;
  // The horizontal weights carry the factor 32, so frame samples come out on the same scale as the
  // cached values.
  const float ha = a * kValueScale, h0 = (1.f - a) * kValueScale, vb = b, v0 = 1.f - b;
  const int chunks = stride / kLanes;
  // The upper row is kept for every chunk of one row, so stride may be at most 51 × 8 = 408, that
  // is, half at most 201.
  Lanes upper[kMaxChunks];
  for (int c = 0; c < chunks; ++c) upper[c] = h0 * Load(j + c * kLanes) + ha * Load(j + c * kLanes + 1);
  for (int y = 0; y < side; ++y) {
    // Each new frame row is interpolated once and then serves as the upper row of the next window
    // row; a pass reads side + 1 rows and stride + 1 columns.
    const float* r1 = j + (y + 1) * stepJ;
    const size_t row = static_cast<size_t>(y) * stride;
    for (int c = 0; c < chunks; ++c) {
      const int x = c * kLanes;
      const Lanes lower = h0 * Load(r1 + x) + ha * Load(r1 + x + 1);
      Lanes diff = v0 * upper[c] + vb * lower - Load(values + row + x);
      upper[c] = lower;
      if constexpr (kSquared) {
        // Only the last chunk can hold columns past the window, so masking is needed there only.
        if (x + kLanes > side) diff *= lastMask;  // the lane columns beyond the window do not count
        s1 += diff * diff;
      } else {
        // Padding columns of gx and gy are 0, so their mismatch drops out without a mask.
        s1 += diff * Load(gx + row + x);  // the extra columns have no gradient
        s2 += diff * Load(gy + row + x);
      }
    }
  }
  float t1 = 0, t2 = 0;
  for (int k = 0; k < kLanes; ++k) t1 += s1[k], t2 += s2[k];
  b1 = t1;
  b2 = t2;
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// With GCC on x86-64 the function is built for AVX2 and for the baseline, and one of the two is
// picked at run time.
__attribute__((target_clones("avx2", "default")))
#endif
void Mismatch(const float* j, std::ptrdiff_t stepJ, const float* values, const float* gx, const float* gy, int side,
              int stride, float a, float b, float& b1, float& b2) {
  Pass<false>(j, stepJ, values, gx, gy, side, stride, a, b, b1, b2);
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
float SquaredMismatch(const float* j, std::ptrdiff_t stepJ, const float* values, int side, int stride, float a,
                      float b) {
  float sum = 0, unused = 0;
  Pass<true>(j, stepJ, values, nullptr, nullptr, side, stride, a, b, sum, unused);
  return sum;
}

}  // namespace

float WindowTracker::Difference(const cv::Mat& frame, int i, cv::Point2f at) const {
  const Patch& p = patches_[static_cast<size_t>(i)];
  const int half = (side_ - 1) / 2;
  const cv::Point2f corner = at - cv::Point2f(static_cast<float>(half), static_cast<float>(half));
  const int ix = static_cast<int>(std::floor(corner.x)), iy = static_cast<int>(std::floor(corner.y));
  const std::ptrdiff_t stepJ = static_cast<std::ptrdiff_t>(frame.step / sizeof(float));
  // No bounds check here: the window read from the floored corner must lie in readable memory, and
  // Inside gives that test.
  const float s = SquaredMismatch(frame.ptr<float>(0) + iy * stepJ + ix, stepJ, values_.data() + p.Offset, side_, stride_,
                                  corner.x - static_cast<float>(ix), corner.y - static_cast<float>(iy));
  // The result is the square root of the summed squared difference, divided by 32 to return to
  // grey levels.
  return std::sqrt(s) / kValueScale;
}

bool WindowTracker::Inside(int i, cv::Point2f at, int width, int height) const {
  const int half = (side_ - 1) / 2;
  const cv::Point2f r = patches_[static_cast<size_t>(i)].Ref;
  const float fx = std::floor(at.x), fy = std::floor(at.y);
  // NaN or infinite positions count as outside.
  if (!(std::isfinite(fx) && std::isfinite(fy))) return false;
  // Both the reference window and the frame window, with one extra row and column for
  // interpolation, must fit within width by height.
  return r.x - half >= 0 && r.y - half >= 0 && r.x + half <= width - 1 && r.y + half <= height - 1 && fx - half >= 0 &&
         fy - half >= 0 && fx + half + 1 <= width - 1 && fy + half + 1 <= height - 1;
}

void WindowTracker::FloatFrame(const cv::Mat& level0, cv::Mat& whole, cv::Mat& view) {
  cv::Size size;
  cv::Point origin;
  level0.locateROI(size, origin);
  // The full parent image is rebuilt from the view's pointer and origin, so the border around a
  // pyramid level is converted too.
  const cv::Mat all(size, level0.type(), const_cast<std::uint8_t*>(level0.ptr<std::uint8_t>(0)) -
                                             origin.y * static_cast<std::ptrdiff_t>(level0.step) - origin.x,
                    level0.step);
  all.convertTo(whole, CV_32F);
  // view is the level's own area inside whole and shares its data; Track reads into the
  // surrounding border through it.
  view = whole(cv::Rect(origin, level0.size()));
}

void WindowTracker::Prepare(const cv::Mat& reference, const cv::Mat& derivatives, const std::vector<cv::Point2f>& points,
                            int half) {
  side_ = 2 * half + 1;
  // Example: half 10 gives side 21, stride 24 and an area of 504 floats per point.
  stride_ = (side_ + kLanes - 1) / kLanes * kLanes;
  const size_t area = static_cast<size_t>(side_) * stride_;
  patches_.assign(points.size(), Patch{});
  values_.assign(area * points.size(), 0.0f);
  // Each point's gradients take 2 × area floats, gx first and then gy.
  gradients_.assign(2 * area * points.size(), 0.0f);
  const std::ptrdiff_t stepI = static_cast<std::ptrdiff_t>(reference.step);
  const std::ptrdiff_t stepD = static_cast<std::ptrdiff_t>(derivatives.step / sizeof(short));
  for (size_t i = 0; i < points.size(); ++i) {
    Patch& p = patches_[i];
    p.Ref = points[i];
    p.Offset = i * area;
    const cv::Point2f corner = points[i] - cv::Point2f(static_cast<float>(half), static_cast<float>(half));
    const int ix = static_cast<int>(std::floor(corner.x)), iy = static_cast<int>(std::floor(corner.y));
    // Points whose window corner lies more than one side left of or above the image, or past its
    // last column or row, are skipped and stay unusable.
    if (ix < -side_ || ix >= derivatives.cols || iy < -side_ || iy >= derivatives.rows) continue;
    const Weights w = WeightsFor(corner.x - static_cast<float>(ix), corner.y - static_cast<float>(iy));
    float* v = values_.data() + p.Offset;
    float* gx = gradients_.data() + 2 * p.Offset;
    float* gy = gx + area;
    double a11 = 0, a12 = 0, a22 = 0;
    for (int y = 0; y < side_; ++y) {
      const std::uint8_t* src = reference.ptr<std::uint8_t>(0) + (y + iy) * stepI + ix;
      // derivatives hold two shorts per pixel, x then y, so column x sits at 2x and its right
      // neighbour at 2x + 2.
      const short* d = derivatives.ptr<short>(0) + (y + iy) * stepD + 2 * ix;
      for (int x = 0; x < side_; ++x, d += 2) {
        const size_t k = static_cast<size_t>(y) * stride_ + x;
        v[k] = kValueScale * (w.w00 * src[x] + w.w01 * src[x + 1] + w.w10 * src[x + stepI] + w.w11 * src[x + stepI + 1]);
        gx[k] = w.w00 * d[0] + w.w01 * d[2] + w.w10 * d[stepD] + w.w11 * d[stepD + 2];
        gy[k] = w.w00 * d[1] + w.w01 * d[3] + w.w10 * d[stepD + 1] + w.w11 * d[stepD + 3];
        a11 += static_cast<double>(gx[k]) * gx[k];
        a12 += static_cast<double>(gx[k]) * gy[k];
        a22 += static_cast<double>(gy[k]) * gy[k];
      }
    }
    p.A11 = static_cast<float>(a11) * kScale;
    p.A12 = static_cast<float>(a12) * kScale;
    p.A22 = static_cast<float>(a22) * kScale;
    const float det = p.A11 * p.A22 - p.A12 * p.A12;
    // The smallest eigenvalue of the normal matrix, divided by 2 × side²; only its sign is tested
    // here.
    const float minEig = (p.A22 + p.A11 - std::sqrt((p.A11 - p.A22) * (p.A11 - p.A22) + 4.f * p.A12 * p.A12)) /
                         static_cast<float>(2 * side_ * side_);
    // A near-singular matrix gives no stable solve, so the point stays unusable and is reported
    // lost at level 0.
    if (minEig < 0 || det < FLT_EPSILON) continue;  // no texture to follow
    p.InvD = 1.f / det;
    p.Usable = true;
  }
}

void WindowTracker::Track(const cv::Mat& frame, std::vector<cv::Point2f>& next, std::vector<unsigned char>& status,
                          int maxIterations, double epsilon, bool last) const {
  const size_t area = static_cast<size_t>(side_) * stride_;
  const float half = static_cast<float>((side_ - 1) / 2);
  const std::ptrdiff_t stepJ = static_cast<std::ptrdiff_t>(frame.step / sizeof(float));
  const double eps2 = epsilon * epsilon;
  // What a window may reach: the frame's padding around the view (a pass reads side + 1
  // rows and stride + 1 columns from its corner). A point that wanders beyond is lost.
  cv::Size whole;
  cv::Point origin;
  frame.locateROI(whole, origin);
  // A window may start up to side pixels outside the view, as far as the border allows, and must
  // leave stride + 1 columns and side + 1 rows readable.
  const int lowX = std::max(-side_, -origin.x), lowY = std::max(-side_, -origin.y);
  const int highX = std::min(frame.cols - 1, whole.width - origin.x - stride_ - 1);
  const int highY = std::min(frame.rows - 1, whole.height - origin.y - side_ - 1);
  // The status is reset on the last level or when sizes differ; on coarser levels a lost point
  // keeps status 1 and is tried again on the finer level.
  if (last || status.size() != patches_.size()) status.assign(patches_.size(), 1);
  for (size_t i = 0; i < patches_.size(); ++i) {
    const Patch& p = patches_[i];
    if (!p.Usable) {
      if (last) status[i] = 0;
      continue;
    }
    const float* v = values_.data() + p.Offset;
    const float* gx = gradients_.data() + 2 * p.Offset;
    const float* gy = gx + area;
    cv::Point2f corner = next[i] - cv::Point2f(half, half);
    cv::Point2f prevDelta;
    for (int it = 0; it < maxIterations; ++it) {
      const int ix = static_cast<int>(std::floor(corner.x)), iy = static_cast<int>(std::floor(corner.y));
      // The window (and the extra lane columns) must lie inside the frame's border.
      if (ix < lowX || ix > highX || iy < lowY || iy > highY) {
        if (last) status[i] = 0;
        break;
      }
      float b1 = 0, b2 = 0;
      Mismatch(frame.ptr<float>(0) + iy * stepJ + ix, stepJ, v, gx, gy, side_, stride_, corner.x - static_cast<float>(ix),
               corner.y - static_cast<float>(iy), b1, b2);
      b1 *= kScale;
      b2 *= kScale;
      // The step solves A d = -b with the cached inverse determinant, where A is the gradients'
      // normal matrix and b the mismatch projected on the gradients.
      const cv::Point2f delta((p.A12 * b2 - p.A22 * b1) * p.InvD, (p.A12 * b1 - p.A11 * b2) * p.InvD);
      corner += delta;
      // The point is written back after every step, so a point that leaves the border keeps its
      // last position.
      next[i] = corner + cv::Point2f(half, half);
      // Converged once the step is no longer than epsilon.
      if (delta.ddot(delta) <= eps2) break;
      // A step that undoes the previous one to within 0.01 marks oscillation: after (-0.3, 0), a
      // step of (0.3, 0) is taken back by half, leaving the point at the midpoint.
      if (it > 0 && std::abs(delta.x + prevDelta.x) < 0.01f && std::abs(delta.y + prevDelta.y) < 0.01f) {
        next[i] -= delta * 0.5f;
        break;
      }
      prevDelta = delta;
    }
  }
}

void PyramidTracker::Prepare(const std::vector<cv::Mat>& pyramid, int levels, const std::vector<cv::Point2f>& points,
                             int half) {
  // Levels are limited to what the pyramid holds; it alternates image and derivative entries, so 8
  // entries allow levels 0..3.
  levels = std::min(levels, static_cast<int>(pyramid.size()) / 2 - 1);
  points_ = points;
  levels_.assign(static_cast<size_t>(levels + 1), WindowTracker{});
  std::vector<cv::Point2f> scaled(points.size());
  for (int l = 0; l <= levels; ++l) {
    const float f = 1.0f / static_cast<float>(1 << l);
    // Each level gets the points scaled by 2^-l: (100, 60) becomes (25, 15) at level 2.
    for (size_t i = 0; i < points.size(); ++i) scaled[i] = points[i] * f;
    levels_[static_cast<size_t>(l)].Prepare(pyramid[static_cast<size_t>(2 * l)], pyramid[static_cast<size_t>(2 * l + 1)],
                                            scaled, half);
  }
}

void PyramidTracker::Track(const std::vector<cv::Mat>& frames, std::vector<cv::Point2f>& next,
                           std::vector<unsigned char>& status, bool guess, int maxIterations, double epsilon) const {
  // frames holds one float image per level, finest first; only as many levels are used as both the
  // tracker and the frames have.
  const int top = std::min(Levels(), static_cast<int>(frames.size()) - 1);
  status.assign(points_.size(), 1);
  // Without a guess, the search starts from the reference positions.
  if (!guess) next = points_;
  const float f = 1.0f / static_cast<float>(1 << top);
  for (auto& p : next) p *= f;
  for (int l = top; l >= 0; --l) {
    if (l < top)
      for (auto& p : next) p *= 2.0f;
    // Only level 0 passes last, so only its failures set a status to 0.
    levels_[static_cast<size_t>(l)].Track(frames[static_cast<size_t>(l)], next, status, maxIterations, epsilon, l == 0);
  }
}

}  // namespace lumivane::align
