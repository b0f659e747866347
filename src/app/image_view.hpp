// A picture that fits its widget by default and can be zoomed (wheel, Ctrl+0 fit,
// Ctrl+1 100 %, Ctrl++ / Ctrl+-) and panned (drag with the left or middle button).
// Positions reported to the owner are image pixels, whatever the zoom; a left click is a
// press and release without a drag. Every page's picture is one of these.
#pragma once
#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

namespace lumivane {

class ImageView : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kMinScale = 1.0 / 64, kMaxScale = 32.0;

  explicit ImageView(QWidget* parent = nullptr);

  // Shows `image`; a picture of the same size keeps the zoom and the position.
  void SetImage(const QImage& image);
  const QImage& Image() const { return image_; }
  bool HasImage() const { return !image_.isNull(); }
  void SetPlaceholder(const QString& text);
  const QString& Placeholder() const { return placeholder_; }

  // Display pixels per image pixel.
  double Scale() const { return scale_; }
  bool Fitting() const { return fit_; }
  void FitToWindow();
  // Zooms to `scale`, keeping the image pixel under `anchor` (a widget position) in place;
  // without an anchor, the centre of the widget.
  void SetScale(double scale, QPointF anchor = {-1, -1});
  void ZoomIn() { SetScale(scale_ * kStep); }
  void ZoomOut() { SetScale(scale_ / kStep); }

  QPointF ToImage(const QPointF& widgetPos) const;
  QPointF ToWidget(const QPointF& imagePos) const;
  // Drawn over the picture on every paint, in widget coordinates: marks that move (a
  // rectangle dragged) repaint without making the picture again.
  void AddPainter(std::function<void(QPainter&)> painter) { painters_.push_back(std::move(painter)); }

 signals:
  void LeftClicked(QPointF imagePos);
  void RightPressed(QPointF imagePos);
  void Hovered(QPointF imagePos, Qt::MouseButtons buttons);
  void ZoomChanged(double scale);

 protected:
  // Drawn over the picture, in widget coordinates (use ToWidget).
  virtual void DrawOverlays(class QPainter&) const {}
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  static constexpr double kStep = 1.25;
  double FitScale() const;
  void KeepInView();

  std::vector<std::function<void(QPainter&)>> painters_;
  QImage image_;
  QImage shrunk_;  // the picture at the current scale when that is below 1
  QString placeholder_;
  double scale_ = 1.0;
  QPointF origin_;  // widget position of the image's top-left corner
  bool fit_ = true;
  Qt::MouseButton dragButton_ = Qt::NoButton;
  QPointF pressPos_, lastPos_;
  bool dragged_ = false;
};

}  // namespace lumivane
