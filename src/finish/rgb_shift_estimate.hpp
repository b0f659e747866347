// The automatic RGB alignment: the shift of the red (or blue) plane against the green one
// over a window of the stack, searched over -30..30 pixels in x and in y and refined to a
// fraction of a pixel.
//
// The channels of a planet differ in brightness, offset and sharpness (red brighter, blue
// weaker and softer), so the planes are not compared as they are: both are band-passed (a
// difference of Gaussians, which drops the offset and the smooth shading and keeps the limb
// and the markings) and compared by their normalised correlation, which does not care for a
// gain. The best whole shift is then refined by Gauss-Newton steps on the band-passed planes
// with the gain between them fitted. A weak best match (a featureless or unrelated window),
// or one at the edge of the search (the true shift lies at or beyond the reach), is no
// match: the shift stays 0 and the caller says so.
//
// Threads: none of its own; one call reads the two planes and allocates its working copies
// of the window once.
#pragma once
#include <cmath>
#include <functional>

#include "session/finish_types.hpp"
#include "session/plane.hpp"

namespace lumivane::finish {

inline constexpr int kRgbSearchReach = 30;
// The least normalised correlation of the band-passed planes taken as a match. Unrelated
// planes stay far below it (about 0.2 over a 40 x 40 window), a colour plane of the same
// planet, however bright or soft, far above (0.8 and more).
inline constexpr double kRgbMinMatch = 0.5;
// How many times the estimate of one plane reports its progress.
inline constexpr int kRgbEstimateSteps = 3;

// The compared window: centre and half-sizes from the rectangle (the half-sizes are the
// rectangle's full width and height, as the tool has them), cut so that every compared
// position stays kRgbSearchReach pixels inside a w x h image. Half-sizes may end up 0 or
// negative: then nothing is compared and the shift stays 0.
struct RgbSearchWindow {
  int CentreX = 0, CentreY = 0, HalfW = 0, HalfH = 0;
};
RgbSearchWindow SearchWindowOf(const RgbAlignArea& rect, int w, int h);

// What the estimate found for one plane. The shift (Dx, Dy) means moved(x + Dx, y + Dy)
// matches fixed(x, y); it is (0, 0) unless Matched.
struct ChannelShiftEstimate {
  bool Matched = false;
  bool Cancelled = false;
  double Match = 0;  // the normalised correlation at the best whole shift (-1..1)
  double Dx = 0, Dy = 0;

  ChannelShift Whole() const { return {static_cast<int>(std::lround(Dx)), static_cast<int>(std::lround(Dy))}; }
};

// The shift of `moved` against `fixed` (both w x h) over `win`. `step(i)` is told each step
// done (1..kRgbEstimateSteps); false from it stops the estimate, which then reports
// Cancelled and no match.
ChannelShiftEstimate EstimateChannelShift(const FloatPlane& fixed, const FloatPlane& moved, int w, int h,
                                          const RgbSearchWindow& win, const std::function<bool(int)>& step = {});

}  // namespace lumivane::finish
