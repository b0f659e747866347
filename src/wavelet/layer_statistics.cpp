/*
 * Works out the figures the sharpening tools read from the stack and its layers. MaxRinging takes
 * the largest LocalDeviation over the planes. Layer1Statistics stores each channel's extremes and
 * histogram of layer 1 in DenoiseState. Layer1Thresholds must come after it, because it reads
 * those extremes and that histogram to set the denoise thresholds. DrawLayer paints one layer into
 * a bitmap, green for positive values and red for negative ones.
 */
#include "wavelet/layer_statistics.hpp"

#include <algorithm>
#include <cmath>

#include "session/rounding.hpp"
#include "wavelet/recombination.hpp"

namespace lumivane::wavelet {

// Only channels 0..2 are scanned, and a plane smaller than w x h is skipped; if all are skipped
// the result is 0.
float MaxRinging(const std::array<FloatPlane, kWaveletChannels>& planes, int w, int h) {
  float top = 0;
  for (int c = 0; c < 3; ++c) {
    const FloatPlane& p = planes[static_cast<size_t>(c)];
    if (p.Width() < w || p.Height() < h) continue;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) top = std::max(top, LocalDeviation(p, w, h, x, y));
  }
  return top;
}

void Layer1Statistics(const std::array<FloatPlane, kWaveletChannels>& layer1, int aw, int ah, DenoiseState& d) {
  for (size_t c = 0; c < 3; ++c) {
    const FloatPlane& layer = layer1[c];
    ChannelDenoiseStats& st = d.DenoiseStats[c];
    // With an empty area the extremes stay at these sentinels.
    st.Min = 1e10f;
    st.Max = -1e10f;
    for (int y = 0; y < ah; ++y)
      for (int x = 0; x < aw; ++x) {
        st.Min = std::min(st.Min, layer(x, y));
        st.Max = std::max(st.Max, layer(x, y));
      }
    // The extremes span 10000 bins, so Min lands in bin 0 and Max in bin 10000. Example: Min -2
    // and Max 3 give a bin of 0.0005, and a value of 0 goes to bin 4000. A flat or NaN range falls
    // back to 0.001 so the division stays finite.
    float bin = (st.Max - st.Min) / 10000.0f;
    if (!(bin > 0)) bin = 0.001f;
    auto& hist = d.Layer1Histogram[c];
    std::fill(hist.begin(), hist.end(), 0);
    for (int y = 0; y < ah; ++y)
      for (int x = 0; x < aw; ++x) {
        const int b = RoundInt((layer(x, y) - st.Min) / bin);
        if (b >= 0 && b < kLayer1HistogramBins) ++hist[static_cast<size_t>(b)];
      }
  }
}

void Layer1Thresholds(DenoiseState& d, int percent) {
  for (size_t ch = 0; ch < 3; ++ch) {
    const auto& hist = d.Layer1Histogram[ch];
    ChannelDenoiseStats& st = d.DenoiseStats[ch];
    // The bin width is computed exactly as in Layer1Statistics, so the thresholds come out in the
    // same units.
    float bin = (st.Max - st.Min) / 10000.0f;
    if (!(bin > 0)) bin = 0.001f;
    long long total = 0;
    int mode = 0;
    for (int b = 0; b < kLayer1HistogramBins; ++b) {
      total += hist[static_cast<size_t>(b)];
      // The mode is the first bin holding the largest count, since ties do not replace it.
      if (hist[static_cast<size_t>(b)] > hist[static_cast<size_t>(mode)]) mode = b;
    }
    // Bins beyond the table count 0; the walk ends when both sides are used up.
    auto count = [&](int b) { return b >= 0 && b < kLayer1HistogramBins ? hist[static_cast<size_t>(b)] : 0; };
    long long f = count(mode);
    int n = 0;
    while (true) {
      const int up = mode + n + 1, down = mode - n - 1;
      if (up >= kLayer1HistogramBins && down < 0) break;
      f += count(up) + count(down);
      // One more ring of bins is accepted only while the running count stays within percent of the
      // total. Example: percent 50, total 1000, mode 300 and the next pair 150 gives 450, so n =
      // 1. A further pair of 100 reaches 550, which exceeds 500, and the walk stops.
      if (static_cast<double>(percent) * static_cast<double>(total) / 100.0 >= static_cast<double>(f)) ++n;
      else break;
    }
    // The thresholds are symmetric about zero, not about the mode, and are n + 1 bins wide: n = 1
    // gives plus or minus 2 bins.
    st.Low = -(n + 1) * bin;
    st.High = (n + 1) * bin;
  }
}

// Planes are read relative to the area's corner. Scaling uses the extremes inside the area less a
// 10-pixel border, and the pixels are written at flipped image positions.
void DrawLayer(const std::array<FloatPlane, kWaveletChannels>& planes, const AreaRect& r, int w, int h,
               const LayerPreviewSettings& st, Bitmap24& bmp) {
  const bool mix = st.Mix;
  const LumWeights lw = st.Weights;
  auto value = [&](int ax, int ay) {
    if (!mix) return static_cast<double>(planes[1](ax, ay));
    return static_cast<double>(lw.G * planes[1](ax, ay) + lw.R * planes[0](ax, ay) + lw.B * planes[2](ax, ay));
  };
  double lo = 1e30, hi = -1e30;
  // In an area 20 pixels wide or less this loop never runs, so lo and hi keep their sentinels.
  for (int y = r.y0 + 10; y <= r.y1 - 10; ++y)
    for (int x = r.x0 + 10; x <= r.x1 - 10; ++x) {
      const double t = value(x - r.x0, y - r.y0);
      lo = std::min(lo, t);
      hi = std::max(hi, t);
    }
  double range = hi - lo;
  // That gives a negative range, or a zero range for a flat layer. Either way the fallback sets
  // range = 1 and lo = min(lo, 0): from the sentinel 1e30, lo becomes 0.
  if (!(range > 0)) range = 1, lo = std::min(lo, 0.0);
  const bool flipX = st.FlipX, flipY = st.FlipY;
  for (int y = r.y0; y <= r.y1; ++y)
    for (int x = r.x0; x <= r.x1; ++x) {
      const double t = value(x - r.x0, y - r.y0);
      const int v = std::clamp(RoundInt((t - lo) / range * 255), 0, 255);
      std::uint8_t* px = bmp.Pixel(flipX ? w - 1 - x : x, flipY ? h - 1 - y : y);
      px[0] = 0;
      // Example with lo = -4 and hi = 4: t = 4 gives v = 255 and full green, t = -4 gives v = 0
      // and full red, and t = 0 lights neither. Blue is always 0.
      px[1] = static_cast<std::uint8_t>(t > 0 ? v : 0);
      px[2] = static_cast<std::uint8_t>(t < 0 ? 255 - v : 0);
    }
}

}  // namespace lumivane::wavelet
