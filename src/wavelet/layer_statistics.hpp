// Figures taken from the stack and its layers for the sharpening tools: the largest local
// deviation of the stack (the deringing's scale), the extremes and histogram of layer 1 and
// the denoise thresholds read from it, and the false-colour picture of one layer.
#pragma once
#include <array>

#include "session/image.hpp"
#include "session/plane.hpp"
#include "session/wavelet_types.hpp"
#include "wavelet/colour_inputs.hpp"

namespace lumivane::wavelet {

// The largest local deviation over the w x h part of the planes (ComputeMaxRinging).
float MaxRinging(const std::array<FloatPlane, kWaveletChannels>& planes, int w, int h);

// Per channel the extremes of layer 1 over the aw x ah area and its 10001-bin histogram
// between them (calcstatslayer1).
void Layer1Statistics(const std::array<FloatPlane, kWaveletChannels>& layer1, int aw, int ah, DenoiseState& d);

// Per channel the thresholds around the histogram's mode that hold `percent` % of the
// area's values (DenoiseThresholds).
void Layer1Thresholds(DenoiseState& d, int percent);

// How one layer is shown (PreviewLayer): green where it is positive, red where negative,
// scaled to its range inside the area less a margin of 10.
struct LayerPreviewSettings {
  bool Mix = false;  // Colourprocess2: the channels weighed into luminance
  LumWeights Weights;
  bool FlipX = false, FlipY = false;
};
void DrawLayer(const std::array<FloatPlane, kWaveletChannels>& planes, const AreaRect& r, int w, int h,
               const LayerPreviewSettings& st, Bitmap24& out);

}  // namespace lumivane::wavelet
