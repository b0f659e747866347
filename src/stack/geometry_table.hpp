// The local geometry of a stack: for every output pixel of the stack area, the K nearest
// enabled alignment points and their inverse-square-distance weights, built once per
// stacking run on the worker pool. The stack workers turn it into a shift per pixel.
#pragma once

#include "session/align_types.hpp"
#include "session/stack_types.hpp"

namespace lumivane {
class Session;
}

namespace lumivane::stack {

struct GeometryRequest {
  int Width = 0, Height = 0;      // the stack area
  int OriginX = 0, OriginY = 0;   // where the area's origin lies in frame pixels
  int Neighbours = 3;             // K, 1..4 (and at most the number of points)
  bool CorrectGeometry = true;    // points stand at their average-geometry positions
  int Jobs = 1;
};

// Fills `table` for the enabled points (at their average-geometry positions when asked).
// Per pixel the K nearest enabled points in the order a scan of every point gives them:
// nearest first, and of equally near points the one with the higher number first. Raw
// weights 1/d^2 (1 on the point itself), normalised to sum 1. A spatial grid finds them
// without scanning every point for every pixel; the rows are shared out on the worker pool.
void BuildGeometryTable(const AlignPoints& points, const AverageGeometry& average, const GeometryRequest& r,
                        GeometryTable& table);

// FindNearestAlignPoints: the session's GeometryTable from its points, with the status text.
void FindNearestAlignPoints(Session& s, const GeometryRequest& r);

}  // namespace lumivane::stack
