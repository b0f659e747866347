// Frame alignment: every enabled frame, every alignment point, tracked against the
// reference with pyramidal Lucas-Kanade optical flow on the worker pool; then the
// evaluation of the run (brightness offsets, average geometry, rotation, distortion,
// quality rankings, the frame list in quality order) and the frame preselection.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "session/align_types.hpp"

namespace lumivane {
class Controls;
class Session;
}  // namespace lumivane

namespace lumivane::align {

struct AlignSettings {
  int Levels = 2;            // MultiScaleLevels
  int CoarseHalfWindow = 41; // MultiScaleSearcharea + 1
  int CoarsePoints = 20;     // MaxMultiScalePoints
  int FineHalfWindow = 31;   // BlockScan1 + 1
  int MaxMove = 5;
  bool Disqualify = false;   // DisqualAp
  bool Predict = true;       // Initial_guess
  bool Gravity = false;      // GravityCentre
  int GravityLo = 0;
  bool Smooth = false;
  int SmoothSize = 15;       // odd
  bool Derotate = false;
  bool ShowAlign = false;
};
AlignSettings ReadAlignSettings(const Controls& c);

// The align button: takes the preview position as the reference frame, filters the
// unfiltered reference once into the filtered reference and runs AlignAll when the
// recording has more than one frame. Needs points. The limit and the stack that "Align,
// limit and stack" asks for are run after it by the caller (pipeline::AlignAndFollowOn).
void Start_Alignment(Session& s);

// AlignLK, then the scan area of the run; AlignState 3.
void AlignAll(Session& s);

// The driver: sizes and clears the result tables, runs the jobs, evaluates the run.
// Ends with AlignState 2 and the preselection of the limit.
void AlignLK(Session& s);

// What an alignment leaves, from kept results (a loaded project): `results` (FrameCount + 1
// rows, one column a point and column 0), the frames that were aligned, and the points and
// reference frame already in place; the offsets, geometry, rankings, frame list and limit
// follow from them as after AlignAll.
void RestoreAlignment(Session& s, FramePointResults results, std::vector<std::uint8_t> aligned);

// The frame scan: aligns with the first five points, keeps the scan area, ticks
// UseScanFrames and places points again inside the area all frames share.
void Scan_Frames(Session& s);

// Stacking without alignment: one point, no shifts.
void do_noalign(Session& s);

}  // namespace lumivane::align
