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
void Recombine(Session& s, const LayerSettings& st);

// The update rectangle: the area less `margin` on each side that is not on the image's edge.
AreaRect UpdateRect(const AreaRect& area, int w, int h, int margin);
// The margin kept from inner area edges: the design's 5 * Multiplicant + LevelStep + 3, or
// the seam margin when that is larger.
int UpdateMargin(const LayerSettings& st, const WaveletKernels& k);

// The display pass over `update`: tone table, stretch, balance, colour tools into the
// DisplayBitmap and Processed16 (both in displayed orientation), counting the histograms.
void DisplayPass(Session& s, const LayerSettings& st, const AreaRect& update);

}  // namespace lumivane::wavelet
