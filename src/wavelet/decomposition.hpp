// The a-trous decomposition of the processing area into six detail layers and a residual.
// Each layer smooths the work planes with its kernel, taps spread LayerStep pixels apart;
// the difference is the detail layer and the smoothed image the next layer's input. Taps
// outside the image are dropped without renormalising. Sums run in double precision in a
// fixed tap order, each output pixel on its own, so the result does not depend on how the
// rows are split over the workers.
#pragma once
#include <array>

#include "session/wavelet_types.hpp"
#include "wavelet/wavelet_kernels.hpp"

namespace lumivane {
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
};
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
void PrepareChannels(Session& s, const AreaRect& region);
void PrepareChannels(Session& s);

// Detail layer L of the channel range inside the AreaRect; the work planes move on to the
// smoothed image there.
void ComputeLayer(Session& s, const LayerSettings& st, int layer);

// The rectangle of the image a decomposition of the area has to refresh first: the area
// grown by the largest reach of a layer, clipped to the image.
AreaRect PrepareRegion(const Session& s, const LayerSettings& st);

}  // namespace lumivane::wavelet
