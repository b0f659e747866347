// The limit: which frames stacking uses. A frame limit along the quality order by one of
// four methods, and per-point limits so that every point contributes only from the frames
// in which it is among its own best.
#pragma once
#include "session/align_types.hpp"
#include "session/frame_list.hpp"

namespace lumivane {
class Controls;
class Session;
}

namespace lumivane::align {

// What the limit takes from the controls, read once when it runs.
struct LimitSettings {
  int Method = 1;            // LimitMethod: 0 quality (%), 1 best frames (%), 2 number of frames, 3 X best frames
  int QualityPercent = 80;   // OptimizeQualitySpin: the quality or frame percentage
  int FrameCount = 200;      // LimitNoOfFrames
  bool PerPoint = true;      // MultiAlign "Per alignment point"
  bool ToTotal = false;      // LimitToTotal1: per-point limits follow the frame limit
  int SliderPosition = 0;    // PreviewSlider: the position the user chose
};
LimitSettings ReadLimitSettings(const Controls& c);

// The rank where the quality falls to `percent` % of the best: right after alignment the
// first rank at or below it, later the first below it.
int QualityLimitPosition(const FrameList& frames, int percent, bool afterAlignment);
// The limit position the method proposes right after alignment (afterAlignment) or when
// its value changes later; ticks LimitToTotal1 for the best-frames methods.
int PreselectPosition(Session& s, bool afterAlignment);
// Moves the preview slider to the proposed position.
void PreselectLimit(Session& s, bool afterAlignment);

// LimitMethod changed: with colour-channel tags only the best-frames method is allowed
// (LimitMethodClick).
void ApplyLimitMethod(Session& s);

// What the limit reads and writes: the frame list (its order, the Excluded flags, the
// intensity offsets, the stack list), each point's results, the points in use, whether the
// order is the quality order, and the per-point limits.
struct LimitRecords {
  FrameList& Frames;
  const FramePointResults& Results;
  int Points = 0;
  bool SortedView = false;
  PointLimits& Limits;
};
struct LimitOutcome {
  int Rank = 1;            // last rank of the order that goes into the stack
  int Started = 0;         // the rank the user chose
  int QualityPercent = 0;  // that rank's quality in percent of the best, in steps of 5
};
// The frame limit at the chosen rank (back to a ticked frame), then, per point, the frames
// each point takes part in.
LimitOutcome LimitFrames(LimitRecords& records, const LimitSettings& st);

// The limit button (Setlimit): LimitFrames, then LimitRank and the stacking sliders, and
// the stacking page opens.
void Setlimit(Session& s);

// The frame at position `pos` of the frame list: through QualityOrder in the sorted view,
// else the frame of that number.
int FrameAtRank(const FrameList& frames, bool sortedView, int pos);
// The frame shown at preview position `pos` (FrameAtRank of the session's view).
int FrameAtPosition(const Session& s, int pos);

}  // namespace lumivane::align
