/*
 * Lays out and paints the pieces of a line chart with a QPainter. ChartPlot reserves margins for
 * the side labels and for two text rows below; DrawChartFrame fills and outlines that rectangle;
 * DrawChartAxes writes five values on each side, the count, the caption and the legend; DrawCurve
 * strokes the points. The caller computes the plot rectangle once with ChartPlot and passes the
 * same rectangle to the others, so the labels line up with the frame.
 */
#include "app/chart_paint.hpp"

#include <QPaintDevice>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace lumivane {

// Each side margin is its label's width plus 8 pixels; 8 pixels sit above, and two font heights
// plus 6 sit below. Example: labels 30 and 40 wide, a 400x200 widget, font height 14: left 38,
// right 48, so the plot is at (38, 8), 314 wide and 200 - 8 - 28 - 6 = 158 high. Nothing clamps
// the result, so a widget smaller than its margins gives a negative size.
QRectF ChartPlot(const QFontMetrics& fm, QSize size, const QString& labelLeft, const QString& labelRight) {
  const int left = fm.horizontalAdvance(labelLeft) + 8, right = fm.horizontalAdvance(labelRight) + 8;
  return QRectF(left, 8, size.width() - left - right, size.height() - 8 - 2 * fm.height() - 6);
}

void DrawChartFrame(QPainter& p, const QRectF& plot, const QColor& text, const QString& empty) {
  p.fillRect(plot, Qt::white);
  p.setPen(QColor(160, 160, 160));
  p.drawRect(plot);
  if (empty.isEmpty()) return;
  p.setPen(text);
  p.drawText(plot, Qt::AlignCenter | Qt::TextWordWrap, empty);
}

void DrawChartAxes(QPainter& p, const QFontMetrics& fm, QSize size, const QRectF& plot, const QColor& text, const ChartAxes& a) {
  p.setPen(text);
  // Width for the right-hand labels, from 4 pixels past the plot up to the widget's right edge.
  const double right = size.width() - plot.right() - 4;
  // Ticks at 0, 1/4, 1/2, 3/4 and all of the height, each side scaled by its own maximum: LeftMax
  // 200 with 1 decimal reads 0.0, 50.0, 100.0, 150.0, 200.0. Each label is centred vertically on
  // its tick.
  for (int i = 0; i <= 4; ++i) {
    const double f = i / 4.0, y = plot.bottom() - f * plot.height();
    p.drawText(QRectF(0, y - fm.height() / 2.0, plot.left() - 4, fm.height()), Qt::AlignRight,
               QString::number(f * a.LeftMax, 'f', a.LeftDecimals));
    p.drawText(QRectF(plot.right() + 4, y - fm.height() / 2.0, right, fm.height()), Qt::AlignLeft,
               QString::number(f * a.RightMax, 'f', a.RightDecimals));
  }
  // The first row under the plot shows the index range, 1 at the left and Count at the right; the
  // second row centres the caption.
  const double by = plot.bottom() + 2;
  p.drawText(QRectF(plot.left(), by, plot.width(), fm.height()), Qt::AlignLeft, "1");
  p.drawText(QRectF(plot.left(), by, plot.width(), fm.height()), Qt::AlignRight, QString::number(a.Count));
  p.drawText(QRectF(plot.left(), by + fm.height(), plot.width(), fm.height()), Qt::AlignHCenter, a.Bottom);
  const QRectF legend = plot.adjusted(4, 2, -4, 0);
  p.setPen(a.LeftColour);
  p.drawText(legend, Qt::AlignLeft | Qt::AlignTop, a.LeftLegend);
  p.setPen(a.RightColour);
  p.drawText(legend, Qt::AlignRight | Qt::AlignTop, a.RightLegend);
}

void DrawCurve(QPainter& p, int n, const std::function<QPointF(int)>& at, const QPen& pen) {
  QPainterPath path;
  // A painter with no device counts as 1 pixel wide. Up to twice the width in points, e.g. 1600 on
  // an 800-pixel widget, is drawn as a plain polyline.
  if (n > 0 && n <= 2 * std::max(1, p.device() ? p.device()->width() : 1)) {
    for (int i = 0; i < n; ++i) {
      if (i == 0) path.moveTo(at(i));
      else path.lineTo(at(i));
    }
  } else if (n > 0) {
    // More values than pixels: each pixel column's lowest and highest value, which looks
    // the same and costs the width, not the count.
    QPointF first = at(0);
    // column is the whole-pixel x of the current run, and low and high track its y range. When x
    // enters a new column, a vertical stroke at the old column is added and tracking restarts at
    // the new point; the last column is closed after the loop.
    double column = std::floor(first.x()), low = first.y(), high = first.y();
    path.moveTo(first);
    for (int i = 1; i < n; ++i) {
      const QPointF q = at(i);
      if (std::floor(q.x()) != column) {
        path.lineTo(column, low);
        path.lineTo(column, high);
        column = std::floor(q.x());
        low = high = q.y();
      } else {
        low = std::min(low, q.y());
        high = std::max(high, q.y());
      }
    }
    path.lineTo(column, low);
    path.lineTo(column, high);
  }
  // Antialiasing is switched off again afterwards, while the pen set here stays on the painter.
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(pen);
  p.drawPath(path);
  p.setRenderHint(QPainter::Antialiasing, false);
}

}  // namespace lumivane
