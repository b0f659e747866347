// The sharpening mask: a plane of 0..1 over the picture (the session's AuxPlane) that lets
// the detail layers in where it is 1 and keeps the picture unsharpened where it is 0. It is
// built from the stack's green plane, by intensity or by local gradient, between a low and a
// high clip with a feathered ramp, or loaded from a picture; shown as a red overlay; saved as
// a grey picture.
#pragma once
#include <array>
#include <string>

#include "session/image.hpp"
#include "session/plane.hpp"

namespace lumivane {
class Session;
}

namespace lumivane::finish {

// What the mask is built from, read from the mask window's controls.
struct MaskSettings {
  int Mode = 0;         // Mask_mode: 0 intensity, 1 gradient
  int Low = 0, High = 255;  // LoClip, HiClip (of 255ths of the source's largest value)
  int Feather = 5;      // FeatherClip
  int Radius = 2;       // MaskRadius (gradient mode)
  bool UseLoaded = false;  // UseLoadedMask
};
MaskSettings ReadMaskSettings(const Session& s);

// The mean absolute difference of (x, y) to its (2r + 1)^2 window over (2r)^2; 0 where the
// window leaves the frame (frameW x frameH) or the plane.
double GradientMeasure(const FloatPlane& source, int x, int y, int r, int frameW, int frameH);

// CreateHistoClick: the mask source's histogram in 256 bins and its largest value
// (MaskSourceMax), kept in the session.
void CreateMaskHistogram(Session& s);

// The mask value of a source value v: 1 between the clips, falling over the feather to 0
// below the low clip and above the high one (the high test wins when both apply).
double MaskValue(double v, double lo, double hi, double feather);

// MaskingClick: the mask plane from the clip settings (unless the loaded mask is used).
void BuildMask(Session& s);

// The mask as a red overlay on `picture` (the red byte takes the mask, scaled so the largest
// value shows 255 when it is below 1).
void DrawMaskOverlay(const FloatPlane& mask, Bitmap24& picture);

// LoadMaskClick after the dialog: a BMP, PNG, TIFF or FITS picture becomes the loaded mask
// (luminance weighted, its largest value 1) over the part of the picture it covers, and
// UseLoadedMask is ticked. A file that cannot be read is said and nothing changes; returns
// whether it was loaded.
bool LoadMaskFile(Session& s, const std::string& path);

// The loaded picture (MaskImage) made the mask again, as when it was loaded.
void ConvertLoadedMask(Session& s);

// The mask window's reactions: opening it builds the histogram and the mask, every change of
// its controls builds the mask again (and recombines while the masked picture is shown),
// closing it lets a loaded mask go and makes the picture again.
void InstallMaskTool(Session& s);

// SaveMaskClick after the dialog: ".png" a 16-bit grey-in-RGB PNG (largest value 65535),
// anything else a BMP (largest value 250). Throws on a write that fails.
void SaveMaskFile(const Session& s, const std::string& path);

}  // namespace lumivane::finish
