// The stacking driver: which frames go into the stack, how large the stack image is, the
// local geometry, one stack job per core, the merge, the normalisation by coverage, the
// intensity range, and the display and 16-bit images.
#pragma once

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

// The stack image size for an area of w x h frame pixels and a scale factor: rounded,
// clamped to 1..6216 in each direction.
int StackDimension(int frameDim, double scale);

}  // namespace lumivane::stack
