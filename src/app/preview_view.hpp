// The frame preview of the Align page: the current frame scaled to fit, with the alignment
// points (numbered red circles), their Delaunay triangles, the region of interest and the
// scan area drawn over it. Mouse positions are reported in frame pixels.
#pragma once
#include <QImage>
#include <QWidget>

namespace lumivane {

class Bitmap24;
class Session;

class PreviewView : public QWidget {
  Q_OBJECT
 public:
  PreviewView(Session& session, QWidget* parent = nullptr);

  void SetPicture(const Bitmap24& picture);
  bool HasPicture() const { return !image_.isNull(); }
  const QImage& Picture() const { return image_; }
  void SetPlaceholder(const QString& text);
  // The point shown highlighted (the points list's current row), 0 for none.
  void SetCurrentPoint(int k);
  // Frame pixel under a widget position, and back.
  QPointF ToFrame(const QPointF& widgetPos) const;
  QPointF ToWidget(const QPointF& framePos) const;

 signals:
  void LeftClicked(QPointF framePos);
  void RightPressed(QPointF framePos);
  void Hovered(QPointF framePos, Qt::MouseButtons buttons);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QRectF ImageRect() const;
  void DrawOverlays(class QPainter& p) const;

  Session& session_;
  QImage image_;
  QString placeholder_;
  int currentPoint_ = 0;
};

}  // namespace lumivane
