/*
 * Works out the stacked area from point 1's shifts over the listed frames. It returns the plain
 * frame when the option is 0, when stacking is unaligned, or when no listed frame has a point-1
 * result. Otherwise the origin is the largest shift, and the option picks the width, height and
 * offsets.
 */
#include "stack/stack_area.hpp"

#include <algorithm>

namespace lumivane::stack {

StackArea PlanStackArea(int fw, int fh, int sizeOption, bool aligned, const std::vector<int>& list,
                        const FramePointResults& results, const ScanArea& scan, const RegionOfInterest& roi) {
  StackArea a{fw, fh};
  if (sizeOption == 0 || !aligned) return a;
  // These sentinels lie far outside any shift, and they stay crossed (xmin > xmax) when no listed
  // frame has point 1.
  int xmin = 1 << 30, xmax = -(1 << 30), ymin = 1 << 30, ymax = -(1 << 30);
  for (int f : list) {
    if (!results.Contains(f, 1)) continue;
    const PointShift& r = results(f, 1);
    xmin = std::min(xmin, r.ShiftX), xmax = std::max(xmax, r.ShiftX);
    ymin = std::min(ymin, r.ShiftY), ymax = std::max(ymax, r.ShiftY);
  }
  if (xmin > xmax) return a;
  a.OriginX = xmax;
  a.OriginY = ymax;
  if (sizeOption == 1) {
    // For example, shifts from -3 to 5 on a 640-wide frame give a width of 5 + 3 + 640 = 648.
    a.Width = xmax - xmin + fw;
    a.Height = ymax - ymin + fh;
  } else if (sizeOption == 2) {
    const int left = -scan.MinShiftX, top = -scan.MinShiftY, right = fw - scan.MaxShiftX, bottom = fh - scan.MaxShiftY;
    a.Width = std::max(1, right - left);
    a.Height = std::max(1, bottom - top);
    a.OffsetX = left;
    a.OffsetY = top;
  } else if (sizeOption == 3) {
    a.Width = std::max(1, roi.Right - roi.Left);
    a.Height = std::max(1, roi.Bottom - roi.Top);
    a.OffsetX = roi.Left + a.OriginX;
    a.OffsetY = roi.Top + a.OriginY;
  }
  return a;
}

}  // namespace lumivane::stack
