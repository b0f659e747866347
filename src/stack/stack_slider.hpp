// The stack slider: how many of the best frames go into the stack, each point's own share
// of them, and the frame at the slider shown with every point's shift.
#pragma once
#include "session/align_types.hpp"
#include "session/frame_list.hpp"

namespace lumivane {
class Session;
}

namespace lumivane::stack {

// The spread of point 1's tracking differences over the frames the slider's tag admits
// (the marker of a failed track left out); Min below Max.
struct DifferenceRange {
  double Min = 0, Max = 0;
};
// Over the frames of ranks 0 .. ranks - 1 that are ticked.
DifferenceRange DifferenceRangeOf(const FrameList& frames, bool sortedView, const FramePointResults& results, int ranks);
// The ticked frames of ranks 0 .. position whose point 1 tracked within `cut`.
int FramesWithin(const FrameList& frames, bool sortedView, const FramePointResults& results, int position, double cut);
// Over the ranks below the stack slider's tag.
DifferenceRange StackDifferenceRange(Session& s);

// The stack slider moved (or the limit set it): every point admits its own Position + 1
// best frames within its difference limit (PointQualityRank, PointQualityLimit), the status
// shows the stack size and the lowest relative quality, and StackSliderPicture becomes the
// frame at the slider with each point's shift drawn five times enlarged. A call made while
// one runs returns at once.
void Set_Stackslider(Session& s);

// LimitStack changed (LimitStackChange): a count beyond the limit's frames falls back to the
// stack slider's range; the stack slider moves to count - 1.
void LimitStackChange(Session& s);

// The limit button as the front ends run it: the limit, then the stack slider's per-point
// limits.
void SetLimitAndStackSlider(Session& s);

}  // namespace lumivane::stack
