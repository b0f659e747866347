#include "align/area_measures.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "session/rounding.hpp"

namespace lumivane::align {

namespace {

constexpr int kHalf = 24;
constexpr int kSide = 2 * kHalf + 1;

// Per mask row i, the columns j with (i - 24)^2 + (j - 24)^2 < 576, as [first, last].
struct DiscRows {
  std::array<int, kSide> First{}, Last{};
  DiscRows() {
    for (int i = 0; i < kSide; ++i) {
      First[static_cast<size_t>(i)] = kSide;
      Last[static_cast<size_t>(i)] = -1;
      for (int j = 0; j < kSide; ++j) {
        if ((i - kHalf) * (i - kHalf) + (j - kHalf) * (j - kHalf) < kHalf * kHalf) {
          First[static_cast<size_t>(i)] = std::min(First[static_cast<size_t>(i)], j);
          Last[static_cast<size_t>(i)] = j;
        }
      }
    }
  }
};
const DiscRows kDisc;

struct Window {
  int Left, Top, Right, Bottom;  // inclusive, in frame pixels
};

Window ClippedWindow(const Bitmap24& f, int px, int py) {
  return {std::max(px - kHalf, 0), std::max(py - kHalf, 0), std::min(px + kHalf, f.Width() - 1),
          std::min(py + kHalf, f.Height() - 1)};
}

inline int Grey(const std::uint8_t* p) { return (p[0] + p[1] + p[2]) / 3; }

// v of the clipped window into buf (row-major, stride kSide + 2 so ring reads stay inside).
constexpr int kBufStride = kSide + 2;

struct Sums {
  long long Contrast = 0, Value = 0, Count = 0;
};

template <bool kContrast>
Sums DiscSums(const Bitmap24& f, const Window& w) {
  std::array<std::int16_t, kBufStride * kBufStride> buf;
  const int ww = w.Right - w.Left + 1, wh = w.Bottom - w.Top + 1;
  for (int r = 0; r < wh; ++r) {
    const std::uint8_t* p = f.Pixel(w.Left, w.Top + r);
    std::int16_t* b = buf.data() + r * kBufStride;
    for (int c = 0; c < ww; ++c, p += 3) b[c] = static_cast<std::int16_t>(Grey(p));
  }
  static constexpr int kRing[12][2] = {{-1, -2}, {0, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 0},
                                       {2, 0},   {-2, 1}, {2, 1},  {-1, 2},  {0, 2},  {1, 2}};
  Sums s;
  // Counted pixels: mask cell set, window rows 3..wh-5 and columns 3..ww-5 (relative: the
  // window's first row + 3 to its last row - 4).
  for (int i = 3; i <= wh - 5; ++i) {
    const int j0 = std::max(kDisc.First[static_cast<size_t>(i)], 3);
    const int j1 = std::min(kDisc.Last[static_cast<size_t>(i)], ww - 5);
    if (j0 > j1) continue;
    const std::int16_t* row = buf.data() + i * kBufStride;
    for (int j = j0; j <= j1; ++j) {
      const int v = row[j];
      s.Value += v;
      if constexpr (kContrast) {
        int d = 0;
        for (const auto& o : kRing) d += std::abs(v - row[j + o[0] + o[1] * kBufStride]);
        s.Contrast += d;
      }
    }
    s.Count += j1 - j0 + 1;
  }
  return s;
}

}  // namespace

AreaMeasure MeasureArea(const Bitmap24& frame, double px, double py) {
  if (frame.Empty()) return {};
  const Sums s = DiscSums<true>(frame, ClippedWindow(frame, RoundInt(px), RoundInt(py)));
  const double n = s.Count > 0 ? static_cast<double>(s.Count) : 1.0;
  return {static_cast<float>(s.Contrast / n), static_cast<float>(s.Value / n)};
}

float AreaBrightness(const Bitmap24& frame, double px, double py) {
  if (frame.Empty()) return 0.0f;
  const Sums s = DiscSums<false>(frame, ClippedWindow(frame, RoundInt(px), RoundInt(py)));
  return static_cast<float>(s.Value / (s.Count > 0 ? static_cast<double>(s.Count) : 1.0));
}

double AreaIntensity(const Bitmap24& frame, int x, int y, int method) {
  const int w = frame.Width(), h = frame.Height();
  if (frame.Empty()) return 0;
  if (method == 1) {
    if (!(x > 0 && x < w - 1 && y > 0 && y < h - 1)) return 0;
    double sum = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const std::uint8_t* p = frame.Pixel(x + dx, y + dy);
        sum += (p[0] + p[1] + p[2]) / 3.0;
      }
    return sum / 9.0;
  }
  if (method == 2) {
    double lowest = 255;
    for (int yy = std::max(y - kHalf, 1); yy <= std::min(y + kHalf, h - 2); ++yy)
      for (int xx = std::max(x - kHalf, 1); xx <= std::min(x + kHalf, w - 2); ++xx) {
        const std::uint8_t* p = frame.Pixel(xx, yy);
        lowest = std::min(lowest, (p[0] + p[1] + p[2]) / 3.0);
      }
    return lowest;
  }
  return AreaBrightness(frame, x, y);
}

}  // namespace lumivane::align
