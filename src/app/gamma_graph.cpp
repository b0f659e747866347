/*
 * Draws the session's tone curve on a fixed 256-pixel square set in from the widget's edge by a
 * margin, and lets the mouse edit its knots. Painting lays down a grid and the diagonal, then the
 * curve, either as straight lines through its knots or as points sampled along the spline, then
 * optionally the master lookup table in red, and finally the knots. Mouse handlers turn widget
 * positions into graph coordinates and pass them to the finish helpers that delete, pick, insert
 * or move knots, and every edit hides the red table line. Release emits CurveEdited and
 * double-click emits ResetAsked, leaving the table building and the reset to whoever listens.
 */
#include "app/gamma_graph.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "finish/gamma_curve_edit.hpp"
#include "session/session.hpp"

namespace lumivane {

GammaGraph::GammaGraph(Session& session, QWidget* parent) : QWidget(parent), s_(session) {
  // The size is fixed to the hint, so the widget is always kSide plus a margin on each side: 264 x
  // 264 pixels.
  setFixedSize(sizeHint());
  // Tracking makes mouseMoveEvent run with no button down, so the cursor can change while hovering
  // over a knot.
  setMouseTracking(true);
  setToolTip("Drag a knot; right-click adds one, Ctrl+click removes one, double-click resets");
}

void GammaGraph::ShowTableLine(bool on) {
  tableLine_ = on;
  update();
}

// Subtracting the margin undoes the translate in paintEvent, so a press at widget (4,4) lands on
// graph point (0,0).
QPointF GammaGraph::ToGraph(const QPointF& p) const { return p - QPointF(kMargin, kMargin); }

bool GammaGraph::Linear() const { return s_.Controls.Checked("Linearspline"); }

void GammaGraph::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  p.translate(kMargin, kMargin);
  p.fillRect(0, 0, kSide, kSide, Qt::white);
  p.setPen(QColor(192, 192, 192));
  p.drawLine(0, 255, 255, 0);
  // Steps of 51 give six grid lines each way, at 0, 51, 102, 153, 204 and 255.
  for (int v = 0; v <= 255; v += 51) {
    p.drawLine(v, 0, v, 255);
    p.drawLine(0, v, 255, v);
  }
  p.setRenderHint(QPainter::Antialiasing);
  const GammaCurve& curve = s_.Finishing.Curve;
  if (curve.Count() >= 2) {
    QPainterPath path;
    // Knots are 1-based, so the polyline runs from Point(1) through Point(Count()).
    if (Linear()) {
      path.moveTo(curve.Point(1).X, curve.Point(1).Y);
      for (int i = 2; i <= curve.Count(); ++i) path.lineTo(curve.Point(i).X, curve.Point(i).Y);
    } else {
      // The spline is sampled at n+1 even parameters from 0 to 1; the max with 1 keeps the
      // division from being by zero when Segments is 0 or negative.
      const int n = std::max(curve.Segments, 1);
      for (int i = 0; i <= n; ++i) {
        const CurvePoint q = curve.Evaluate(static_cast<double>(i) / n);
        if (i == 0) path.moveTo(q.X, q.Y);
        else path.lineTo(q.X, q.Y);
      }
    }
    p.setPen(QPen(Qt::black, 1.5));
    p.drawPath(path);
  }
  if (tableLine_) {
    const auto& lut = s_.Finishing.GammaLUT.MasterLUT();
    QPainterPath path;
    for (int i = 0; i <= 250; ++i) {
      // 251 samples: x spreads i over 0..255 and the table index over 0..65000, so i=125 reads
      // entry 32500 and is drawn at x=128; the entry is scaled by 255 and subtracted from 255
      // because widget y grows downward.
      const double x = std::round(i / 250.0 * 255), y = 255 - std::round(lut[static_cast<size_t>(std::lround(i * 65000.0 / 250))] * 255);
      if (i == 0) path.moveTo(x, y);
      else path.lineTo(x, y);
    }
    p.setPen(QPen(Qt::red, 1.5));
    p.drawPath(path);
  }
  if (curve.ShowKnots) {
    p.setPen(QPen(Qt::red, 1.5));
    for (const CurvePoint& k : curve.Knots()) p.drawEllipse(QPointF(k.X, k.Y), 4, 4);
  }
}

void GammaGraph::mousePressEvent(QMouseEvent* e) {
  const QPointF g = ToGraph(e->position());
  GammaCurve& curve = s_.Finishing.Curve;
  bool changed = false;
  // Ctrl+left is tested before plain left, so a Ctrl-click deletes a knot rather than picking one
  // to drag.
  if (e->button() == Qt::LeftButton && (e->modifiers() & Qt::ControlModifier)) {
    changed = finish::DeleteKnotAt(curve, static_cast<float>(g.x()), static_cast<float>(g.y()), Linear());
  } else if (e->button() == Qt::LeftButton) {
    held_ = finish::KnotToDrag(curve, static_cast<float>(g.x()), static_cast<float>(g.y()));
  } else if (e->button() == Qt::RightButton) {
    changed = finish::InsertKnotAt(curve, static_cast<float>(g.x()), static_cast<float>(g.y()), Linear());
  }
  // A press that only picks a knot repaints nothing; only a delete or insert that reports a change
  // does.
  if (changed) {
    tableLine_ = false;
    update();
  }
}

void GammaGraph::mouseMoveEvent(QMouseEvent* e) {
  const QPointF g = ToGraph(e->position());
  // Dragging needs both a picked knot and the left button still down; otherwise the move only
  // updates the hover cursor.
  if (held_ > 0 && (e->buttons() & Qt::LeftButton)) {
    finish::MoveKnot(s_.Finishing.Curve, held_, static_cast<float>(g.x()), static_cast<float>(g.y()), Linear());
    tableLine_ = false;
    update();
    return;
  }
  const bool over = finish::KnotUnder(s_.Finishing.Curve, static_cast<float>(g.x()), static_cast<float>(g.y())) > 0;
  setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void GammaGraph::mouseReleaseEvent(QMouseEvent*) {
  held_ = 0;
  tableLine_ = false;
  // This is emitted on every release, including after a right-click, a Ctrl-click or a press that
  // picked no knot.
  emit CurveEdited();
  update();
}

void GammaGraph::mouseDoubleClickEvent(QMouseEvent*) {
  held_ = 0;
  tableLine_ = false;
  emit ResetAsked();
  update();
}

void GammaGraph::leaveEvent(QEvent*) { unsetCursor(); }

}  // namespace lumivane
