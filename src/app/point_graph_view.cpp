/*
 * Paints one alignment point's stack graph. SetGraph stores a PointStackGraph and SetLimits stores
 * the two limit positions, and each of them schedules a repaint. paintEvent then reads both: it
 * scales quality against the graph's first entry and differences against the graph's Max, draws
 * the two curves, and then draws the dashed quality and difference limits over them.
 */
#include "app/point_graph_view.hpp"

#include <QPainter>
#include <algorithm>

#include "app/chart_paint.hpp"
#include "app/language.hpp"

namespace lumivane {

PointGraphView::PointGraphView(QWidget* parent) : QWidget(parent) {
  setMinimumSize(220, 140);
  setToolTip("When Active this will show graphs for each alignpoint showing information about alignment and image-quality");
}

void PointGraphView::SetGraph(stack::PointStackGraph graph) {
  graph_ = std::move(graph);
  update();
}

void PointGraphView::SetLimits(int qualityPosition, int differenceCut) {
  qualityPosition_ = qualityPosition;
  differenceCut_ = differenceCut;
  update();
}

void PointGraphView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QFontMetrics fm = fontMetrics();
  const QColor text = palette().windowText().color();
  const QRectF plot = ChartPlot(fm, size(), "00000.0", "00000.0");
  const int n = static_cast<int>(graph_.Quality.size());
  DrawChartFrame(p, plot, text, n < 1 ? Tr("The point's graph appears after the limit") : QString());
  if (n < 1) return;
  // Quality is scaled by its first entry, floored at 1e-9 so that a zero or negative first value
  // cannot divide by zero; any value above it clamps to the top of the plot.
  const double qmax = std::max(graph_.Quality.front(), 1e-9);
  const double dmax = graph_.Max > 0 ? graph_.Max : 1;
  // With a single frame the point sits at mid-width rather than dividing by n - 1 = 0.
  auto x = [&](double i) { return plot.left() + (n > 1 ? i / (n - 1) : 0.5) * plot.width(); };
  auto yq = [&](double q) { return plot.bottom() - std::clamp(q / qmax, 0.0, 1.0) * plot.height(); };
  auto yd = [&](double d) { return plot.bottom() - std::clamp(d / dmax, 0.0, 1.0) * plot.height(); };
  const QColor red(220, 0, 0), green(0, 150, 0);
  DrawChartAxes(p, fm, size(), plot, text, {qmax, dmax, 1, 2, n, Tr("frames by the point's quality"), Tr("quality"), Tr("difference"), red, green});
  DrawCurve(p, n, [&](int i) { return QPointF(x(i), yd(std::max(graph_.Difference[static_cast<size_t>(i)], 0.0))); }, QPen(green, 1));
  DrawCurve(p, n, [&](int i) { return QPointF(x(i), yq(graph_.Quality[static_cast<size_t>(i)])); }, QPen(red, 1.5));
  // The point's quality limit and its difference cutoff.
  p.setPen(QPen(QColor(0, 0, 200), 1, Qt::DashLine));
  // A slider position past the last frame lands on the last frame, and a negative one lands on the
  // first.
  const double lx = x(std::clamp(qualityPosition_, 0, n - 1));
  p.drawLine(QPointF(lx, plot.top()), QPointF(lx, plot.bottom()));
  p.setPen(QPen(QColor(0, 150, 0), 1, Qt::DashLine));
  // The cutoff is per mille of the Min..Max range, but it is drawn on the 0..Max scale: Min 2, Max
  // 12 and cut 250 give 2 + 10 * 0.25 = 4.5, drawn 4.5/12 of the way up.
  const double cut = graph_.Min + (graph_.Max - graph_.Min) * differenceCut_ / 1000.0;
  p.drawLine(QPointF(plot.left(), yd(cut)), QPointF(plot.right(), yd(cut)));
}

}  // namespace lumivane
