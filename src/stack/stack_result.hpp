// From the stack jobs' sums to the stack result: the merge, the normalisation by coverage,
// the value range, and the 8-bit display and 16-bit images.
#pragma once
#include <array>
#include <utility>
#include <vector>

#include "session/image.hpp"
#include "session/plane.hpp"
#include "stack/stack_worker.hpp"

namespace lumivane::stack {

// Red, green, blue and the auxiliary (luminance) channel of the stack, allocated to the
// output size, and the coverage planes the normalisation divides by.
struct StackPlanes {
  std::array<FloatPlane*, 4> Channels{};
  FloatPlane* Coverage = nullptr;
  std::array<FloatPlane, 4> ChannelCoverage;  // only with per-channel coverage
};

// Adds every job's sums into `out` (allocated, zero).
void MergeStackSums(const std::vector<StackSums>& sums, bool perChannel, int w, int h, StackPlanes& out);

// Divides by the coverage: a tagged channel by the frames that carry its tag, else every
// channel (colour) or green alone by the frames that covered the pixel; a pixel no frame
// covered by count - 1. Swaps red and blue when asked.
void NormaliseByCoverage(StackPlanes& p, bool perChannel, bool colour, bool swapRedBlue, int count, int w, int h);

// The lowest and highest value of the channels shown: R, G, B (and L with `lrgb`) in
// colour, green in grey.
std::pair<double, double> StackValues(const StackPlanes& p, bool colour, bool lrgb, int w, int h);

// lo .. hi mapped to the 8-bit display (B G R) and to the 16-bit stack and processed images.
void RenderStackImages(const StackPlanes& p, bool colour, double lo, double hi, int w, int h, Bitmap24& display,
                       Image16& stack16, Image16& processed16);

}  // namespace lumivane::stack
