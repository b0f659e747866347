// The resize tool: a resampled copy of the shown picture (ResizeImage), by a percentage or
// by explicit sizes that may keep the aspect ratio, through one of the stack stage's
// resampling filters, mirrored if asked; saved on its own.
#pragma once
#include "session/image.hpp"

namespace lumivane {
class Controls;
class Session;
}

namespace lumivane::finish {

struct ResizeSettings {
  int Ratio = 100;        // ResizeRatio, percent
  int SizeX = 1, SizeY = 1;  // ImageSizeX, ImageSizey: the explicit size of "Use settings"
  bool KeepAspect = true;    // MaintainAspect
  int Filter = 2;            // ResizeFilters: Bell, B-Spline, Lanczos, Mitchell
  bool FlipX = false, FlipY = false;  // ResizeFlipx, ResizeFlipy
};
ResizeSettings ReadResizeSettings(const Controls& c);

// The copy's size for a w0 x h0 picture: by the ratio, or (useSizes) by the explicit size,
// the larger side kept and the other following the aspect with KeepAspect; at least 2 x 2.
// A side above 5000 throws "Operation cancelled: Resized image larger than 5000 pixels".
struct ResizeSize {
  int W = 0, H = 0;
};
ResizeSize ResizeTargetOf(int w0, int h0, const ResizeSettings& st, bool useSizes);

// `src` resampled to `size` and mirrored as asked; a source under 2 x 2 throws "Source
// bitmap too small".
void ResizePicture(const Bitmap24& src, ResizeSize size, const ResizeSettings& st, Bitmap24& out);

// SetImageResizing: the session's ResizeImage from the shown picture (the explicit size with
// `useSizes`, which is written back to the size controls, as the first size is); returns
// false, with the reason said and the previous copy kept, when it cannot be made.
bool SetImageResizing(Session& s, bool useSizes);

}  // namespace lumivane::finish
