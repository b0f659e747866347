// The part of a result that the savers write, one convention for every format: columns
// Left <= x < Right and rows Top <= y < Bottom, clipped to the image.
#pragma once

#include "files/save_settings.hpp"

namespace lumivane {
class Session;
struct RegionOfInterest;
struct CropRect;
}

namespace lumivane::files {

enum class SaveSource { Stack = 0, Processed = 1 };

struct SaveRect {
  int X = 0, Y = 0, Width = 0, Height = 0;
  bool Empty() const { return Width <= 0 || Height <= 0; }
};

// Of a w x h result: the whole image; the region of interest `roi` (null when none is set)
// over a stack of the frames' own scale (a region-of-interest stack is that region
// already); for the processed image with the crop switched on, the crop rectangle instead.
SaveRect SaveRegion(const SaveSettings& st, SaveSource source, int w, int h, const RegionOfInterest* roi,
                    const CropRect& crop);

// The same for the session's stack or processed image.
SaveRect SaveRegion(const Session& s, const SaveSettings& st, SaveSource source);

}  // namespace lumivane::files
