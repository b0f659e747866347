// The stacking driver: which frames go into the stack, how large the stack image is, the
// local geometry, one stack job per core, the merge, the normalisation by coverage, the
// intensity range, and the display and 16-bit images.
#pragma once
#include <utility>

#include "session/session.hpp"

namespace lumivane {
class Session;
}

namespace lumivane::stack {

// The Stack button: lowers IDWPts to the number of points for the run, stacks, puts it back.
void Start_Stacking(Session& s);

// The run itself (see the .cpp). Ends with StageReached 3, LayersDirty and AlignState 4, or
// with a message and nothing stacked.
void Stacking(Session& s);

// The stack slider moved (or the limit set it): every point admits its own Position + 1
// best frames within its difference limit (PointQualityRank, PointQualityLimit), and the
// status shows the stack size and the lowest relative quality.
void Set_Stackslider(Session& s);

// What decides the range of a stack: the source and the stretch switch.
struct RangeSource {
  SourceKind Source = SourceKind::Video;
  bool Stretch = false;       // Histostretch
  bool Debayer = false;       // Avidebay
  bool KeepSerBits = false;
  bool FitsRawStretch = false;
  bool DeepPng = false;
  int FitsBitpix = 0;
  int SourceBits = 8;
};
// The range mapped to 0..255 for a stack whose values lie in lo..hi.
std::pair<double, double> StackingRange(const RangeSource& r, double lo, double hi);

// The limit button as the front ends run it: the limit, then the stack slider's per-point
// limits.
void SetLimitAndStackSlider(Session& s);

// The stack image size for an area of w x h frame pixels and a scale factor: rounded,
// clamped to 1..6216 in each direction.
int StackDimension(int frameDim, double scale);

}  // namespace lumivane::stack
