// The frame preview of the Align page: the current frame with the alignment points
// (numbered circles), their Delaunay triangles, the region of interest and the scan area
// drawn over it. Zoom, pan and positions in frame pixels come from ImageView. While the
// region of interest is shown, dragging its sides resizes it and dragging inside moves it.
#pragma once
#include "app/image_view.hpp"
#include "session/align_types.hpp"

namespace lumivane {

class Bitmap24;
class Session;

class PreviewView : public ImageView {
  Q_OBJECT
 public:
  explicit PreviewView(Session& session, QWidget* parent = nullptr);

  void SetPicture(const Bitmap24& picture);
  bool HasPicture() const { return HasImage(); }
  const QImage& Picture() const { return Image(); }
  // The point shown highlighted (the points list's current row), 0 for none.
  void SetCurrentPoint(int k);
  // Frame pixel under a widget position, and back.
  QPointF ToFrame(const QPointF& widgetPos) const { return ToImage(widgetPos); }

 signals:
  void RegionChanged();

 protected:
  void DrawOverlays(QPainter& p) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void DrawTriangles(QPainter& p, double dx, double dy) const;
  void DrawPoints(QPainter& p, double dx, double dy) const;

  bool RegionShown() const;

  Session& session_;
  int currentPoint_ = 0;
  int grip_ = 0;           // what a press on the region holds (0: nothing)
  bool regionMoved_ = false;
  QPointF gripStart_;      // frame pixel where it was taken
  RegionOfInterest regionStart_;
};

// A 24-bit bitmap as a QImage (a copy).
QImage ToQImage(const Bitmap24& b);

}  // namespace lumivane
