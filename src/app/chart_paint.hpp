// What the window's line charts share: a white plot area with its frame, five labelled
// steps on the left and right axes, the count of values below with a caption, two legend
// words, and a curve through n values.
#pragma once
#include <QPainter>
#include <QString>
#include <functional>

namespace lumivane {

struct ChartAxes {
  double LeftMax = 1, RightMax = 1;
  int LeftDecimals = 1, RightDecimals = 2;
  int Count = 0;          // values along the bottom axis
  QString Bottom;         // its caption
  QString LeftLegend, RightLegend;
  QColor LeftColour, RightColour;
};

// The plot area of a widget of `size` whose axis labels are as wide as `labelLeft` and
// `labelRight`.
QRectF ChartPlot(const QFontMetrics& fm, QSize size, const QString& labelLeft, const QString& labelRight);
// The plot's frame on white, or `empty` in its middle when there is nothing to plot.
void DrawChartFrame(QPainter& p, const QRectF& plot, const QColor& text, const QString& empty = {});
// The axes' labels and the legend.
void DrawChartAxes(QPainter& p, const QFontMetrics& fm, QSize size, const QRectF& plot, const QColor& text, const ChartAxes& a);
// A curve through the points at(0) .. at(n - 1), antialiased.
void DrawCurve(QPainter& p, int n, const std::function<QPointF(int)>& at, const QPen& pen);

}  // namespace lumivane
