// What the histogram window draws and where its markers stand.
#include <gtest/gtest.h>

#include "finish/histogram_display.hpp"
#include "finish/histogram_stretch.hpp"

namespace lumivane::finish {

TEST(HistogramDisplay, SmoothingAveragesTheUsableBinsAndKeepsTheEnds) {
  std::array<std::int32_t, kDisplayHistogramBins> counts{};
  for (int j = 0; j < 256; ++j) counts[static_cast<size_t>(j)] = j;
  const auto one = SmoothedHistogram(counts, 1);
  EXPECT_DOUBLE_EQ(one[100], 100.0);           // a straight line keeps its values inside
  EXPECT_DOUBLE_EQ(one[1], (1 + 2) / 2.0);     // bin 0 lies below s = 1
  EXPECT_DOUBLE_EQ(one[255], 254.0);           // only bin 254 is usable
  EXPECT_DOUBLE_EQ(one[0], 0.0);
  std::array<std::int32_t, kDisplayHistogramBins> spike{};
  spike[128] = 150;
  const auto seven = SmoothedHistogram(spike, 7);
  EXPECT_DOUBLE_EQ(seven[128], 10.0);          // spread over 15 bins
  EXPECT_DOUBLE_EQ(seven[121], 10.0);
  EXPECT_DOUBLE_EQ(seven[120], 0.0);
  EXPECT_DOUBLE_EQ(seven[255], 0.0);           // no usable bin: 0 / 1
}

TEST(HistogramDisplay, AfterAStretchTheMarkersSpanTheStretchedRange) {
  StretchBounds b;
  EXPECT_DOUBLE_EQ(MarkerValue(b, StretchBounds::kAll, 512), 127.5);
  ApplyStretch(b, StretchBounds::kAll, 20, 200);
  EXPECT_DOUBLE_EQ(MarkerValue(b, StretchBounds::kAll, 512), 110.0);  // the low marker to the middle
  EXPECT_DOUBLE_EQ(MarkerValue(b, StretchBounds::kRed, 1024), 200.0);
  EXPECT_EQ(MarkerOfValue(b, StretchBounds::kAll, 110), 512);
  EXPECT_EQ(MarkerOfValue(b, StretchBounds::kAll, 200), 1024);
  b.HistoViewHigh[StretchBounds::kGreen] = b.HistoViewLow[StretchBounds::kGreen];  // an empty view counts 1 wide
  EXPECT_EQ(MarkerOfValue(b, StretchBounds::kGreen, b.HistoViewLow[StretchBounds::kGreen] + 1), 1024);
}

}  // namespace lumivane::finish
