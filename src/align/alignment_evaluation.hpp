// What the driver makes of an alignment run once every job is done: brightness offsets,
// the average geometry of the points, rotation and distortion per frame, the quality
// rankings and the frame list in quality order. Frames that were not aligned (disabled,
// or not reached before a cancel) take part in no average and sort after every aligned
// frame.
#pragma once
#include <cstdint>
#include <vector>

namespace lumivane {
class Session;
struct QualityRecord;
}  // namespace lumivane

namespace lumivane::align {

// IntensityOffset = mean brightness minus the frame's, shifted so the brightest frame has 0,
// over the frames whose flag is set (the others get 0).
void ComputeIntensityOffsets(Session& s, const std::vector<std::uint8_t>& frames);

// AverageGeometry of points 1..n over the aligned frames.
void ComputeAverageGeometry(Session& s, const std::vector<std::uint8_t>& aligned);

// RotationAngle per aligned frame from points 1 and 2, relative to frame 0 (0 with one point).
void ComputeRotation(Session& s, const std::vector<std::uint8_t>& aligned);

// Distortion and DistortionScore per aligned frame.
void ComputeDistortion(Session& s, const std::vector<std::uint8_t>& aligned);

// Sorts records by descending quality; equal qualities keep ascending frame order, and
// records whose frame is not aligned come after all others.
void SortQualityOrder(std::vector<QualityRecord>& order, int count, const std::vector<std::uint8_t>& aligned);

// QualityRank of every point in every frame, then QualityOrder by frame quality and the
// quality-sorted view; aligned frames are ticked (Excluded cleared), the others not.
void RankFrames(Session& s, const std::vector<std::uint8_t>& aligned);

// The scan area over the aligned frames' integer shifts.
void ComputeScanArea(Session& s, const std::vector<std::uint8_t>& aligned);

}  // namespace lumivane::align
