/*
 * Turns pictures and float planes about a centre by bilinear sampling, and resizes 24-bit pictures
 * with a separable filter. Both rotations copy the input to a scratch buffer first, then map every
 * target pixel back to a source position through TapAt. The resampler works from two tap tables,
 * one per axis, built by Make from ResampleKernel and ResampleSupport. Prepare must run before
 * Run, which does a horizontal pass into the float buffer rows_ and then a vertical pass into the
 * target.
 */
#include "stack/frame_transforms.hpp"

#include <algorithm>
#include <cmath>

#include "session/rounding.hpp"

namespace lumivane::stack {

namespace {

// Where a turned target pixel samples its source: the four neighbours and their weights.
struct Tap {
  bool Inside = false;
  int U0 = 0, V0 = 0, U1 = 0, V1 = 0;
  double WU0 = 0, WU1 = 0, WV0 = 0, WV1 = 0;
};

// Truncation toward zero picks the first neighbour. When that truncated column or row is not
// within 0..w-1 or 0..h-1, Inside stays false and callers write black. For u = 10.3 in a wide
// picture, U0 = 10 gets weight 0.7 and U1 = 11 gets weight 0.3.
Tap TapAt(double u, double v, int w, int h) {
  Tap t;
  const int iu = static_cast<int>(u), iv = static_cast<int>(v);  // truncated
  if (iu < 0 || iu > w - 1 || iv < 0 || iv > h - 1) return t;
  const double fu = u - iu, fv = v - iv;
  t.Inside = true;
  t.U0 = iu, t.V0 = iv;
  // The last column and row mix with themselves rather than with the far edge.
  t.U1 = std::min(iu + 1, w - 1), t.V1 = std::min(iv + 1, h - 1);
  t.WU0 = u < 0 ? std::abs(fu) : 1 - fu;
  t.WU1 = u < 0 ? 1 - std::abs(fu) : fu;
  t.WV0 = v < 0 ? std::abs(fv) : 1 - fv;
  t.WV1 = v < 0 ? 1 - std::abs(fv) : fv;
  return t;
}

}  // namespace

void FastImageRotate(Bitmap24& picture, int cx, int cy, double degrees, Bitmap24& scratch) {
  if (degrees == 0.0 || picture.Empty()) return;
  // The picture is overwritten in place while it is still being sampled, so every read comes from
  // this copy.
  scratch = picture;
  const int w = picture.Width(), h = picture.Height();
  const double t = degrees * M_PI / 180.0, c = std::cos(t), s = std::sin(t);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* out = picture.Row(y);
    for (int x = 0; x < w; ++x, out += 3) {
      // The target pixel takes the source at its own offset from (cx, cy), turned by +degrees. For
      // 90 degrees (c = 0, s = 1), pixel (x, y) reads (cx - (y - cy), cy + (x - cx)).
      const double u = cx + (x - cx) * c - (y - cy) * s;
      const double v = cy + (x - cx) * s + (y - cy) * c;
      const Tap t = TapAt(u, v, w, h);
      if (!t.Inside) {
        out[0] = out[1] = out[2] = 0;
        continue;
      }
      const std::uint8_t* p00 = scratch.Pixel(t.U0, t.V0);
      const std::uint8_t* p01 = scratch.Pixel(t.U1, t.V0);
      const std::uint8_t* p10 = scratch.Pixel(t.U0, t.V1);
      const std::uint8_t* p11 = scratch.Pixel(t.U1, t.V1);
      for (int k = 0; k < 3; ++k)
        out[k] = ClampByte(t.WV0 * (t.WU0 * p00[k] + t.WU1 * p01[k]) + t.WV1 * (t.WU0 * p10[k] + t.WU1 * p11[k]));
    }
  }
}

void RotatePlane(FloatPlane& plane, int cx, int cy, double degrees, FloatPlane& scratch) {
  if (degrees == 0.0 || plane.Empty()) return;
  const int w = plane.Width(), h = plane.Height();
  // As above, every read comes from this copy, which is complete before any row of the plane is
  // written.
  scratch.Allocate(w, h);
  for (int y = 0; y < h; ++y) std::copy_n(plane.Row(y), w, scratch.Row(y));
  const double t = degrees * M_PI / 180.0, c = std::cos(t), s = std::sin(t);
  for (int y = 0; y < h; ++y) {
    float* out = plane.Row(y);
    for (int x = 0; x < w; ++x) {
      const double u = cx + (x - cx) * c - (y - cy) * s;
      const double v = cy + (x - cx) * s + (y - cy) * c;
      const Tap t = TapAt(u, v, w, h);
      out[x] = t.Inside ? static_cast<float>(t.WV0 * (t.WU0 * scratch(t.U0, t.V0) + t.WU1 * scratch(t.U1, t.V0)) +
                                             t.WV1 * (t.WU0 * scratch(t.U0, t.V1) + t.WU1 * scratch(t.U1, t.V1)))
                        : 0.0f;
    }
  }
}

double ResampleSupport(int filter) {
  // Filter 1, filter 3 and every other number share the support of 2.0, matching the kernels
  // below, whose default branch is Mitchell-Netravali.
  switch (filter) {
    case 0: return 1.5;
    case 2: return 3.0;
    default: return 2.0;
  }
}

double ResampleKernel(int filter, double x) {
  x = std::abs(x);
  switch (filter) {
    case 0:  // Bell
      if (x < 0.5) return 0.75 - x * x;
      if (x < 1.5) return 0.5 * (x - 1.5) * (x - 1.5);
      return 0;
    case 1:  // cubic B-spline
      if (x < 1) return (0.5 * x * x * x) - x * x + 2.0 / 3.0;
      if (x < 2) return std::pow(2 - x, 3) / 6.0;
      return 0;
    case 2: {  // Lanczos-3
      if (x == 0) return 1;
      if (x >= 3) return 0;
      const double px = M_PI * x;
      return std::sin(px) / px * std::sin(px / 3) / (px / 3);
    }
    default: {  // Mitchell-Netravali, B = C = 1/3
      const double B = 1.0 / 3.0, C = 1.0 / 3.0;
      if (x < 1) return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) / 6;
      if (x < 2)
        return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x + (8 * B + 24 * C)) / 6;
      return 0;
    }
  }
}

// Builds the weights of each output index for one axis. When shrinking, the kernel is stretched by
// 1 / scale. For src 100, dst 200 and filter 3, scale is 2, support is 2 and MaxTaps is 6. Output
// 0 centres at -0.25, and first = floor(-2.25) + 1 = -2. The taps -2, -1, 0 and 1 stop once k
// passes 1.75, and their kernel values at distances 1.75, 0.75, 0.25 and 1.25 are divided by their
// sum. Indices outside the source are clamped later, in Run.
Resampler::Taps Resampler::Make(int src, int dst, int filter) {
  Taps t;
  const double scale = static_cast<double>(dst) / src;
  const double widen = scale < 1 ? 1 / scale : 1.0;  // shrinking widens the filter
  const double support = ResampleSupport(filter) * widen;
  t.MaxTaps = static_cast<int>(std::ceil(2 * support)) + 2;
  t.First.assign(static_cast<size_t>(dst), 0);
  t.Count.assign(static_cast<size_t>(dst), 0);
  t.Weights.assign(static_cast<size_t>(dst) * t.MaxTaps, 0.0f);
  for (int i = 0; i < dst; ++i) {
    const double centre = (i + 0.5) / scale - 0.5;
    const int first = static_cast<int>(std::floor(centre - support)) + 1;
    double sum = 0;
    std::vector<double> w;
    // The loop ends at the first index beyond centre + support, or after MaxTaps taps.
    for (int k = first; k < first + t.MaxTaps && k <= centre + support; ++k) w.push_back(ResampleKernel(filter, (k - centre) / widen));
    for (double v : w) sum += v;
    t.First[static_cast<size_t>(i)] = first;
    t.Count[static_cast<size_t>(i)] = static_cast<int>(w.size());
    for (size_t k = 0; k < w.size(); ++k)
      t.Weights[static_cast<size_t>(i) * t.MaxTaps + k] = static_cast<float>(sum != 0 ? w[k] / sum : 0.0);
  }
  return t;
}

void Resampler::Prepare(int srcW, int srcH, int dstW, int dstH, int filter) {
  // The tables are rebuilt only when a size or the filter changes. filter_ starts at -1, so the
  // first call always builds them.
  if (srcW == srcW_ && srcH == srcH_ && dstW == dstW_ && dstH == dstH_ && filter == filter_) return;
  srcW_ = srcW, srcH_ = srcH, dstW_ = dstW, dstH_ = dstH, filter_ = filter;
  x_ = Make(srcW, dstW, filter);
  y_ = Make(srcH, dstH, filter);
  rows_.assign(static_cast<size_t>(dstW) * srcH * 3, 0.0f);
}

void Resampler::Run(const Bitmap24& src, Bitmap24& dst) {
  if (dst.Width() != dstW_ || dst.Height() != dstH_) dst.Allocate(dstW_, dstH_);
  // Along the rows, source positions clamped to the picture.
  for (int y = 0; y < srcH_; ++y) {
    const std::uint8_t* in = src.Row(y);
    float* out = rows_.data() + static_cast<size_t>(y) * dstW_ * 3;
    for (int x = 0; x < dstW_; ++x) {
      const float* w = x_.Weights.data() + static_cast<size_t>(x) * x_.MaxTaps;
      float a0 = 0, a1 = 0, a2 = 0;
      for (int k = 0; k < x_.Count[static_cast<size_t>(x)]; ++k) {
        // Clamping repeats the edge pixel for taps that fall outside the picture.
        const int sx = std::clamp(x_.First[static_cast<size_t>(x)] + k, 0, srcW_ - 1);
        const std::uint8_t* p = in + 3 * sx;
        a0 += w[k] * p[0], a1 += w[k] * p[1], a2 += w[k] * p[2];
      }
      out[3 * x] = a0, out[3 * x + 1] = a1, out[3 * x + 2] = a2;
    }
  }
  // Down the columns.
  const size_t stride = static_cast<size_t>(dstW_) * 3;
  for (int y = 0; y < dstH_; ++y) {
    std::uint8_t* out = dst.Row(y);
    const float* w = y_.Weights.data() + static_cast<size_t>(y) * y_.MaxTaps;
    // The buffer is kept per thread and reused across rows and calls, so each output row only
    // refills it rather than allocating it.
    thread_local std::vector<float> acc;
    acc.assign(stride, 0.0f);
    for (int k = 0; k < y_.Count[static_cast<size_t>(y)]; ++k) {
      const int sy = std::clamp(y_.First[static_cast<size_t>(y)] + k, 0, srcH_ - 1);
      const float* row = rows_.data() + static_cast<size_t>(sy) * stride;
      for (size_t i = 0; i < stride; ++i) acc[i] += w[k] * row[i];
    }
    for (size_t i = 0; i < stride; ++i) out[i] = ClampByte(acc[i]);
  }
}

}  // namespace lumivane::stack
