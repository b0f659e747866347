// The a-trous decomposition of the processing area into six detail layers and a residual.
// Each layer smooths the work planes with its kernel, taps spread LayerStep pixels apart;
// the difference is the detail layer and the smoothed image the next layer's input. Taps
// outside the image are dropped without renormalising. Sums run in double precision in a
// fixed tap order, each output pixel on its own, so the result does not depend on how the
// rows are split over the workers.
#pragma once
#include <array>

#include "session/wavelet_types.hpp"
#include "wavelet/colour_inputs.hpp"
#include "wavelet/wavelet_kernels.hpp"
#include "wavelet/wavelet_view.hpp"

namespace lumivane {
class Controls;
class Session;
}

namespace lumivane::wavelet {

// What the decomposition and the recombination read from the wavelet controls.
struct LayerSettings {
  StepScheme Scheme;
  int Method = 1;       // ConvolveMethod: 0 the 5 x 5 filter, 1 Gaussian
  bool Linked = false;  // LinkLayers1 (Gaussian method only)
  std::array<int, kWaveletLayers + 1> Step{};
  std::array<bool, kWaveletLayers + 1> Shown{};
  std::array<float, kWaveletLayers + 1> Weight{};  // slider position / 10
  std::array<bool, kWaveletLayers + 1> PreBlur{};  // blur width above 0
  int FirstChannel = 1, LastChannel = 1;           // 0..2 for colour, 1 otherwise
  int Threads = 1;
  // Channels: a colour stack, LRGB (luminance in plane 1), the luminance file's plane.
  bool ColourStack = false, LrgbStack = false, LuminanceFile = false;
  bool SubpixelShifts = false;  // the red and blue planes take the shifts' fractions too
  ChannelSwitches Show;
  LumWeights Weights;
  // Recombination: layer-1 denoise (soft or hard), deringing of either side with its
  // threshold slider, the sharpening mask (CreateMask and MaskUsed).
  bool Denoise = false, SoftDenoise = true, Dering = false, DarkSide = false, BrightSide = false;
  int DarkThreshold = 0, BrightThreshold = 0;  // Waveletthresh, WaveletthreshBright positions
  bool Mask = false;
};
// The wavelet controls, read once when a pass starts.
LayerSettings ReadLayerSettings(const Controls& c);
LayerSettings ReadLayerSettings(const Session& s);

// How far from a pixel layer L's smoothing reads (pixels), and how far inside the processing
// area its result is still that of the whole image: the reach of every pass after the first,
// added up. Tiles and update rectangles keep at least that far from an area edge that is
// not the image's.
int LayerReach(const LayerSettings& st, const WaveletKernels& k, int layer);
int SeamMargin(const LayerSettings& st, const WaveletKernels& k);

// The work planes from the stack planes over `region` (the whole image for a new
// decomposition, the area and its reach when a tile is refreshed): green or luminance in
// plane 1, and for colour red and blue moved by the channel shifts.
void PrepareChannels(const WaveletView& v, const LayerSettings& st, const AreaRect& region);

// Detail layer L of the channel range inside the AreaRect; the work planes move on to the
// smoothed image there.
void ComputeLayer(const WaveletView& v, const LayerSettings& st, int layer);

// The rectangle of the image a decomposition of the area has to refresh first: the area
// grown by the largest reach of a layer, clipped to the image.
AreaRect PrepareRegion(const WaveletView& v, const LayerSettings& st);

}  // namespace lumivane::wavelet
