// The limit: which frames stacking uses. A frame limit along the quality order by one of
// four methods, and per-point limits so that every point contributes only from the frames
// in which it is among its own best.
#pragma once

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

// The limit position the method proposes right after alignment (afterAlignment) or when
// its value changes later; ticks LimitToTotal1 for the best-frames methods.
int PreselectPosition(Session& s, bool afterAlignment);
// Moves the preview slider to the proposed position.
void PreselectLimit(Session& s, bool afterAlignment);

// LimitMethod changed: with colour-channel tags only the best-frames method is allowed
// (LimitMethodClick).
void ApplyLimitMethod(Session& s);

// The limit button: fixes LimitRank, the Excluded flags, the per-point limits, the stack
// list and the stacking sliders, and opens the stacking page.
void Setlimit(Session& s);

// The frame shown at preview position `pos` (through QualityOrder in the sorted view).
int FrameAtPosition(const Session& s, int pos);

}  // namespace lumivane::align
