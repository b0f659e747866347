#include "align/area_measures.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstddef>
#include <cstdlib>
#include <vector>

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

struct Sums {
  long long Contrast = 0, Value = 0, Count = 0;
};

// Sum of |row[j] - other[j]| over j = 0..n-1.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
int RowContrast(const std::uint8_t* row, const std::uint8_t* other, int n) {
  int sum = 0;
  for (int j = 0; j < n; ++j) sum += std::abs(int{row[j]} - int{other[j]});
  return sum;
}

// Sums over the disc of a window whose grey levels start at `base` (the window's top-left
// pixel) with `stride` between rows; ring reads stay inside the window.
template <bool kContrast>
Sums DiscSums(const std::uint8_t* base, std::ptrdiff_t stride, int ww, int wh) {
  static constexpr int kRing[12][2] = {{-1, -2}, {0, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 0},
                                       {2, 0},   {-2, 1}, {2, 1},  {-1, 2},  {0, 2},  {1, 2}};
  Sums s;
  // Counted pixels: mask cell set, window rows 3..wh-5 and columns 3..ww-5 (relative: the
  // window's first row + 3 to its last row - 4).
  for (int i = 3; i <= wh - 5; ++i) {
    const int j0 = std::max(kDisc.First[static_cast<size_t>(i)], 3);
    const int j1 = std::min(kDisc.Last[static_cast<size_t>(i)], ww - 5);
    if (j0 > j1) continue;
    const std::uint8_t* row = base + i * stride;
    int values = 0;
    for (int j = j0; j <= j1; ++j) values += row[j];
    s.Value += values;
    if constexpr (kContrast) {
      // One ring offset at a time along the row, so the loop runs over contiguous memory.
      int contrast = 0;
      for (const auto& o : kRing) {
        contrast += RowContrast(row + j0, row + j0 + o[0] + o[1] * stride, j1 - j0 + 1);
      }
      s.Contrast += contrast;
    }
    s.Count += j1 - j0 + 1;
  }
  return s;
}

// The grey levels of a bitmap's clipped window copied into a buffer, then summed.
template <bool kContrast>
Sums DiscSums(const Bitmap24& f, const Window& w) {
  std::array<std::uint8_t, kSide * kSide> buf;
  const int ww = w.Right - w.Left + 1, wh = w.Bottom - w.Top + 1;
  for (int r = 0; r < wh; ++r) {
    const std::uint8_t* p = f.Pixel(w.Left, w.Top + r);
    std::uint8_t* b = buf.data() + r * kSide;
    for (int c = 0; c < ww; ++c, p += 3) b[c] = static_cast<std::uint8_t>(Grey(p));
  }
  return DiscSums<kContrast>(buf.data(), kSide, ww, wh);
}

AreaMeasure ToMeasure(const Sums& s) {
  const double n = s.Count > 0 ? static_cast<double>(s.Count) : 1.0;
  return {static_cast<float>(s.Contrast / n), static_cast<float>(s.Value / n)};
}

}  // namespace

AreaMeasure MeasureArea(const Bitmap24& frame, double px, double py) {
  if (frame.Empty()) return {};
  return ToMeasure(DiscSums<true>(frame, ClippedWindow(frame, RoundInt(px), RoundInt(py))));
}

void GreyLevels(const Bitmap24& frame, std::vector<std::uint8_t>& levels) {
  levels.resize(static_cast<size_t>(frame.Width()) * static_cast<size_t>(frame.Height()));
  const std::uint8_t* p = frame.Data();
  for (size_t i = 0; i < levels.size(); ++i, p += 3) levels[i] = static_cast<std::uint8_t>(Grey(p));
}

AreaMeasure MeasureArea(const std::vector<std::uint8_t>& levels, int width, int height, double px, double py) {
  if (levels.empty() || width <= 0 || height <= 0) return {};
  const int x = RoundInt(px), y = RoundInt(py);
  const Window w{std::max(x - kHalf, 0), std::max(y - kHalf, 0), std::min(x + kHalf, width - 1),
                 std::min(y + kHalf, height - 1)};
  if (w.Left > w.Right || w.Top > w.Bottom) return {};
  return ToMeasure(DiscSums<true>(levels.data() + static_cast<size_t>(w.Top) * width + w.Left, width,
                                  w.Right - w.Left + 1, w.Bottom - w.Top + 1));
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
