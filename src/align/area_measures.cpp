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

// Sums over the disc of a window whose grey levels start at `base` (the window's top-left
// pixel) with `stride` between rows; ring reads stay inside the window.
template <bool kContrast>
inline __attribute__((always_inline)) Sums DiscSumsOf(const std::uint8_t* base, std::ptrdiff_t stride, int ww, int wh) {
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
        const std::uint8_t* other = row + o[0] + o[1] * stride;
        for (int j = j0; j <= j1; ++j) contrast += std::abs(int{row[j]} - int{other[j]});
      }
      s.Contrast += contrast;
    }
    s.Count += j1 - j0 + 1;
  }
  return s;
}

template <bool kContrast>
Sums DiscSums(const std::uint8_t* base, std::ptrdiff_t stride, int ww, int wh) {
  return DiscSumsOf<kContrast>(base, stride, ww, wh);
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

namespace {

// The ring contrast of every pixel whose ring lies inside the image (0 elsewhere).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void RingContrast(const std::uint8_t* v, std::uint16_t* c, int w, int h) {
  // Every value written: 0 in the two border rows and columns, the ring's sum inside; one
  // pass over each row with the twelve neighbours summed in registers.
  std::fill(c, c + 2 * static_cast<std::ptrdiff_t>(w), std::uint16_t{0});
  std::fill(c + static_cast<std::ptrdiff_t>(h - 2) * w, c + static_cast<std::ptrdiff_t>(h) * w, std::uint16_t{0});
  for (int y = 2; y < h - 2; ++y) {
    const std::uint8_t* r = v + static_cast<std::ptrdiff_t>(y) * w;
    const std::uint8_t* u2 = r - 2 * static_cast<std::ptrdiff_t>(w);
    const std::uint8_t* u1 = r - w;
    const std::uint8_t* d1 = r + w;
    const std::uint8_t* d2 = r + 2 * static_cast<std::ptrdiff_t>(w);
    std::uint16_t* out = c + static_cast<std::ptrdiff_t>(y) * w;
    out[0] = out[1] = out[w - 2] = out[w - 1] = 0;
    for (int x = 2; x < w - 2; ++x) {
      const int a = r[x];
      const int sum = std::abs(a - u2[x - 1]) + std::abs(a - u2[x]) + std::abs(a - u2[x + 1]) + std::abs(a - u1[x - 2]) +
                      std::abs(a - u1[x + 2]) + std::abs(a - r[x - 2]) + std::abs(a - r[x + 2]) + std::abs(a - d1[x - 2]) +
                      std::abs(a - d1[x + 2]) + std::abs(a - d2[x - 1]) + std::abs(a - d2[x]) + std::abs(a - d2[x + 1]);
      out[x] = static_cast<std::uint16_t>(sum);
    }
  }
}

// The grey level of each of n B G R pixels.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void GreyLevels(const std::uint8_t* __restrict bgr, std::uint8_t* __restrict out, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const unsigned sum = unsigned{bgr[3 * i]} + bgr[3 * i + 1] + bgr[3 * i + 2];
    out[i] = static_cast<std::uint8_t>(sum / 3);
  }
}

// Sums of grey level and contrast over the disc of a window of the maps.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
Sums MapSums(const std::uint8_t* levels, const std::uint16_t* contrast, int stride, int ww, int wh) {
  Sums s;
  for (int i = 3; i <= wh - 5; ++i) {
    const int j0 = std::max(kDisc.First[static_cast<size_t>(i)], 3);
    const int j1 = std::min(kDisc.Last[static_cast<size_t>(i)], ww - 5);
    if (j0 > j1) continue;
    const std::uint8_t* lv = levels + static_cast<std::ptrdiff_t>(i) * stride;
    const std::uint16_t* cv = contrast + static_cast<std::ptrdiff_t>(i) * stride;
    int value = 0, con = 0;
    for (int j = j0; j <= j1; ++j) {
      value += lv[j];
      con += cv[j];
    }
    s.Value += value;
    s.Contrast += con;
    s.Count += j1 - j0 + 1;
  }
  return s;
}

}  // namespace

void AreaMaps::Build(const Bitmap24& frame) {
  width_ = frame.Width();
  height_ = frame.Height();
  const size_t n = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  levels_.resize(n);
  GreyLevels(frame.Data(), levels_.data(), n);
  BuildContrast();
}

void AreaMaps::BuildContrast() {
  const size_t n = levels_.size();
  if (width_ >= 5 && height_ >= 5) {
    contrast_.resize(n);  // every value is written
    RingContrast(levels_.data(), contrast_.data(), width_, height_);
  } else {
    contrast_.assign(n, 0);
  }
}

void AreaMaps::Build(const Plane<std::uint8_t>& grey) {
  width_ = grey.Width();
  height_ = grey.Height();
  const size_t n = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  levels_.resize(n);
  for (int y = 0; y < height_; ++y) std::copy_n(grey.Row(y), width_, levels_.data() + static_cast<size_t>(y) * width_);
  BuildContrast();
}

AreaMeasure AreaMaps::Measure(double px, double py) const {
  if (width_ <= 0 || height_ <= 0) return {};
  const int x = RoundInt(px), y = RoundInt(py);
  const Window w{std::max(x - kHalf, 0), std::max(y - kHalf, 0), std::min(x + kHalf, width_ - 1),
                 std::min(y + kHalf, height_ - 1)};
  if (w.Left > w.Right || w.Top > w.Bottom) return {};
  const size_t origin = static_cast<size_t>(w.Top) * width_ + w.Left;
  return ToMeasure(MapSums(levels_.data() + origin, contrast_.data() + origin, width_, w.Right - w.Left + 1,
                           w.Bottom - w.Top + 1));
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
