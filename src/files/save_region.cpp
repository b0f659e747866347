/*
 * Works out which rectangle of a w x h result the savers write. The region of interest is applied
 * first, when one applies, and then, for the processed image, the crop rectangle replaces it. Each
 * candidate is clamped to the image and used only if something of it is left.
 */
#include "files/save_region.hpp"

#include <algorithm>

#include "session/session.hpp"

namespace lumivane::files {

SaveRect SaveRegion(const SaveSettings& st, SaveSource source, int w, int h, const RegionOfInterest* roi,
                    const CropRect& crop) {
  SaveRect r{0, 0, w, h};
  if (roi && !st.RegionStack && !st.ScaledStack) {
    const int x0 = std::clamp(roi->Left, 0, w), x1 = std::clamp(roi->Right, 0, w);
    const int y0 = std::clamp(roi->Top, 0, h), y1 = std::clamp(roi->Bottom, 0, h);
    // An edge order that leaves nothing, such as Left 50 with Right 30, keeps the rectangle
    // already chosen.
    if (x1 > x0 && y1 > y0) r = {x0, y0, x1 - x0, y1 - y0};
  }
  if (source == SaveSource::Processed && st.Crop) {
    // Crop corners may come in either order: Left 300 and Right 100 on a 200-wide image give
    // columns 100 to 199.
    const int x0 = std::clamp(std::min(crop.Left, crop.Right), 0, w), x1 = std::clamp(std::max(crop.Left, crop.Right), 0, w);
    const int y0 = std::clamp(std::min(crop.Top, crop.Bottom), 0, h), y1 = std::clamp(std::max(crop.Top, crop.Bottom), 0, h);
    if (x1 > x0 && y1 > y0) r = {x0, y0, x1 - x0, y1 - y0};
  }
  return r;
}

SaveRect SaveRegion(const Session& s, const SaveSettings& st, SaveSource source) {
  const RegionOfInterest* roi = s.ActiveOptions[kOptionRegionOfInterest] ? &s.Alignment.RegionOfInterest : nullptr;
  return SaveRegion(st, source, s.Data.StackSizeW, s.Data.StackSizeH, roi, s.Finishing.CropRect);
}

}  // namespace lumivane::files
