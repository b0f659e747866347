/*
 * Turns the per-frame, per-point results of an alignment run into frame-level figures. Every
 * function takes a vector of aligned flags indexed by frame, and a frame counts as aligned only
 * when its index lies inside that vector and its flag is nonzero. Point results are read through
 * row pointers indexed 1..n, with offsets measured against point 1. ComputeAverageGeometry's
 * result feeds ComputeDistortion, and RankFrames fills each point's QualityRank and then leaves
 * QualityOrder sorted by frame quality.
 */
#include "align/alignment_evaluation.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>


namespace lumivane::align {

namespace {
bool Flag(const std::vector<std::uint8_t>& v, int f) { return f >= 0 && f < static_cast<int>(v.size()) && v[static_cast<size_t>(f)]; }
}  // namespace

void ComputeIntensityOffsets(FrameList& list, const std::vector<std::uint8_t>& frames) {
  auto& e = list.Entries;
  const int count = list.FrameCount;
  double sum = 0;
  int used = 0;
  for (int f = 0; f < count; ++f)
    if (Flag(frames, f)) sum += e[static_cast<size_t>(f)].MeanBrightness, ++used;
  const double avg = used ? sum / used : 0.0;
  // smallest ends as avg minus the brightest flagged frame, so every offset is nonnegative:
  // brightness 100, 110 and 120 gives avg 110, smallest -10 and offsets 20, 10 and 0.
  double smallest = 655350.0;
  for (int f = 0; f < count; ++f)
    if (Flag(frames, f)) smallest = std::min(smallest, avg - e[static_cast<size_t>(f)].MeanBrightness);
  for (int f = 0; f < count; ++f)
    e[static_cast<size_t>(f)].IntensityOffset =
        Flag(frames, f) ? static_cast<float>(avg - e[static_cast<size_t>(f)].MeanBrightness - smallest) : 0.0f;
}

AverageGeometry ComputeAverageGeometry(const AlignmentRun& run, const std::vector<std::uint8_t>& aligned) {
  const int n = run.PointCount(), count = run.Frames.FrameCount;
  AverageGeometry average;
  average.Clear();
  int used = 0;
  std::vector<double> sx(static_cast<size_t>(n + 1), 0.0), sy(static_cast<size_t>(n + 1), 0.0);
  for (int f = 0; f < count; ++f) {
    if (!Flag(aligned, f)) continue;
    ++used;
    const PointShift* row = run.Results.Row(f);
    for (int k = 1; k <= n; ++k) {
      // Offsets taken relative to point 1 cancel the frame's common shift, so point 1's own
      // average is always 0.
      sx[static_cast<size_t>(k)] += row[k].RawShiftX - row[1].RawShiftX;
      sy[static_cast<size_t>(k)] += row[k].RawShiftY - row[1].RawShiftY;
    }
  }
  // With no aligned frame the sums stay 0, and dividing by 1 gives zero averages.
  const double d = std::max(used, 1);
  for (int k = 1; k <= n; ++k)
    average[k] = {static_cast<float>(sx[static_cast<size_t>(k)] / d), static_cast<float>(sy[static_cast<size_t>(k)] / d)};
  return average;
}

void ComputeRotation(AlignmentRun& run, const std::vector<std::uint8_t>& aligned) {
  const int n = run.PointCount(), count = run.Frames.FrameCount;
  auto& e = run.Frames.Entries;
  // Cleared first, so frame 0 and every frame skipped below read 0.
  for (int f = 0; f < count; ++f) e[static_cast<size_t>(f)].RotationAngle = 0.0f;
  if (n < 2) return;  // one point shows no rotation
  const AlignPoint p1 = run.Points[1], p2 = run.Points[2];
  auto angle = [&](int f) {
    const PointShift* row = run.Results.Row(f);
    const double x1 = p1.X + row[1].RawShiftX, y1 = p1.Y + row[1].RawShiftY;
    const double x2 = p2.X + row[2].RawShiftX, y2 = p2.Y + row[2].RawShiftY;
    return std::atan2(y1 - y2, x1 - x2) * 180.0 / M_PI;
  };
  // The reference angle is frame 0's, whether or not frame 0 is flagged.
  const double a0 = angle(0);
  for (int f = 1; f < count; ++f) {
    if (!Flag(aligned, f)) continue;
    // The same turn, told in -180..180: a pair of points lying nearly level would otherwise
    // jump by 360 degrees between frames.
    double d = angle(f) - a0;
    while (d > 180) d -= 360;
    while (d <= -180) d += 360;
    // For a0 = 179 and a frame angle of -179, d starts at -358 and leaves the loops as 2.
    e[static_cast<size_t>(f)].RotationAngle = static_cast<float>(d);
  }
}

void ComputeDistortion(AlignmentRun& run, const AverageGeometry& average, const std::vector<std::uint8_t>& aligned) {
  const int n = run.PointCount(), count = run.Frames.FrameCount;
  auto& e = run.Frames.Entries;
  double largest = 0;
  for (int f = 0; f < count; ++f) {
    double d = 0;
    if (Flag(aligned, f)) {
      const PointShift* row = run.Results.Row(f);
      // Point 1 is skipped: its offset to itself is always 0, and so is its average.
      for (int k = 2; k <= n; ++k) {
        const double dx = average[k].X - (row[k].RawShiftX - row[1].RawShiftX);
        const double dy = average[k].Y - (row[k].RawShiftY - row[1].RawShiftY);
        d += dx * dx + dy * dy;
      }
    }
    e[static_cast<size_t>(f)].Distortion = static_cast<float>(d);
    largest = std::max(largest, static_cast<double>(e[static_cast<size_t>(f)].Distortion));
  }
  // The score runs the other way, so the least distorted frame scores highest: distortions 4 and 1
  // give scores 0 and 3, and unaligned frames get 0.
  for (int f = 0; f < count; ++f)
    e[static_cast<size_t>(f)].DistortionScore =
        Flag(aligned, f) ? static_cast<float>(largest - e[static_cast<size_t>(f)].Distortion) : 0.0f;
}

void SortQualityOrder(std::vector<QualityRecord>& order, int count, const std::vector<std::uint8_t>& aligned) {
  count = std::min(count, static_cast<int>(order.size()));
  // stable_sort keeps the incoming order among equal keys; RankFrames fills the records in frame
  // order, and that is where the ascending frame order among equal qualities comes from.
  std::stable_sort(order.begin(), order.begin() + count, [&](const QualityRecord& a, const QualityRecord& b) {
    const bool aa = Flag(aligned, a.Frame), ab = Flag(aligned, b.Frame);
    if (aa != ab) return aa;
    return a.Quality > b.Quality;
  });
}

void RankFrames(AlignmentRun& run, const std::vector<std::uint8_t>& aligned) {
  const int n = run.PointCount(), count = run.Frames.FrameCount;
  std::vector<QualityRecord>& order = run.Frames.QualityOrder;
  if (static_cast<int>(order.size()) < count) order.resize(static_cast<size_t>(count));
  for (int k = 1; k <= n; ++k) {
    for (int f = 0; f < count; ++f) order[static_cast<size_t>(f)] = {f, run.Results(f, k).Quality, 0};
    SortQualityOrder(order, count, aligned);
    // Rank 0 is the point's best aligned frame.
    for (int r = 0; r < count; ++r) run.Results(order[static_cast<size_t>(r)].Frame, k).QualityRank = r;
  }
  // Sorting by frame quality last leaves QualityOrder in that order once the function returns.
  for (int f = 0; f < count; ++f) order[static_cast<size_t>(f)] = {f, run.Frames.Entries[static_cast<size_t>(f)].Quality, 0};
  SortQualityOrder(order, count, aligned);
  for (int f = 0; f < count; ++f) run.Frames.Entries[static_cast<size_t>(f)].Excluded = Flag(aligned, f) ? 0 : 1;
}

ScanArea ComputeScanArea(const AlignmentRun& run, const std::vector<std::uint8_t>& aligned) {
  const int n = run.PointCount(), count = run.Frames.FrameCount;
  ScanArea a;
  a.Reset();
  for (int f = 0; f < count; ++f) {
    if (!Flag(aligned, f)) continue;
    const PointShift* row = run.Results.Row(f);
    for (int k = 1; k <= n; ++k) {
      a.MinShiftX = std::min(a.MinShiftX, row[k].ShiftX);
      a.MaxShiftX = std::max(a.MaxShiftX, row[k].ShiftX);
      a.MinShiftY = std::min(a.MinShiftY, row[k].ShiftY);
      a.MaxShiftY = std::max(a.MaxShiftY, row[k].ShiftY);
    }
  }
  // Exists is set even when no frame was aligned, leaving the bounds as Reset made them.
  a.Exists = true;
  return a;
}

}  // namespace lumivane::align
