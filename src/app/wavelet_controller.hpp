// The Wavelet page: the processed picture (a click centres the processing area there),
// the Process and Do All buttons, the layer preview buttons and the kernel buttons of the
// wavelet panels; the picture follows every change of a wavelet or display control.
#pragma once
#include <QObject>
#include <functional>

#include <QPointF>

class QTimer;

namespace lumivane {

class Session;
class TMainForm;
class ImageView;

class WaveletController : public QObject {
  Q_OBJECT
 public:
  WaveletController(TMainForm& form, Session& session);

  // Decomposes (when the layers are dirty), recombines and shows; after a stack.
  void Process();
  void DoAllClick();
  // Shows the processed picture (with the area's corner marks when asked for) on the Wavelet
  // and the Finalize page.
  void Show();
  // Drawn over the Wavelet page's picture on every Show (the geometric tools' marks).
  void SetOverlay(std::function<void(QImage&)> overlay) { overlay_ = std::move(overlay); }

 signals:
  void Shown();  // the picture and its display histograms are new

 private:
  void StageDone(const QString& name, bool succeeded);
  void Captions();
  void Guarded(void (*fn)(Session&));
  void PictureClicked(QPointF imagePos);
  void PictureHovered(QPointF imagePos);

  TMainForm& form_;
  Session& s_;
  ImageView* picture_ = nullptr;
  ImageView* final_ = nullptr;  // the Finalize page's view of the same picture
  QTimer* repaint_ = nullptr;
  bool previewing_ = false;  // a layer button is held: the picture shows that layer
  std::function<void(QImage&)> overlay_;
};

}  // namespace lumivane
