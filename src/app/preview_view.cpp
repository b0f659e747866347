#include "app/preview_view.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <opencv2/imgproc.hpp>

#include "session/session.hpp"

namespace lumivane {

PreviewView::PreviewView(Session& session, QWidget* parent) : QWidget(parent), session_(session) {
  setMouseTracking(true);
  setMinimumSize(320, 240);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PreviewView::SetPicture(const Bitmap24& b) {
  if (b.Empty()) {
    image_ = QImage();
  } else {
    image_ = QImage(b.Width(), b.Height(), QImage::Format_BGR888);
    for (int y = 0; y < b.Height(); ++y) std::copy_n(b.Row(y), b.Stride(), image_.scanLine(y));
  }
  update();
}

void PreviewView::SetPlaceholder(const QString& text) {
  placeholder_ = text;
  update();
}

void PreviewView::SetCurrentPoint(int k) {
  currentPoint_ = k;
  update();
}

QRectF PreviewView::ImageRect() const {
  if (image_.isNull()) return {};
  const double s = std::min(width() / double(image_.width()), height() / double(image_.height()));
  const double w = image_.width() * s, h = image_.height() * s;
  return {(width() - w) / 2, (height() - h) / 2, w, h};
}

QPointF PreviewView::ToFrame(const QPointF& pos) const {
  const QRectF r = ImageRect();
  if (r.isEmpty()) return {};
  return {(pos.x() - r.left()) * image_.width() / r.width(), (pos.y() - r.top()) * image_.height() / r.height()};
}

QPointF PreviewView::ToWidget(const QPointF& f) const {
  const QRectF r = ImageRect();
  if (r.isEmpty()) return {};
  return {r.left() + f.x() * r.width() / image_.width(), r.top() + f.y() * r.height() / image_.height()};
}

void PreviewView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0x20, 0x20, 0x20));
  if (image_.isNull()) {
    p.setPen(QColor(0xc0, 0xc0, 0xc0));
    p.drawText(rect(), Qt::AlignCenter, placeholder_);
    return;
  }
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(ImageRect(), image_);
  DrawOverlays(p);
}

void PreviewView::DrawOverlays(QPainter& p) const {
  const Session& s = session_;
  const AlignPoints& pts = s.AlignPoints;
  // Frames show shifted by point 1's whole-pixel displacement once they are aligned.
  const int frame = s.Controls.Slider("PreviewSlider").Position;
  double dx = 0, dy = 0;
  if (s.FramePointResults.Contains(frame, 1)) {
    dx = s.FramePointResults(frame, 1).ShiftX;
    dy = s.FramePointResults(frame, 1).ShiftY;
  }
  p.setRenderHint(QPainter::Antialiasing);
  if (s.Controls.Checked("Alignsections") && pts.AlignPointCount >= 3) {
    const int extent = std::max(image_.width(), image_.height());
    cv::Subdiv2D subdiv(cv::Rect(-extent, -extent, 3 * extent, 3 * extent));
    for (int k = 1; k <= pts.AlignPointCount; ++k)
      subdiv.insert(cv::Point2f(static_cast<float>(pts[k].X + dx), static_cast<float>(pts[k].Y + dy)));
    std::vector<cv::Vec6f> triangles;
    subdiv.getTriangleList(triangles);
    p.setPen(QPen(QColor(80, 200, 255, 160), 1));
    for (const cv::Vec6f& t : triangles) {
      bool inside = true;
      for (int i = 0; i < 6; i += 2)
        inside = inside && t[i] >= -1 && t[i] <= image_.width() + 1 && t[i + 1] >= -1 && t[i + 1] <= image_.height() + 1;
      if (!inside) continue;  // a corner of the enclosing triangle, not a point
      const QPointF a = ToWidget({t[0], t[1]}), b = ToWidget({t[2], t[3]}), c = ToWidget({t[4], t[5]});
      p.drawLine(a, b);
      p.drawLine(b, c);
      p.drawLine(c, a);
    }
  }
  const double scale = ImageRect().width() / image_.width();
  const double radius = std::max(3.0, 3.0 * scale);
  QFont f = p.font();
  f.setPointSize(7);
  p.setFont(f);
  for (int k = 1; k <= pts.AlignPointCount; ++k) {
    if (pts[k].X + pts[k].Y < 0) continue;
    const QPointF c = ToWidget({pts[k].X + dx, pts[k].Y + dy});
    p.setPen(QPen(k == currentPoint_ ? QColor(255, 255, 0) : QColor(255, 0, 0), 2));
    p.drawEllipse(c, radius, radius);
    p.drawText(c + QPointF(radius + 1, -radius - 1), QString::number(k));
  }
  if (s.Controls.Checked("SetRegionofInterestbutton1")) {
    const RegionOfInterest& r = s.RegionOfInterest;
    p.setPen(QPen(QColor(255, 255, 0), 1, Qt::DashLine));
    p.drawRect(QRectF(ToWidget({double(r.Left), double(r.Top)}), ToWidget({double(r.Right), double(r.Bottom)})));
  }
  if (s.ScanArea.Exists) {
    // The part of the frame that every frame shows.
    const ScanArea& a = s.ScanArea;
    const QPointF tl = ToWidget({double(std::max(0, -a.MinShiftX)), double(std::max(0, -a.MinShiftY))});
    const QPointF br = ToWidget({double(image_.width() - std::max(0, a.MaxShiftX)),
                                 double(image_.height() - std::max(0, a.MaxShiftY))});
    p.setPen(QPen(QColor(0, 255, 0), 1, Qt::DotLine));
    p.drawRect(QRectF(tl, br));
  }
}

void PreviewView::mousePressEvent(QMouseEvent* e) {
  if (image_.isNull()) return;
  const QPointF f = ToFrame(e->position());
  if (e->button() == Qt::LeftButton && e->modifiers() == Qt::NoModifier) emit LeftClicked(f);
  if (e->button() == Qt::RightButton) emit RightPressed(f);
}

void PreviewView::mouseMoveEvent(QMouseEvent* e) {
  if (image_.isNull()) return;
  emit Hovered(ToFrame(e->position()), e->buttons());
}

}  // namespace lumivane
