/*
 * Draws the session's registration series: quality and tracking difference per frame in quality
 * order. Refresh recomputes the series from the session, and an observer repaints on changes of
 * the preview, stack and difference-cut sliders. paintEvent reads those sliders directly, so the
 * marker and limit lines follow them without a new series.
 */
#include "app/registration_graph_view.hpp"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/chart_paint.hpp"
#include "app/language.hpp"
#include "app/named_widget.hpp"
#include "session/session.hpp"

namespace lumivane {

RegistrationGraphView::RegistrationGraphView(Session& session, QWidget* parent) : QWidget(parent), s_(session) {
  setMinimumSize(220, 140);
  setToolTip("When Active a graph with alignment information will be available");
  // The window's session outlives its widgets' use of it; a graph gone meanwhile is skipped.
  QPointer<RegistrationGraphView> self(this);
  // The repaint is queued and checks the QPointer, so a deleted view is not touched.
  s_.Controls.Observe([self](const std::string& name, Origin) {
    if (name == "PreviewSlider" || name == "StackSlider" || name == "differencecutslider")
      QMetaObject::invokeMethod(self, [self] { if (self) self->update(); }, Qt::QueuedConnection);
  });
}

void RegistrationGraphView::Refresh() {
  series_ = align::RegistrationGraph(s_);
  update();
}

void RegistrationGraphView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QFontMetrics fm = fontMetrics();
  const QColor text = palette().windowText().color();
  const QRectF plot = ChartPlot(fm, size(), "00000.0", "1.00");
  const int n = static_cast<int>(series_.Quality.size());
  // With fewer than 3 frames only the frame and the message are drawn.
  DrawChartFrame(p, plot, text, n < 3 ? Tr("The graph appears after aligning (3 frames or more)") : QString());
  if (n < 3) return;
  const double dmax = series_.DifferenceMax > 0 ? series_.DifferenceMax : 1;
  // n is at least 3 here, so n - 1 is never zero.
  auto x = [&](double r) { return plot.left() + r / (n - 1) * plot.width(); };
  // Quality is drawn as it is, clamped to 0..1, with no rescaling.
  auto yq = [&](double q) { return plot.bottom() - std::clamp(q, 0.0, 1.0) * plot.height(); };
  auto yd = [&](double d) { return plot.bottom() - std::clamp(d / dmax, 0.0, 1.0) * plot.height(); };
  // Axes: ranks below, difference left, quality right.
  const QColor red(220, 0, 0), green(0, 150, 0);
  DrawChartAxes(p, fm, size(), plot, text, {dmax, 1.0, 1, 2, n, Tr("frames by quality"), Tr("difference"), Tr("quality"), green, red});
  DrawCurve(p, n, [&](int r) { return QPointF(x(r), yd(std::max(series_.Difference[static_cast<size_t>(r)], 0.0))); }, QPen(green, 1));
  DrawCurve(p, n, [&](int r) { return QPointF(x(r), yq(series_.Quality[static_cast<size_t>(r)])); }, QPen(red, 1.5));
  // The stacking limit: the frames up to the stack slider's rank are stacked.
  if (s_.ViewState >= PreviewShows::Limited) {
    const SliderState stack = s_.Controls.Slider("StackSlider");
    const double lx = x(std::clamp(stack.Position, 0, n - 1));
    p.setPen(QPen(QColor(0, 0, 200), 1, Qt::DashLine));
    p.drawLine(QPointF(lx, plot.top()), QPointF(lx, plot.bottom()));
  }
  if (showCut_) {
    // The cut is per mille of the difference maximum: dmax 8 and slider position 250 give 2.
    const double cut = dmax * s_.Controls.Slider("differencecutslider").Position / 1000.0;
    p.setPen(QPen(QColor(0, 150, 0), 1, Qt::DashLine));
    p.drawLine(QPointF(plot.left(), yd(cut)), QPointF(plot.right(), yd(cut)));
  }
  // Where the preview stands.
  const int pos = std::clamp(s_.Controls.Slider("PreviewSlider").Position, 0, n - 1);
  p.setPen(QPen(Qt::black, 1));
  p.drawLine(QPointF(x(pos), plot.top()), QPointF(x(pos), plot.bottom()));
}

QWidget* BuildRegistrationPanel(Session& s) {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  // The chart takes the whole stretch of the panel's layout.
  layout->addWidget(Named(new RegistrationGraphView(s), "AlignPage_chart"), 1);
  return body;
}

}  // namespace lumivane
