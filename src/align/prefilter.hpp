// The alignment pre-filter: a short chain of image filters applied to the preview, to the
// reference and to every frame before it is tracked, so that alignment and the quality
// measures see the frames the way the user tuned them. Stacking never sees its result
// (only debayering and the flat field change the frames that are added up).
#pragma once
#include <array>

#include "session/image.hpp"

namespace lumivane {
class Controls;
class Session;
struct GammaLUT;
}  // namespace lumivane

namespace lumivane::align {

// The filter switches and values, read once from the controls.
struct PrefilterSettings {
  bool Normalize = false;
  bool Blur = false;
  int BlurRadius = 1;          // BlurSpin; sigma = radius / 4
  bool Gradient = false;
  int GradientRing = 3;        // Gradientmeth: 1, 2 or 3 pixels
  int GradientDivider = 3;     // GradientSpin
  bool GradientOnLuminance = false;  // Colourstack: the gradient works on luminance
  bool Gamma = false;
  bool Stretch = false;
  int StretchLo = 0, StretchHi = 255;
  bool Negative = false;

  // Whether any filter after debayering and the flat field is on.
  bool AnyFilter() const { return Normalize || Blur || Gradient || Gamma || Stretch || Negative; }
};

PrefilterSettings ReadPrefilterSettings(const Controls& c);

// Filters `image` in place in the fixed order Normalize (measure), Blur, Gradient, Gamma,
// Stretch, Normalize (apply), Negative. `scratch` is the caller's work bitmap (one per job);
// `gamma` holds the session's gamma tables (red, green, blue are read).
void ApplyPrefilter(Bitmap24& image, const PrefilterSettings& p, const GammaLUT& gamma, Bitmap24& scratch);

// The single steps, for the chain above and for tests.
struct NormalizeLevels {
  int Low = 0, High = -1;   // p9 and p99 of the three-channel histogram
  bool Usable() const { return High > Low; }
};
NormalizeLevels MeasureNormalize(const Bitmap24& image);
void ApplyNormalize(Bitmap24& image, NormalizeLevels levels);
void GaussianBlur(Bitmap24& image, int radius, Bitmap24& scratch);
void GradientFilter(Bitmap24& image, int ring, int divider, bool luminance, Bitmap24& scratch);
void GammaFilter(Bitmap24& image, const GammaLUT& gamma);
void StretchFilter(Bitmap24& image, int lo, int hi);
void NegativeFilter(Bitmap24& image);

// Rebuilds the four gamma tables for the preview gamma g (values below 0.001 become 0.001):
// T[i] = (i / 65000 + 1e-6) ^ (1 / g).
void BuildPreviewGamma(GammaLUT& gamma, double g);

// The main-thread version: filters the working bitmap with the current controls (the frame
// reader has kept the unfiltered picture in UntouchedLoaded); nothing while stacking runs.
void PrefilterPreview(Session& s);
// Frame n into the working image for the preview: the frame reader's read, then the
// preview's pre-filter unless SuppressPreprocessing.
void ReadPreviewFrame(Session& s, int n);

// Whether the "Show_Prefilter" caption reads "Prefilter Active".
bool PrefilterActive(const Controls& c);

}  // namespace lumivane::align
