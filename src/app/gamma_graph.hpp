// The gamma tool's 255 x 255 graph: the tone curve with its knots, edited with the mouse
// (drag a knot with the left button, right-click adds one, Ctrl+left-click removes one,
// double-click resets). After a typed gamma it also shows the master table in red.
#pragma once
#include <QWidget>

namespace lumivane {

class Session;

class GammaGraph : public QWidget {
  Q_OBJECT
 public:
  explicit GammaGraph(Session& session, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {kSide + 2 * kMargin, kSide + 2 * kMargin}; }
  // Whether the red line of the master table is drawn (after a typed gamma).
  void ShowTableLine(bool on);

 signals:
  void CurveEdited();  // a knot let go, added or removed: the tables need building
  void ResetAsked();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  static constexpr int kSide = 256, kMargin = 4;
  QPointF ToGraph(const QPointF& widgetPos) const;
  bool Linear() const;

  Session& s_;
  int held_ = 0;  // the knot being dragged (1-based), 0 for none
  bool tableLine_ = false;
};

}  // namespace lumivane
