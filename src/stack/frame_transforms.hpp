// What a stack job may do to a frame before adding it: turn it back by its rotation, and
// enlarge it with a filtered resampler.
#pragma once
#include <vector>

#include "session/image.hpp"
#include "session/plane.hpp"

namespace lumivane::stack {

// Turns `picture` in place about (cx, cy) (x to the right, y downwards) so that content
// turned by `degrees` (a frame's RotationAngle, measured in the same axes) stands as in the
// reference again: every target pixel takes the bilinear mix of the source at its position
// turned by `degrees`, rounded; positions before the first column or row are black, and the
// last column or row mixes with itself. `scratch` is the caller's buffer. An angle of 0
// leaves the picture as it is.
void FastImageRotate(Bitmap24& picture, int cx, int cy, double degrees, Bitmap24& scratch);

// The same for a full-depth plane (not rounded).
void RotatePlane(FloatPlane& plane, int cx, int cy, double degrees, FloatPlane& scratch);

// The resampling filters: 0 Bell (support 1.5), 1 cubic B-spline (2), 2 Lanczos-3 (3),
// 3 Mitchell-Netravali with B = C = 1/3 (2).
double ResampleKernel(int filter, double x);
double ResampleSupport(int filter);

// A separable resampler of 24-bit pictures from one size to another, its taps worked out
// once for the pair of sizes.
class Resampler {
 public:
  void Prepare(int srcW, int srcH, int dstW, int dstH, int filter);
  // src must have the prepared source size; dst is sized to the target.
  void Run(const Bitmap24& src, Bitmap24& dst);

 private:
  struct Taps {
    std::vector<int> First;      // per output index, the first source index
    std::vector<int> Count;      // per output index, the number of taps
    std::vector<float> Weights;  // per output index, Count weights at index * maxTaps
    int MaxTaps = 0;
  };
  static Taps Make(int src, int dst, int filter);
  int srcW_ = 0, srcH_ = 0, dstW_ = 0, dstH_ = 0, filter_ = -1;
  Taps x_, y_;
  std::vector<float> rows_;  // the horizontal pass: dstW x srcH x 3
};

}  // namespace lumivane::stack
