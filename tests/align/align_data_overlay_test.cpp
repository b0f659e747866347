// The alignment data overlay: each point's residual motion against the others, measured on
// shifts made by hand.
#include <gtest/gtest.h>

#include "align/align_data_overlay.hpp"
#include "session/session.hpp"

namespace lumivane::align {
namespace {

// Three frames, points at x = 50 down one column; point k's x shift per frame.
void Shift(Session& s, const std::vector<std::vector<int>>& shiftX) {
  const int frames = 3, points = static_cast<int>(shiftX.size());
  s.Frames.FrameCount = frames;
  s.Frames.ResizeEntries(frames + 1);
  s.Alignment.FramePointResults.Resize(frames + 1, points + 1);
  s.Alignment.AlignedFrames.assign(frames, 1);
  for (int k = 1; k <= points; ++k) {
    s.AlignPoints.Append({50.0f, float(10 + 20 * k)});
    for (int f = 0; f < frames; ++f) {
      PointShift& r = s.Alignment.FramePointResults(f, k);
      r.ShiftX = shiftX[size_t(k - 1)][size_t(f)];
      r.RawShiftX = float(r.ShiftX);
    }
  }
  s.AlignState = AlignStage::Aligned;
}

TEST(AlignData, EachPointsResidualAgainstTheMeanOfAllPoints) {
  // Frame 1: the mean shift is 2, so points 1 and 2 lag by 1 and point 3 leads by 2.
  Session s;
  Shift(s, {{0, 1, 2}, {0, 1, 2}, {0, 4, 2}});
  const std::vector<double> spread = ResidualSpread(s);
  ASSERT_EQ(spread.size(), 4u);
  EXPECT_NEAR(spread[1], 0.75, 1e-9);
  EXPECT_NEAR(spread[2], 0.75, 1e-9);
  EXPECT_NEAR(spread[3], 1.5, 1e-9);
  // Points that moved together: no residual, and no division by nothing.
  Session together;
  Shift(together, {{0, 1, 2}, {0, 1, 2}});
  EXPECT_EQ(ResidualSpread(together)[2], 0.0);
  // A frame that was not aligned does not count.
  s.Alignment.AlignedFrames[1] = 0;
  EXPECT_EQ(ResidualSpread(s)[3], 0.0);
}

TEST(AlignData, TheResidualIsDrawnFiveTimesEnlargedFromThePoint) {
  Session s;
  Shift(s, {{0, 1, 2}, {0, 1, 2}, {0, 4, 2}});
  Bitmap24 picture(100, 100);
  // Frame 0 has no shift: point 3 (at 50, 69 on the picture) gets a yellow line to x = 60.
  ASSERT_TRUE(DrawAlignData(s, 0, picture));
  const std::uint8_t* p = picture.Pixel(55, 69);
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[1], 255);
  EXPECT_EQ(p[2], 255);
  EXPECT_EQ(picture.Pixel(55, 29)[1], 0);  // point 1 lags: its line runs to the left
  // Before alignment nothing is drawn.
  s.AlignState = AlignStage::Opened;
  Bitmap24 clean(100, 100);
  EXPECT_FALSE(DrawAlignData(s, 0, clean));
  EXPECT_EQ(clean, Bitmap24(100, 100));
}

}  // namespace
}  // namespace lumivane::align
