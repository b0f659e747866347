// The mask window of the Wavelet page: the mask source's histogram with the low and high clip
// markers, the clip, feather and radius spins, the source and the view shown (the red mask
// over the picture, or the masked sharpening), and the mask files.
#pragma once
#include <QObject>
#include <QWidget>
#include <array>

class QImage;

namespace lumivane {

class Session;
class TMainForm;

// The histogram (256 bars, linear or logarithmic from 2) with the two clip markers (0..255).
class MaskChart : public QWidget {
  Q_OBJECT
 public:
  explicit MaskChart(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {280, 130}; }
  void SetHistogram(const std::array<int, 256>& bins, bool logarithmic);
  void SetMarkers(int lo, int hi);

 signals:
  void MarkerMoved(bool high, int value);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  QRectF Plot() const;
  int ValueAt(double x) const;

  std::array<int, 256> bins_{};
  bool log_ = false;
  int lo_ = 0, hi_ = 255;
  int held_ = 0;  // 0 none, 1 low, 2 high
};

QWidget* BuildMaskPanel();

class MaskWindow : public QObject {
  Q_OBJECT
 public:
  MaskWindow(TMainForm& form, Session& session);
  // The red mask over the Wavelet page's picture while the window shows the mask.
  void DrawOverlay(QImage& image) const;

 signals:
  void Changed();  // the mask or its view changed: the picture is shown again

 private:
  void Refresh();
  void LoadClick();
  void SaveClick();

  TMainForm& form_;
  Session& s_;
  MaskChart* chart_ = nullptr;
};

}  // namespace lumivane
