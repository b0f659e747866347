#include "files/save_region.hpp"

#include <algorithm>

#include "session/controls.hpp"
#include "session/session.hpp"

namespace lumivane::files {

SaveRect SaveRegion(const Session& s, SaveSource source) {
  const int w = s.Data.StackSizeW, h = s.Data.StackSizeH;
  SaveRect r{0, 0, w, h};
  const Controls& c = s.Controls;
  // A region of interest over a stack of the frame's own scale (a region-of-interest stack
  // is that region already).
  const bool roiStack = c.Index("StackSizeOption") == 3;
  const bool scaled = c.Checked("Resampled") || c.Checked("Drizzling");
  if (s.ActiveOptions[kOptionRegionOfInterest] && !roiStack && !scaled) {
    const RegionOfInterest& roi = s.RegionOfInterest;
    const int x0 = std::clamp(roi.Left, 0, w), x1 = std::clamp(roi.Right, 0, w);
    const int y0 = std::clamp(roi.Top, 0, h), y1 = std::clamp(roi.Bottom, 0, h);
    if (x1 > x0 && y1 > y0) r = {x0, y0, x1 - x0, y1 - y0};
  }
  if (source == SaveSource::Processed && c.Checked("ShowCropArea")) {
    const CropRect& crop = s.CropRect;
    const int x0 = std::clamp(std::min(crop.Left, crop.Right), 0, w), x1 = std::clamp(std::max(crop.Left, crop.Right), 0, w);
    const int y0 = std::clamp(std::min(crop.Top, crop.Bottom), 0, h), y1 = std::clamp(std::max(crop.Top, crop.Bottom), 0, h);
    if (x1 > x0 && y1 > y0) r = {x0, y0, x1 - x0, y1 - y0};
  }
  return r;
}

}  // namespace lumivane::files
