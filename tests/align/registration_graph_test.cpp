// The registration graph's series: quality relative to the best by rank, the point's
// difference by rank, -1 for frames left out or failed tracks.
#include "align/registration_graph.hpp"

#include <gtest/gtest.h>

#include "session/session.hpp"

namespace lumivane::align {

TEST(RegistrationGraph, QualityFallsFromOneAndGapsAreMinusOne) {
  Session s;
  s.Frames.FrameCount = 4;
  s.Frames.ResizeEntries(5);
  s.Alignment.FramePointResults.Resize(5, 3);
  const int frames[] = {2, 0, 3, 1};
  const float quality[] = {8, 6, 4, 2};
  for (int r = 0; r < 4; ++r) s.Frames.QualityOrder[static_cast<size_t>(r)] = {frames[r], quality[r], 0};
  for (int f = 0; f < 4; ++f) s.Alignment.FramePointResults(f, 1).Difference = 0.5f * (f + 1);
  EXPECT_TRUE(RegistrationGraph(s).Quality.empty());  // not sorted yet
  s.Alignment.QualitySortedView = true;
  s.Frames.Entries[3].Excluded = 1;                                        // rank 2
  s.Alignment.FramePointResults(1, 1).Difference = PointShift::kFailedDifference;  // rank 3
  const RegistrationSeries g = RegistrationGraph(s);
  EXPECT_EQ(g.Quality, (std::vector<double>{1.0, 0.75, 0.5, 0.25}));
  EXPECT_EQ(g.Difference, (std::vector<double>{1.5, 0.5, -1, -1}));
  EXPECT_DOUBLE_EQ(g.DifferenceMax, 1.5);
  for (auto& q : s.Frames.QualityOrder) q.Quality = 0;
  EXPECT_EQ(RegistrationGraph(s).Quality, (std::vector<double>{0, 0, 0, 0}));  // divisor 1
  s.Frames.FrameCount = 2;
  EXPECT_TRUE(RegistrationGraph(s).Quality.empty());  // two frames: no graph
}

}  // namespace lumivane::align
