// The stacking driver: which frames go into the stack, how large the stack image is, the
// local geometry, one stack job per core, the merge, the normalisation by coverage, the
// intensity range, and the display and 16-bit images.
#pragma once
#include <utility>

#include "session/session.hpp"
#include "stack/stack_settings.hpp"

namespace lumivane {
class Session;
}

namespace lumivane::stack {

// The Stack button: reads the stack settings, uses no more neighbours than points, stacks.
void Start_Stacking(Session& s);

// The run itself (see the .cpp). Ends with StageReached 3, LayersDirty and AlignState 4, or
// with a message and nothing stacked.
void Stacking(Session& s, const StackSettings& st);

// What decides the range of a stack: the source and the stretch switch.
struct RangeSource {
  SourceKind Source = SourceKind::Video;
  bool Stretch = false;       // Histostretch
  bool Debayer = false;       // Avidebay
  bool DebayerFullDepth = false;  // a deep Bayer SER debayered at its own depth: its range
  bool KeepSerBits = false;
  bool FitsRawStretch = false;
  bool DeepPng = false;
  bool HiVideo = false;       // 16- or 48-bit video
  int FitsBitpix = 0;
  int SourceBits = 8;
};
// The range mapped to 0..255 for a stack whose values lie in lo..hi.
std::pair<double, double> StackingRange(const RangeSource& r, double lo, double hi);

// The stack image size for an area of w x h frame pixels and a scale factor: rounded,
// clamped to 1..6216 in each direction.
int StackDimension(int frameDim, double scale);

}  // namespace lumivane::stack
