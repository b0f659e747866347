// The automatic RGB alignment: the whole-pixel shift of the red (or blue) plane against the
// green one that makes them most alike (least sum of squared differences) over a window of
// the stack, searched over -30..30 pixels in x and in y.
#pragma once
#include <functional>

#include "session/finish_types.hpp"
#include "session/plane.hpp"

namespace lumivane::finish {

inline constexpr int kRgbSearchReach = 30;

// The compared window: centre and half-sizes from the rectangle (the half-sizes are the
// rectangle's full width and height, as the tool has them), cut so that every compared
// position stays kRgbSearchReach pixels inside a w x h image. Half-sizes may end up 0 or
// negative: then nothing is compared and the shift stays 0.
struct RgbSearchWindow {
  int CentreX = 0, CentreY = 0, HalfW = 0, HalfH = 0;
};
RgbSearchWindow SearchWindowOf(const RgbAlignArea& rect, int w, int h);

// The shift (dx, dy) for which moved(x + dx, y + dy) best matches fixed(x, y): the least
// sum, ties and a flat search keeping (0, 0), otherwise the first least in the order dx then
// dy ascending. `step(i)` is told each dx done (0..60); false from it stops the search and
// returns the best so far.
ChannelShift EstimateChannelShift(const FloatPlane& fixed, const FloatPlane& moved, int w, int h, const RgbSearchWindow& win,
                                  const std::function<bool(int)>& step = {});

// The shift to a fraction of a pixel, starting from the whole one: the moved plane resampled
// (bilinear) and the least squared difference approached by Gauss-Newton steps over the
// same window; at most a pixel from the whole shift, which a featureless window keeps.
struct FineShift {
  double dx = 0, dy = 0;
};
FineShift RefineChannelShift(const FloatPlane& fixed, const FloatPlane& moved, int w, int h, const RgbSearchWindow& win,
                             ChannelShift whole);

}  // namespace lumivane::finish
