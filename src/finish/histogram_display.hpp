// What the histogram window draws: the display histograms averaged over a window of bins,
// and where the stretch markers stand in the view range.
#pragma once
#include <array>
#include <cstdint>

#include "session/finish_types.hpp"
#include "session/wavelet_types.hpp"

namespace lumivane::finish {

// Marker positions run 0..1024 over the view range of an entry.
inline constexpr int kMarkerScale = 1024;

// Bin j (1..255) as drawn with smoothing s (HistoSmoother): the mean of the counts of bins
// j - s .. j + s that lie within s .. 255 - s (the sum itself when none does). Bin 0 is 0.
std::array<double, 256> SmoothedHistogram(const std::array<std::int32_t, kDisplayHistogramBins>& counts, int s);

// The value a marker at `position` stands for in entry k's view range.
double MarkerValue(const StretchBounds& b, int k, int position);

// The marker position of value v in entry k's view range (the range rounded, 1 when empty).
int MarkerOfValue(const StretchBounds& b, int k, double v);

}  // namespace lumivane::finish
