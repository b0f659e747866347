// The tone curve of the gamma tool: a uniform cubic B-spline through knots drawn in a
// 255 x 255 graph (x the input 0..255 from the left, y = 255 - output, so y 0 is full output
// at the top). A knuckle repeats its control point three times and makes a corner; with
// Interpolate set the control points are solved so that the curve passes through the knots.
#pragma once
#include <string>
#include <vector>

namespace lumivane {

struct CurvePoint {
  float X = 0, Y = 0;
};

class GammaCurve {
 public:
  void Clear();                               // no knots, interpolation off, 100 segments
  void AddPoint(float x, float y);
  // Before the 1-based position `index` (0..count); else Error "Index out of range".
  void InsertPoint(int index, float x, float y);
  void DeletePoint(int index);                // 1-based
  int Count() const { return static_cast<int>(knots_.size()); }
  // 1-based; an index outside 1..Count() throws Error naming the accessor.
  CurvePoint Point(int index) const;
  void SetPoint(int index, float x, float y);
  bool Knuckle(int index) const;
  void SetKnuckle(int index, bool knuckle);
  const std::vector<CurvePoint>& Knots() const { return knots_; }

  bool Interpolate = false;
  int Segments = 100;       // straight pieces when drawn (at most 600)
  bool ShowKnots = false;

  // The point at 0 <= t <= 1: the first knot at 0, the last at 1; (0, 0) with fewer than
  // two knots.
  CurvePoint Evaluate(double t) const;

 private:
  void Invalidate() { dirty_ = true; }
  void Rebuild() const;  // the control points, with the phantom end points

  std::vector<CurvePoint> knots_;
  std::vector<unsigned char> knuckles_;
  mutable std::vector<CurvePoint> control_;  // P0 .. P(m+1)
  mutable bool dirty_ = true;
  mutable bool builtInterpolating_ = false;  // Interpolate as the control points were built
};

// The curve through `knots` as the gamma tool edits it: interpolating, knots shown, 50
// segments (knots - 1 when drawn linear).
void SetEditedCurve(GammaCurve& curve, const std::vector<CurvePoint>& knots, bool linear);

// The curve the gamma tool starts with: the identity line through (0, 255), (128, 128) and
// (255, 0), interpolating, knots shown, 50 segments (knots - 1 when drawn linear).
void ResetGammaCurve(GammaCurve& curve, bool linear);

}  // namespace lumivane
