// The frame preview of the Align page: the current frame with the alignment points
// (numbered circles), their Delaunay triangles, the region of interest and the scan area
// drawn over it. Zoom, pan and positions in frame pixels come from ImageView.
#pragma once
#include "app/image_view.hpp"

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

 protected:
  void DrawOverlays(QPainter& p) const override;

 private:
  void DrawTriangles(QPainter& p, double dx, double dy) const;
  void DrawPoints(QPainter& p, double dx, double dy) const;

  Session& session_;
  int currentPoint_ = 0;
};

// A 24-bit bitmap as a QImage (a copy).
QImage ToQImage(const Bitmap24& b);

}  // namespace lumivane
