// The area a stack covers, in frame pixels, and where its output pixels sample the frames.
#pragma once
#include <vector>

#include "session/align_types.hpp"

namespace lumivane::stack {

struct StackArea {
  int Width = 0, Height = 0;     // frame pixels covered
  int OriginX = 0, OriginY = 0;  // the largest shift of point 1 over the stacked frames
  int OffsetX = 0, OffsetY = 0;  // output pixel x shows frame pixel x + offset - origin
};

// The stack area for `sizeOption` (0 the frame, 1 every frame's whole extent, 2 the area
// every frame covers, 3 the region of interest), from point 1's shifts over the frames of
// `list`. `aligned` is false when there is nothing to shift by (no points, no alignment):
// the frame then.
StackArea PlanStackArea(int frameW, int frameH, int sizeOption, bool aligned, const std::vector<int>& list,
                        const FramePointResults& results, const ScanArea& scan, const RegionOfInterest& roi);

}  // namespace lumivane::stack
