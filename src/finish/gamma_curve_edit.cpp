/*
 * Mouse edits of the tone curve's knots: finding the knot under a point, dragging, inserting and
 * deleting, plus the gamma implied by the histogram's midpoint marker. Every edit that changes the
 * curve ends in Edited, which turns on interpolation and knot display and picks the segment count.
 * None of these functions rebuilds the gamma tables.
 */
#include "finish/gamma_curve_edit.hpp"

#include <algorithm>
#include <cmath>

namespace lumivane::finish {

namespace {

// After every edit the curve is drawn as the tool draws it.
void Edited(GammaCurve& curve, bool linear) {
  curve.Interpolate = true;
  curve.ShowKnots = true;
  // Linear: one segment per gap between knots, at least 1, so 5 knots give 4. Otherwise 50.
  curve.Segments = linear ? std::max(curve.Count() - 1, 1) : 50;
}

}  // namespace

int KnotUnder(const GammaCurve& curve, float x, float y) {
  int hit = 0;
  for (int i = 1; i <= curve.Count(); ++i) {
    const CurvePoint k = curve.Point(i);
    // The loop never stops early, so a later match overwrites an earlier one.
    if (std::fabs(k.X - x) <= kKnotReach && std::fabs(k.Y - y) <= kKnotReach) hit = i;
  }
  return hit;
}

int KnotToDrag(const GammaCurve& curve, float x, float y) {
  // The clamp lets a press just outside the graph still reach a border knot. A press at x = -20 is
  // tested as -5, which is within 15 of a knot at 0.
  return KnotUnder(curve, std::clamp(x, -5.0f, 260.0f), std::clamp(y, -5.0f, 260.0f));
}

void MoveKnot(GammaCurve& curve, int i, float x, float y, bool linear) {
  // A bad index returns before Edited, leaving the drawing settings alone.
  if (i < 1 || i > curve.Count()) return;
  x = std::clamp(x, 0.0f, 255.0f);
  y = std::clamp(y, 0.0f, 255.0f);
  const int n = curve.Count();
  if (i == n) {
    // Graph y 0 is the top. A drop at (200, 30) gives 55 >= 30, so y snaps to 0. A drop at (240,
    // 100) gives 15 < 100, so x snaps to 255.
    if (255 - x >= y) y = 0;
    else x = 255;
    curve.SetPoint(i, x, y);
  } else if (i == 1) {
    // A drop at (30, 200) gives 55 > 30, so x snaps to 0. Otherwise the knot goes to the bottom
    // border.
    if (255 - y > x) x = 0;
    else y = 255;
    curve.SetPoint(i, x, y);
  } else if (x > curve.Point(i - 1).X + kKnotReach && x < curve.Point(i + 1).X - kKnotReach) {
    curve.SetPoint(i, x, y);
  }
  Edited(curve, linear);
}

bool InsertKnotAt(GammaCurve& curve, float x, float y, bool linear) {
  for (int i = 1; i < curve.Count(); ++i)
    if (curve.Point(i).X < x && x < curve.Point(i + 1).X) {
      // Inserting at i + 1 keeps the knots sorted by x. An x equal to a knot's x, or outside
      // first..last, inserts nothing.
      curve.InsertPoint(i + 1, x, y);
      Edited(curve, linear);
      return true;
    }
  return false;
}

bool DeleteKnotAt(GammaCurve& curve, float x, float y, bool linear) {
  const int i = KnotUnder(curve, x, y);
  // Covers both no hit (0) and the end knots, which cannot be deleted.
  if (i <= 1 || i >= curve.Count()) return false;
  curve.DeletePoint(i);
  Edited(curve, linear);
  return true;
}

double GammaOfMidpoint(int lo, int mid, int hi) {
  // Example: lo 0, mid 256, hi 1024 give f = 0.25 and gamma 1.5^1.1 ≈ 1.56. With mid at or past hi
  // the base clamps to 0 and the gamma is 0.
  const double f = hi == lo ? 0.5 : static_cast<double>(mid - lo) / (hi - lo);
  return std::pow(std::max(2.0 - 2.0 * f, 0.0), 1.1);
}

}  // namespace lumivane::finish
