/*
 * Helpers for the histogram window. One is a moving average of the display histogram's bins. The
 * others convert between marker positions on a 0..kMarkerScale scale and values in an entry's view
 * range. MarkerOfValue undoes MarkerValue only up to the rounding of the range.
 */
#include "finish/histogram_display.hpp"

#include "session/rounding.hpp"

namespace lumivane::finish {

std::array<double, 256> SmoothedHistogram(const std::array<std::int32_t, kDisplayHistogramBins>& counts, int s) {
  std::array<double, 256> out{};
  for (int j = 1; j <= 255; ++j) {
    double sum = 0;
    int used = 0;
    for (int i = -s; i <= s; ++i) {
      const int bin = j + i;
      // Near the edges fewer bins count. With s = 2 and j = 1 the window is -1..3, but only bins 2
      // and 3 are averaged.
      if (bin < s || bin > 255 - s) continue;
      sum += counts[static_cast<size_t>(bin)];
      ++used;
    }
    // When no bin is used the sum is still 0, so dividing by 1 gives 0.
    out[static_cast<size_t>(j)] = sum / (used > 0 ? used : 1);
  }
  return out;
}

double MarkerValue(const StretchBounds& b, int k, int position) {
  const size_t e = static_cast<size_t>(k);
  // With a view of 0..255, position 512 stands for 127.5.
  return b.HistoViewLow[e] + static_cast<double>(position) / kMarkerScale * (b.HistoViewHigh[e] - b.HistoViewLow[e]);
}

int MarkerOfValue(const StretchBounds& b, int k, double v) {
  const size_t e = static_cast<size_t>(k);
  int d = RoundInt(b.HistoViewHigh[e] - b.HistoViewLow[e]);
  // A range that rounds to 0 becomes 1, which avoids a division by zero.
  if (d == 0) d = 1;
  return RoundInt((v - b.HistoViewLow[e]) / d * kMarkerScale);
}

}  // namespace lumivane::finish
