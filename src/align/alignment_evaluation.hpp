// What the driver makes of an alignment run once every job is done: brightness offsets,
// the average geometry of the points, rotation and distortion per frame, the quality
// rankings and the frame list in quality order. Frames that were not aligned (disabled,
// or not reached before a cancel) take part in no average and sort after every aligned
// frame.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "session/align_types.hpp"
#include "session/frame_list.hpp"

namespace lumivane::align {

// The records an alignment run leaves, as the evaluation reads and completes them: the
// frame list (offsets, rotation, distortion, order), each point's results per frame (their
// quality ranks) and the points.
struct AlignmentRun {
  FrameList& Frames;
  FramePointResults& Results;
  const AlignPoints& Points;
  // Points 1..PointCount() have results.
  int PointCount() const { return std::min(Points.AlignPointCount, Results.Columns() - 1); }
};

// IntensityOffset = mean brightness minus the frame's, shifted so the brightest frame has 0,
// over the frames whose flag is set (the others get 0).
void ComputeIntensityOffsets(FrameList& frames, const std::vector<std::uint8_t>& used);

// AverageGeometry of points 1..n over the aligned frames.
AverageGeometry ComputeAverageGeometry(const AlignmentRun& run, const std::vector<std::uint8_t>& aligned);

// RotationAngle per aligned frame from points 1 and 2, relative to frame 0 (0 with one point).
void ComputeRotation(AlignmentRun& run, const std::vector<std::uint8_t>& aligned);

// Distortion (from `average`) and DistortionScore per aligned frame.
void ComputeDistortion(AlignmentRun& run, const AverageGeometry& average, const std::vector<std::uint8_t>& aligned);

// Sorts records by descending quality; equal qualities keep ascending frame order, and
// records whose frame is not aligned come after all others.
void SortQualityOrder(std::vector<QualityRecord>& order, int count, const std::vector<std::uint8_t>& aligned);

// QualityRank of every point in every frame, then QualityOrder by frame quality; aligned
// frames are ticked (Excluded cleared), the others not.
void RankFrames(AlignmentRun& run, const std::vector<std::uint8_t>& aligned);

// The scan area over the aligned frames' integer shifts.
ScanArea ComputeScanArea(const AlignmentRun& run, const std::vector<std::uint8_t>& aligned);

}  // namespace lumivane::align
