/*
 * Keeps the tone curve as knots, and builds the B-spline control points from them only when
 * needed: each edit marks the curve dirty, and Evaluate rebuilds when it is dirty or when
 * Interpolate has changed since the last build. Rebuild triples interior knuckles and, when
 * interpolating, solves for control points that make the curve pass through the knots. It then
 * adds a mirrored phantom point at each end, so the curve starts and ends on the end points. The
 * public point accessors are 1-based and throw on an index outside 1..Count().
 */
#include "session/gamma_curve.hpp"

#include <algorithm>
#include <cmath>

#include "platform/error.hpp"

namespace lumivane {

namespace {

Error OutOfBounds(const char* accessor, int index) {
  return Error("List index out of bounds in TBSpline." + std::string(accessor) + ". (" + std::to_string(index) + ").");
}

// The uniform cubic B-spline basis at distance d from a control point.
double Basis(double d) {
  // The four nearest points' weights sum to 1: at d = 0 the weight is 2/3 and the neighbours at d
  // = 1 get 1/6 each.
  if (d < 1) return 2.0 / 3.0 - d * d + d * d * d / 2.0;
  if (d < 2) return (2 - d) * (2 - d) * (2 - d) / 6.0;
  return 0;
}

bool Same(const CurvePoint& a, const CurvePoint& b) {
  // Points within 1e-5 on both axes count as equal; this is how a tripled knuckle is recognised.
  return std::fabs(a.X - b.X) < 1e-5f && std::fabs(a.Y - b.Y) < 1e-5f;
}

// Solves (P(i-1) + 4 P(i) + P(i+1)) / 6 = K(i) with P = K at both ends and identity rows for
// knuckles, by Gaussian elimination without pivoting; one coordinate at a time.
void SolveInterpolating(std::vector<CurvePoint>& p) {
  const size_t m = p.size();
  std::vector<char> identity(m, 0);
  // The end rows are identity, so the first and last control points stay exactly on the end knots.
  identity[0] = identity[m - 1] = 1;
  for (size_t i = 0; i + 2 < m; ++i)
    if (Same(p[i], p[i + 1]) && Same(p[i + 1], p[i + 2])) identity[i] = identity[i + 1] = identity[i + 2] = 1;
  for (int coord = 0; coord < 2; ++coord) {
    // Tridiagonal rows: a (left), b (diagonal), c (right), r (right-hand side).
    std::vector<double> a(m, 0), b(m, 1), c(m, 0), r(m);
    for (size_t i = 0; i < m; ++i) {
      r[i] = coord == 0 ? p[i].X : p[i].Y;
      if (!identity[i]) a[i] = 1.0 / 6.0, b[i] = 4.0 / 6.0, c[i] = 1.0 / 6.0;
    }
    // No pivot is zero: identity rows have diagonal 1, and the other rows' 4/6 outweighs the two
    // 1/6 entries beside it.
    for (size_t i = 1; i < m; ++i) {
      const double f = a[i] / b[i - 1];
      b[i] -= f * c[i - 1];
      r[i] -= f * r[i - 1];
    }
    r[m - 1] /= b[m - 1];
    // Back substitution from m-2 down to 0; the i-- > 0 test stops at 0 without wrapping the
    // unsigned index.
    for (size_t i = m - 1; i-- > 0;) r[i] = (r[i] - c[i] * r[i + 1]) / b[i];
    for (size_t i = 0; i < m; ++i) (coord == 0 ? p[i].X : p[i].Y) = static_cast<float>(r[i]);
  }
}

}  // namespace

void GammaCurve::Clear() {
  knots_.clear();
  knuckles_.clear();
  Interpolate = false;
  Segments = 100;
  Invalidate();
}

void GammaCurve::AddPoint(float x, float y) {
  knots_.push_back({x, y});
  knuckles_.push_back(0);
  Invalidate();
}

void GammaCurve::InsertPoint(int index, float x, float y) {
  if (index < 0 || index > Count()) throw Error("Index out of range");
  // Index 0 and index 1 both insert at the front; index Count() inserts before the last knot.
  const size_t at = static_cast<size_t>(std::max(index - 1, 0));
  knots_.insert(knots_.begin() + static_cast<std::ptrdiff_t>(at), {x, y});
  knuckles_.insert(knuckles_.begin() + static_cast<std::ptrdiff_t>(at), 0);
  Invalidate();
}

void GammaCurve::DeletePoint(int index) {
  if (index < 1 || index > Count()) throw OutOfBounds("DeletePoint", index);
  knots_.erase(knots_.begin() + (index - 1));
  knuckles_.erase(knuckles_.begin() + (index - 1));
  Invalidate();
}

CurvePoint GammaCurve::Point(int index) const {
  if (index < 1 || index > Count()) throw OutOfBounds("FGetPoint", index);
  return knots_[static_cast<size_t>(index - 1)];
}

void GammaCurve::SetPoint(int index, float x, float y) {
  if (index < 1 || index > Count()) throw OutOfBounds("FSetPoint", index);
  knots_[static_cast<size_t>(index - 1)] = {x, y};
  Invalidate();
}

bool GammaCurve::Knuckle(int index) const {
  if (index < 1 || index > Count()) throw OutOfBounds("FGetKnuckle", index);
  return knuckles_[static_cast<size_t>(index - 1)] != 0;
}

void GammaCurve::SetKnuckle(int index, bool knuckle) {
  if (index < 1 || index > Count()) throw OutOfBounds("FSetKnuckle", index);
  knuckles_[static_cast<size_t>(index - 1)] = knuckle ? 1 : 0;
  Invalidate();
}

void GammaCurve::Rebuild() const {
  dirty_ = false;
  builtInterpolating_ = Interpolate;
  control_.clear();
  const size_t n = knots_.size();
  if (n < 2) return;
  std::vector<CurvePoint> p;
  for (size_t i = 0; i < n; ++i) {
    // A knuckle on the first or last knot is not tripled.
    const int copies = knuckles_[i] && i != 0 && i + 1 != n ? 3 : 1;
    for (int c = 0; c < copies; ++c) p.push_back(knots_[i]);
  }
  // With fewer than 3 points, or 250 or more, the knots are used as the control points unchanged.
  if (Interpolate && p.size() >= 3 && p.size() < 250) SolveInterpolating(p);
  const size_t m = p.size();
  control_.reserve(m + 2);
  // P0 mirrors P2 through P1: knots (0,255) then (128,128) give (-128,382), and (P0 + 4 P1 + P2) /
  // 6 = P1, so the curve starts exactly at P1.
  control_.push_back({2 * p[0].X - p[1].X, 2 * p[0].Y - p[1].Y});
  control_.insert(control_.end(), p.begin(), p.end());
  control_.push_back({2 * p[m - 1].X - p[m - 2].X, 2 * p[m - 1].Y - p[m - 2].Y});
}

CurvePoint GammaCurve::Evaluate(double t) const {
  if (dirty_ || builtInterpolating_ != Interpolate) Rebuild();
  if (control_.size() < 4) return {};
  const int m = static_cast<int>(control_.size()) - 2;  // P1..Pm at indices 1..m
  // Maps t onto control indices: t = 0 gives u = 1 (P1), t = 1 gives u = m; with m = 5, t = 0.5
  // gives u = 3.
  const double u = t * (m - 1) + 1;
  const int first = static_cast<int>(std::floor(u - 1));
  double x = 0, y = 0;
  for (int i = std::max(first, 0); i <= first + 3 && i <= m + 1; ++i) {
    const double w = Basis(std::fabs(i - u));
    x += w * control_[static_cast<size_t>(i)].X;
    y += w * control_[static_cast<size_t>(i)].Y;
  }
  return {static_cast<float>(x), static_cast<float>(y)};
}

void SetEditedCurve(GammaCurve& curve, const std::vector<CurvePoint>& knots, bool linear) {
  curve.Clear();
  for (const CurvePoint& k : knots) curve.AddPoint(k.X, k.Y);
  curve.Interpolate = true;
  curve.ShowKnots = true;
  // Linear drawing uses one straight piece per gap between knots, so 3 knots give 2 segments.
  curve.Segments = linear ? curve.Count() - 1 : 50;
}

void ResetGammaCurve(GammaCurve& curve, bool linear) { SetEditedCurve(curve, {{0, 255}, {128, 128}, {255, 0}}, linear); }

}  // namespace lumivane
