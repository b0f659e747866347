#include "app/registration_graph_view.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/language.hpp"
#include "app/named_widget.hpp"
#include "session/session.hpp"

namespace lumivane {

RegistrationGraphView::RegistrationGraphView(Session& session, QWidget* parent) : QWidget(parent), s_(session) {
  setMinimumSize(220, 140);
  setToolTip("When Active a graph with alignment information will be available");
  // The window's session outlives its widgets' use of it; a graph gone meanwhile is skipped.
  QPointer<RegistrationGraphView> self(this);
  s_.Controls.Observe([self](const std::string& name, Origin) {
    if (name == "PreviewSlider" || name == "StackSlider")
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
  const int left = fm.horizontalAdvance("00000.0") + 8, right = fm.horizontalAdvance("1.00") + 8;
  const QRectF plot(left, 8, width() - left - right, height() - 8 - 2 * fm.height() - 6);
  p.fillRect(plot, Qt::white);
  p.setPen(QColor(160, 160, 160));
  p.drawRect(plot);
  const int n = static_cast<int>(series_.Quality.size());
  if (n < 3) {
    p.setPen(palette().windowText().color());
    p.drawText(plot, Qt::AlignCenter | Qt::TextWordWrap, Tr("The graph appears after aligning (3 frames or more)"));
    return;
  }
  const double dmax = series_.DifferenceMax > 0 ? series_.DifferenceMax : 1;
  auto x = [&](double r) { return plot.left() + r / (n - 1) * plot.width(); };
  auto yq = [&](double q) { return plot.bottom() - std::clamp(q, 0.0, 1.0) * plot.height(); };
  auto yd = [&](double d) { return plot.bottom() - std::clamp(d / dmax, 0.0, 1.0) * plot.height(); };
  // Axes: ranks below, difference left, quality right.
  p.setPen(palette().windowText().color());
  for (int i = 0; i <= 4; ++i) {
    const double f = i / 4.0;
    const double yy = plot.bottom() - f * plot.height();
    p.drawText(QRectF(0, yy - fm.height() / 2.0, left - 4, fm.height()), Qt::AlignRight, QString::number(f * dmax, 'f', 1));
    p.drawText(QRectF(plot.right() + 4, yy - fm.height() / 2.0, right, fm.height()), Qt::AlignLeft, QString::number(f, 'f', 2));
  }
  const double by = plot.bottom() + 2;
  p.drawText(QRectF(plot.left(), by, plot.width(), fm.height()), Qt::AlignLeft, "1");
  p.drawText(QRectF(plot.left(), by, plot.width(), fm.height()), Qt::AlignRight, QString::number(n));
  p.drawText(QRectF(plot.left(), by + fm.height(), plot.width(), fm.height()), Qt::AlignHCenter, Tr("frames by quality"));
  const QRectF legend = plot.adjusted(4, 2, -4, 0);
  p.setPen(QColor(0, 150, 0));
  p.drawText(legend, Qt::AlignLeft | Qt::AlignTop, Tr("difference"));
  p.setPen(QColor(220, 0, 0));
  p.drawText(legend, Qt::AlignRight | Qt::AlignTop, Tr("quality"));
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath quality, difference;
  for (int r = 0; r < n; ++r) {
    const QPointF q(x(r), yq(series_.Quality[static_cast<size_t>(r)]));
    const QPointF d(x(r), yd(std::max(series_.Difference[static_cast<size_t>(r)], 0.0)));
    if (r == 0) quality.moveTo(q), difference.moveTo(d);
    else quality.lineTo(q), difference.lineTo(d);
  }
  p.setPen(QPen(QColor(0, 150, 0), 1));
  p.drawPath(difference);
  p.setPen(QPen(QColor(220, 0, 0), 1.5));
  p.drawPath(quality);
  p.setRenderHint(QPainter::Antialiasing, false);
  // The stacking limit: the frames up to the stack slider's rank are stacked.
  if (s_.ViewState >= PreviewShows::Limited) {
    const SliderState stack = s_.Controls.Slider("StackSlider");
    const double lx = x(std::clamp(stack.Position, 0, n - 1));
    p.setPen(QPen(QColor(0, 0, 200), 1, Qt::DashLine));
    p.drawLine(QPointF(lx, plot.top()), QPointF(lx, plot.bottom()));
  }
  // Where the preview stands.
  const int pos = std::clamp(s_.Controls.Slider("PreviewSlider").Position, 0, n - 1);
  p.setPen(QPen(Qt::black, 1));
  p.drawLine(QPointF(x(pos), plot.top()), QPointF(x(pos), plot.bottom()));
}

QWidget* BuildRegistrationPanel(Session& s) {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->addWidget(Named(new RegistrationGraphView(s), "AlignPage_chart"), 1);
  return body;
}

}  // namespace lumivane
