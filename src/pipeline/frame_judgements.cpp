/*
 * Builds one judgement row per frame after alignment and renders the rows as JSON or as a terminal
 * table. JudgeFrames reads quality, point 1's tracking difference and the quality order from the
 * session, then fills Relative and Stacked. JudgementsJson and JudgementsTable only format those
 * rows, so JudgeFrames runs first.
 */
#include "pipeline/frame_judgements.hpp"

#include <algorithm>
#include <cstdio>

#include "session/session.hpp"

namespace lumivane::pipeline {

std::vector<FrameJudgement> JudgeFrames(const Session& s, const std::vector<int>& stacked) {
  const int count = s.Frames.FrameCount;
  // A negative FrameCount gives an empty vector, and the loop below then does nothing.
  std::vector<FrameJudgement> rows(static_cast<size_t>(std::max(count, 0)));
  for (int f = 0; f < count; ++f) {
    FrameJudgement& j = rows[static_cast<size_t>(f)];
    j.Frame = f;
    if (f < static_cast<int>(s.Frames.Entries.size())) j.Quality = s.Frames.Entries[static_cast<size_t>(f)].Quality;
    // Difference stays at its default -1 when no point is placed or frame f has no result for
    // point 1.
    if (s.AlignPoints.AlignPointCount >= 1 && s.Alignment.FramePointResults.Contains(f, 1)) {
      const float d = s.Alignment.FramePointResults(f, 1).Difference;
      j.Difference = d >= PointShift::kFailedDifference ? -1.0 : d;
    }
  }
  const auto& order = s.Frames.QualityOrder;
  // Ranks are filled only in the quality-sorted view, so otherwise every Rank stays -1. If a frame
  // appears twice in the order, its first position counts because of the Rank < 0 check.
  if (s.Alignment.QualitySortedView) {
    for (int r = 0; r < count && r < static_cast<int>(order.size()); ++r) {
      const int f = order[static_cast<size_t>(r)].Frame;
      if (f >= 0 && f < count && rows[static_cast<size_t>(f)].Rank < 0) rows[static_cast<size_t>(f)].Rank = r;
    }
  }
  // Best starts at 0, so when every quality is 0 or below, every Relative is 0. For example,
  // qualities 2 and 4 give 0.5 and 1.0.
  double best = 0;
  for (const FrameJudgement& j : rows) best = std::max(best, j.Quality);
  for (FrameJudgement& j : rows) j.Relative = best > 0 ? j.Quality / best : 0.0;
  // Indices outside 0..count-1 in `stacked` are ignored.
  for (int f : stacked)
    if (f >= 0 && f < count) rows[static_cast<size_t>(f)].Stacked = true;
  return rows;
}

std::string JudgementsJson(const std::vector<FrameJudgement>& rows, bool withStacked) {
  std::string out = "[";
  char line[200];
  for (size_t i = 0; i < rows.size(); ++i) {
    const FrameJudgement& j = rows[i];
    std::snprintf(line, sizeof line, "%s{\"frame\": %d, \"rank\": %d, \"quality\": %.6g, \"relative\": %.4f, \"difference\": %.4f",
                  i ? ", " : "", j.Frame, j.Rank, j.Quality, j.Relative, j.Difference);
    out += line;
    if (withStacked) out += j.Stacked ? ", \"stacked\": true" : ", \"stacked\": false";
    out += "}";
  }
  return out + "]";
}

std::string JudgementsTable(const std::vector<FrameJudgement>& rows, bool withStacked) {
  std::string out = withStacked ? "frame   rank  quality     relative  difference  stacked\n"
                                : "frame   rank  quality     relative  difference\n";
  char line[160];
  for (const FrameJudgement& j : rows) {
    std::snprintf(line, sizeof line, "%5d  %5d  %-10.6g  %8.4f  %10.4f", j.Frame, j.Rank, j.Quality, j.Relative, j.Difference);
    out += line;
    if (withStacked) out += j.Stacked ? "  yes" : "  no";
    out += "\n";
  }
  return out;
}

}  // namespace lumivane::pipeline
