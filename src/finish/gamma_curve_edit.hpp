// Editing the tone curve with the mouse in its 255 x 255 graph (graph coordinates: x the
// input from the left, y = 255 - output). Knots are hit within 15 pixels in x and y; the
// highest-numbered knot wins. The tables are rebuilt on mouse-up only, never while dragging.
#pragma once
#include "session/gamma_curve.hpp"

namespace lumivane::finish {

inline constexpr float kKnotReach = 15.0f;

// The 1-based knot under (x, y), or 0.
int KnotUnder(const GammaCurve& curve, float x, float y);

// The knot a left-button press at (x, y) takes hold of: the position clamped to -5..260,
// then the knot under it (0 for none).
int KnotToDrag(const GammaCurve& curve, float x, float y);

// The held knot `index` dragged to (x, y), clamped to 0..255. The last knot slides along the
// top or right border, the first along the left or bottom border, any other moves only while
// it stays more than 15 pixels from its neighbours in x.
void MoveKnot(GammaCurve& curve, int index, float x, float y, bool linear);

// A right click: a knot at (x, y) between the two consecutive knots whose x strictly
// enclose it. Returns whether one was inserted.
bool InsertKnotAt(GammaCurve& curve, float x, float y, bool linear);

// A Ctrl+left click: the interior knot (neither first nor last) under (x, y) removed.
bool DeleteKnotAt(GammaCurve& curve, float x, float y, bool linear);

// The gamma of the histogram's midpoint marker between the low and high markers (left
// positions): f = (mid - lo) / (hi - lo), gamma = (2 - 2 f)^1.1, not below 0.
double GammaOfMidpoint(int lo, int mid, int hi);

}  // namespace lumivane::finish
