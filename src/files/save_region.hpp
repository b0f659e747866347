// The part of a result that the savers write, one convention for every format: columns
// Left <= x < Right and rows Top <= y < Bottom, clipped to the image.
#pragma once

namespace lumivane {
class Session;
}

namespace lumivane::files {

enum class SaveSource { Stack = 0, Processed = 1 };

struct SaveRect {
  int X = 0, Y = 0, Width = 0, Height = 0;
  bool Empty() const { return Width <= 0 || Height <= 0; }
};

// The whole image; the region of interest when one is set over a stack of the frames' own
// scale (a region-of-interest stack is that region already); for the processed image with
// ShowCropArea on, the crop rectangle instead.
SaveRect SaveRegion(const Session& s, SaveSource source);

}  // namespace lumivane::files
