// Recombination of the processing area and the display pass that turns it into the
// processed picture (DisplayBitmap, Processed16) and the display histograms.
#pragma once
#include <array>

#include "session/wavelet_types.hpp"
#include "wavelet/decomposition.hpp"

namespace lumivane {
class Session;
}

namespace lumivane::wavelet {

// The 5 x 5 mean absolute difference around (x, y) of a stack plane, divided by 16; 0 within
// 3 pixels of the image's edge.
float LocalDeviation(const FloatPlane& plane, int w, int h, int x, int y);

// ResultPlanes of the area: the residual plus the weighted detail layers, with layer-1
// denoising, the sharpening mask and deringing where they are switched on.
void Recombine(const WaveletView& v, const LayerSettings& st);

// The update rectangle: the area less `margin` on each side that is not on the image's edge.
AreaRect UpdateRect(const AreaRect& area, int w, int h, int margin);
// The margin kept from inner area edges: the design's 5 * Multiplicant + LevelStep + 3, or
// the seam margin when that is larger.
int UpdateMargin(const LayerSettings& st, const WaveletKernels& k);

// What the display pass reads besides the layers, read once per pass (ReadDisplayInputs).
struct DisplayInputs {
  double Contrast = 1, Brightness = 0;
  double Low = 0, High = 255;  // the stack's range
  std::array<double, 3> StretchLow{0, 0, 0}, StretchHigh{255, 255, 255};
  std::array<double, 3> Offset{0, 0, 0}, Factor{1, 1, 1};
  double Hue = 0, Sat = 0, Light = 0;
  bool Colourise = false;
  std::array<double, 3> ColouriseRgb{0, 0, 0};
  bool BlackWhite = false;
  ChannelSwitches Show;
  LumWeights Weights;
  bool Mask = false, GammaMasking = false;
  bool FlipX = false, FlipY = false;
};
// The display controls with the stack's range, the stretch bounds, the gamma masking marker
// and whether a mask plane is there.
DisplayInputs ReadDisplayInputs(const Session& s);

// The display pass over `update`: tone table, stretch, balance, colour tools into the
// DisplayBitmap and Processed16 (both in displayed orientation), counting the histograms.
void DisplayPass(const WaveletView& v, const LayerSettings& st, const DisplayInputs& inputs, const AreaRect& update);

}  // namespace lumivane::wavelet
