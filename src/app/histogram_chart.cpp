/*
 * Draws the display histograms, each smoothed by a given amount, and, when built with markers, a
 * filled luminance area plus low, high and midpoint markers that the user drags. Marker positions
 * are kept in 0..kScale units and map linearly onto the plot rectangle's width through XOfMarker
 * and MarkerOfX. A press picks a marker and moves it at once. Moving low or high emits
 * MarkersMoved each time, and on release MidpointLetGo or MarkersLetGo reports the final
 * positions.
 */
#include "app/histogram_chart.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "finish/histogram_display.hpp"

namespace lumivane {

namespace {
constexpr int kScale = finish::kMarkerScale;
}

HistogramChart::HistogramChart(bool markers, QWidget* parent) : QWidget(parent), markers_(markers) {
  setMinimumSize(200, markers ? 120 : 70);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // Tracking is on only with markers; even then, moves do nothing until a press has picked a
  // marker.
  setMouseTracking(markers);
}

void HistogramChart::SetHistograms(const DisplayHistograms& h, bool colour, int smoothing, bool logarithmic) {
  // All four channels are smoothed and stored, even when the chart draws only some of them.
  for (int c = 0; c < 4; ++c) bins_[static_cast<size_t>(c)] = finish::SmoothedHistogram(h[c], smoothing);
  colour_ = colour;
  log_ = logarithmic;
  update();
}

void HistogramChart::SetMarkers(int lo, int hi, int mid) {
  // Each value is clamped to 0..kScale on its own; nothing here makes low stay below high.
  lo_ = std::clamp(lo, 0, kScale);
  hi_ = std::clamp(hi, 0, kScale);
  mid_ = std::clamp(mid, 0, kScale);
  update();
}

QRectF HistogramChart::Plot() const {
  // The plot keeps 6 pixels on each side and 4 at the top, and leaves 24 pixels below for labels
  // and the midpoint strip (18 without markers).
  return QRectF(6, 4, width() - 12, height() - (markers_ ? 24 : 18));
}

double HistogramChart::XOfMarker(int position) const { return Plot().left() + position / double(kScale) * Plot().width(); }

int HistogramChart::MarkerOfX(double x) const {
  // This is the inverse of XOfMarker, rounded and then clamped, so dragging past either edge pins
  // the marker at 0 or kScale.
  return std::clamp(static_cast<int>(std::lround((x - Plot().left()) / Plot().width() * kScale)), 0, kScale);
}

void HistogramChart::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRectF r = Plot();
  p.fillRect(r, Qt::white);
  p.setPen(QColor(210, 210, 210));
  for (int v = 0; v <= 255; v += 51) {
    const double x = r.left() + v / 255.0 * r.width();
    p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
  }
  p.setPen(palette().windowText().color());
  p.drawText(QRectF(r.left(), r.bottom() + 1, r.width(), 14), Qt::AlignLeft, "0");
  p.drawText(QRectF(r.left(), r.bottom() + 1, r.width(), 14), Qt::AlignRight, "255");
  // Counts scaled to the tallest bin drawn.
  auto scaled = [this](double v) { return log_ ? std::log10(1.0 + v) : v; };
  // Starting above zero keeps the division in point from being by zero when every bin is empty;
  // bin 0 is skipped both here and when drawing.
  double top = 1e-9;
  for (int c = colour_ ? 0 : 1; c < 4; ++c)
    for (int j = 1; j <= 255; ++j) top = std::max(top, scaled(bins_[static_cast<size_t>(c)][static_cast<size_t>(j)]));
  // In log mode each count goes through log10(1+v), so a bin of 99 is drawn at height 2 before
  // scaling.
  auto point = [&](int j, double v) { return QPointF(r.left() + j / 255.0 * r.width(), r.bottom() - scaled(v) / top * r.height()); };
  p.setRenderHint(QPainter::Antialiasing);
  if (markers_) {
    QPainterPath area;
    area.moveTo(r.left(), r.bottom());
    for (int j = 1; j <= 255; ++j) area.lineTo(point(j, bins_[DisplayHistograms::kLuminance][static_cast<size_t>(j)]));
    area.lineTo(r.right(), r.bottom());
    p.fillPath(area, QColor(160, 160, 160, 150));
  }
  const QColor colours[3] = {QColor(220, 0, 0), QColor(0, 160, 0), QColor(0, 0, 230)};
  // In colour, channels 0..2 are drawn in red, green and blue; otherwise only channel 1 is drawn,
  // in dark grey.
  for (int c = colour_ ? 0 : 1; c < (colour_ ? 3 : 2); ++c) {
    QPainterPath line;
    for (int j = 1; j <= 255; ++j) {
      const QPointF q = point(j, bins_[static_cast<size_t>(c)][static_cast<size_t>(j)]);
      if (j == 1) line.moveTo(q);
      else line.lineTo(q);
    }
    p.setPen(QPen(colour_ ? colours[c] : QColor(60, 60, 60), 1.2));
    p.drawPath(line);
  }
  if (!markers_) return;
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(QColor(0, 0, 0), 2));
  // The low and high lines reach 6 pixels below the plot, into the strip that holds the midpoint
  // triangle.
  for (int m : {lo_, hi_}) p.drawLine(QPointF(XOfMarker(m), r.top()), QPointF(XOfMarker(m), r.bottom() + 6));
  const double mx = XOfMarker(mid_);
  QPolygonF tri;
  tri << QPointF(mx, r.bottom() + 2) << QPointF(mx - 6, r.bottom() + 14) << QPointF(mx + 6, r.bottom() + 14);
  p.setBrush(QColor(128, 128, 128));
  p.setPen(Qt::black);
  p.drawPolygon(tri);
}

void HistogramChart::mousePressEvent(QMouseEvent* e) {
  if (!markers_ || e->button() != Qt::LeftButton) return;
  const double x = e->position().x();
  const bool low = e->position().y() > Plot().bottom();  // the midpoint's strip below the chart
  auto near = [&](int m) { return std::fabs(XOfMarker(m) - x); };
  // The midpoint is taken only by a press below the plot within 8 pixels of it; otherwise the
  // nearer of low and high is taken, with ties going to low.
  if (low && near(mid_) <= 8) held_ = Held::Mid;
  else held_ = near(lo_) <= near(hi_) ? Held::Low : Held::High;
  // When low and high coincide, the side of the press decides which one moves, and this overrides
  // even a midpoint pick.
  if (lo_ == hi_) held_ = x < XOfMarker(lo_) ? Held::Low : Held::High;
  // Calling the move handler right away makes the press itself move the picked marker to the
  // cursor.
  mouseMoveEvent(e);
}

void HistogramChart::mouseMoveEvent(QMouseEvent* e) {
  if (held_ == Held::None) return;
  const int m = MarkerOfX(e->position().x());
  if (held_ == Held::Mid) {
    if (m > lo_ && m < hi_) mid_ = m;  // only strictly between the markers
  } else {
    // Low never passes high and high never passes low, so dragging one into the other stops it
    // there.
    if (held_ == Held::Low) lo_ = std::min(m, hi_);
    else hi_ = std::max(m, lo_);
    // Midpoint drags emit nothing while moving; they are reported only when let go.
    emit MarkersMoved(lo_, hi_);
  }
  update();
}

void HistogramChart::mouseReleaseEvent(QMouseEvent*) {
  const Held was = held_;
  held_ = Held::None;
  if (was == Held::Mid) emit MidpointLetGo(lo_, mid_, hi_);
  else if (was != Held::None) emit MarkersLetGo(lo_, hi_);
}

}  // namespace lumivane
