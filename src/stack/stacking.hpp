// The stacking driver: which frames go into the stack, how large the stack image is, the
// local geometry, one stack job per core, the merge, the normalisation by coverage, the
// intensity range, and the display and 16-bit images.
#pragma once
#include <utility>
#include <vector>

#include "session/session.hpp"
#include "stack/stack_frames.hpp"
#include "stack/stack_settings.hpp"

namespace lumivane {
class Session;
}

namespace lumivane::stack {

// The Stack button: reads the stack settings, uses no more neighbours than points, stacks.
void Start_Stacking(Session& s);

// The frames the Stack button would take now, in frame order: the ticked frames up to the
// stack slider's limit (every frame not left out in the no-alignment mode).
std::vector<int> FramesToStack(const Session& s);

// The run itself (see the .cpp). Ends with every stage tab open, LayersDirty and AlignState 4, or
// with a message and nothing stacked.
void Stacking(Session& s, const StackSettings& st);

// The stack image size for an area of w x h frame pixels and a scale factor: rounded,
// clamped to 1..6216 in each direction.
int StackDimension(int frameDim, double scale);

}  // namespace lumivane::stack
