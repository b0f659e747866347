// Debayering at full depth (the DebayerFullDepth option): the same rules as the 8-bit
// debayering, on the mosaic's own samples (0 .. 2^bits - 1), into red, green and blue
// planes of the same depth, so a deep colour camera keeps its depth through the stack.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "session/plane.hpp"

namespace lumivane::input {

struct DeepDebayerScratch {
  std::vector<std::int32_t> S, R, G, B;  // padded rows
  int Width = -1, Height = -1, Pattern = -1;
};

// `mosaic` (whole-number samples) into `rgb` (red, green, blue), results clamped to
// 0 .. top. The border stays 0 as in the 8-bit debayering. `rawDark` (the dark's green
// plane, in 1/128 of an 8-bit step) is first taken from the samples it covers.
void DebayerDeep(const FloatPlane& mosaic, int pattern, int top, std::array<FloatPlane, 3>& rgb, DeepDebayerScratch& scratch,
                 const FloatPlane* rawDark = nullptr);

DeepDebayerScratch& ThreadDeepDebayerScratch();

}  // namespace lumivane::input
