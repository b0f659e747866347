// The geometric tools of the Wavelet page: the "Flip and Rotate" panel (mirroring, the
// angle by spin, dial or list, the rotation centre placed by dragging its marker), the
// resize window (a resampled copy saved on its own), and the crop rectangle that every
// saver honours and the RGB alignment's area, both moved and sized by dragging on the picture.
#pragma once
#include <QObject>
#include <QPointF>

class QPainter;

namespace lumivane {

class ImageView;
class Session;
class TMainForm;

QWidget* BuildFlipRotatePanel();
QWidget* BuildResizePanel();

class GeometryTools : public QObject {
  Q_OBJECT
 public:
  GeometryTools(TMainForm& form, Session& session);

  // The crop rectangle, the RGB alignment's area and the rotation centre drawn over the
  // picture shown (widget coordinates: moving them repaints without making the picture again).
  void Paint(QPainter& p) const;
  // The resized copy made again from the shown picture (while the resize window is open).
  void Resize(bool useSizes = false);
  bool SaveResized(const QString& path, int entry);

 signals:
  void Changed();  // the crop rectangle, the RGB area or the rotation centre moved

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowResized();
  void SaveResizedClick();
  bool CentreShown() const;
  bool RgbAreaShown() const;

  TMainForm& form_;
  Session& s_;
  ImageView* picture_ = nullptr;
  int grip_ = 0;            // the rectangle's part held (0: none)
  bool holdingCentre_ = false;
  bool holdingRgbArea_ = false;  // the rectangle held is the RGB area, not the crop
  QPointF pressAt_;
  int startLeft_ = 0, startTop_ = 0, startRight_ = 0, startBottom_ = 0;
};

}  // namespace lumivane
