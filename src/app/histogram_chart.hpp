// The histogram window's chart: the red, green and blue histograms of the processed picture
// as lines and the luminance as a grey area, smoothed, on a linear or logarithmic count axis,
// with the stretch markers (low and high, dragged with the left button) and the gamma
// midpoint between them (the small triangle at the bottom). Marker positions run 0..1024.
// Without markers it draws the three colour lines only (the RGB balance window).
#pragma once
#include <QWidget>
#include <array>

#include "session/wavelet_types.hpp"

namespace lumivane {

class HistogramChart : public QWidget {
  Q_OBJECT
 public:
  explicit HistogramChart(bool markers, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {300, markers_ ? 160 : 90}; }

  void SetHistograms(const DisplayHistograms& h, bool colour, int smoothing, bool logarithmic);
  void SetMarkers(int lo, int hi, int mid);
  int Low() const { return lo_; }
  int High() const { return hi_; }
  int Mid() const { return mid_; }

 signals:
  void MarkersMoved(int lo, int hi);    // while dragging
  void MarkersLetGo(int lo, int hi);
  void MidpointLetGo(int lo, int mid, int hi);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  enum class Held { None, Low, High, Mid };
  QRectF Plot() const;
  double XOfMarker(int position) const;
  int MarkerOfX(double x) const;

  bool markers_;
  std::array<std::array<double, 256>, 4> bins_{};
  bool colour_ = true, log_ = false;
  int lo_ = 0, hi_ = 1024, mid_ = 512;
  Held held_ = Held::None;
};

}  // namespace lumivane
