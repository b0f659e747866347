// Editing the alignment point set by hand, and the region of interest that keeps new points
// inside it.
#pragma once
#include "session/align_types.hpp"

namespace lumivane {
class Session;
}

namespace lumivane::align {

struct ClosestPoint {
  int Index = 0;             // point number, 0 when there is none
  long long Distance2 = -1;  // squared distance in pixels
};
// The placed point nearest to (x, y); the first one on ties.
ClosestPoint FindClosestPoint(const AlignPoints& points, double x, double y);

// Appends a point at (x, y); every placed point is used afterwards. When the table is
// full the point is refused with a message and false is returned.
bool AddAlignPoint(Session& s, double x, double y);

// Deletes point k; the following points move up one number.
void DeleteAlignPoint(Session& s, int k);

// Deletes the point nearest to (x, y) when it is closer than 20 pixels; returns its number
// (0 when none was that close).
int DeleteClosestPoint(Session& s, double x, double y);

// Removes every point.
void ClearAlignPoints(Session& s);

// The region-of-interest toggle: on sets the region to the middle half of the frame and
// marks it among the active options; off only clears the marks.
void SetRegionOfInterest(Session& s, bool on);

// Which part of the region a press takes hold of: its sides (and so its corners) within
// `reach` pixels of an edge, else the whole region when the press is inside it.
enum RegionGrip : int { kGripNone = 0, kGripLeft = 1, kGripTop = 2, kGripRight = 4, kGripBottom = 8, kGripMove = 16 };
int RegionGripAt(const RegionOfInterest& r, double x, double y, double reach);
// The region `start` after dragging `grip` by (dx, dy) frame pixels: moved whole (kept
// inside the frame, its size unchanged) or its held sides moved (kept inside the frame and
// at least 8 pixels apart).
RegionOfInterest DragRegion(const RegionOfInterest& start, int grip, int dx, int dy, int frameW, int frameH);

}  // namespace lumivane::align
