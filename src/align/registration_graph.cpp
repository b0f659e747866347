/*
 * Builds the per-rank quality and difference series for one alignment point, from the
 * quality-sorted frame list and the per-frame point results.
 */
#include "align/registration_graph.hpp"

#include <algorithm>

#include "session/session.hpp"

namespace lumivane::align {

RegistrationSeries RegistrationGraph(const Session& s, int point) {
  RegistrationSeries g;
  const FrameList& f = s.Frames;
  const int count = std::min(f.FrameCount, static_cast<int>(f.QualityOrder.size()));
  if (count < 3 || !s.Alignment.QualitySortedView) return g;
  double top = 0;
  for (int r = 0; r < count; ++r) top = std::max(top, static_cast<double>(f.QualityOrder[static_cast<size_t>(r)].Quality));
  // An all-zero quality list divides by 1 so no NaN appears; otherwise qualities 8, 6, 4 become 1,
  // 0.75, 0.5.
  if (top == 0) top = 1;
  const auto& results = s.Alignment.FramePointResults;
  for (int r = 0; r < count; ++r) {
    const QualityRecord& q = f.QualityOrder[static_cast<size_t>(r)];
    g.Quality.push_back(q.Quality / top);
    double d = -1;
    // Unticked frames, indices outside the result table and failed tracks all stay at -1 and do
    // not raise DifferenceMax.
    const bool inTable = q.Frame >= 0 && q.Frame < results.Rows() && point >= 0 && point < results.Columns();
    if (inTable && f.Ticked(q.Frame)) {
      const float v = results(q.Frame, point).Difference;
      if (v != PointShift::kFailedDifference) {
        d = v;
        g.DifferenceMax = std::max(g.DifferenceMax, d);
      }
    }
    g.Difference.push_back(d);
  }
  return g;
}

}  // namespace lumivane::align
