// What the inspection views of the Wavelet page show, read from the picture and the planes
// without changing them: the intensities along a line, the magnified square around the zoom
// centre, and the two-slot comparison strip with its difference rows.
#pragma once
#include <utility>
#include <vector>

#include "session/image.hpp"

namespace lumivane {
class Controls;
class Session;
}

namespace lumivane::finish {

// The line graph's end points, image pixels.
struct LineEnds {
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// Where the line graph reads (Linegraphorigin).
enum class ProfileOrigin { Stack = 0, Wavelet = 1, Screen = 2, Layer1 = 3 };

// The number of steps along the line: its length rounded, at least 1.
int ProfileSteps(const LineEnds& line);
// The pixel at fraction a (0..1) of the line, pixel centres joined.
std::pair<int, int> PointOnLine(const LineEnds& line, double a);
// The values at the ProfileSteps + 1 points of the line (0 where a point leaves the source).
std::vector<double> LineProfile(const Session& s, const LineEnds& line, ProfileOrigin origin);

inline constexpr int kZoomSize = 250;
// The zoom view: the square of Round(250 / enlargement) pixels around (zx, zy) of `shown`
// (black beyond its edges) resampled to 250 x 250 by `filter` (Bell, B-Spline, Lanczos,
// Mitchell).
void ZoomPicture(const Bitmap24& shown, int zx, int zy, double enlargement, int filter, Bitmap24& out);

// The comparison strip: 250 x 375, the top slot in rows 0..124, the bottom one in 125..249 and
// their difference in 250..374.
inline constexpr int kCompareWidth = 250, kCompareSlot = 125;
struct CompareSettings {
  bool Bottom = false;  // CompareSelector: the slot that receives the picture
  bool Twice = false;   // Comparemultiply "2x"
  int Filter = 2;       // Compareresample
};
CompareSettings ReadCompareSettings(const Controls& c);
// The active slot receives the picture around (zx, zy); then the difference rows are made
// again (green of top minus bottom, x 15: green where the top is brighter, red where darker).
void UpdateCompareStrip(Bitmap24& strip, const Bitmap24& shown, int zx, int zy, const CompareSettings& st);

}  // namespace lumivane::finish
