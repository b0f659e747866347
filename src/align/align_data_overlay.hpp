// How every alignment point moved against the others over the whole recording, drawn over a
// preview frame: per frame a yellow line five times each point's residual motion (its shift
// less the mean shift of all points in that frame), in red each point's average offset and
// a circle whose radius grows with the point's mean residual (blue for point 1).
#pragma once
#include <vector>

#include "session/image.hpp"

namespace lumivane {
class Session;
}

namespace lumivane::align {

// Each point's summed residual length relative to the mean of all points (1 = average),
// indexed by point number; empty before alignment.
std::vector<double> ResidualSpread(const Session& s);

// Draws the overlay on `picture`, the frame of `frame` as the preview shows it unshifted;
// returns false (and draws nothing) before alignment or without points.
bool DrawAlignData(const Session& s, int frame, Bitmap24& picture);

}  // namespace lumivane::align
