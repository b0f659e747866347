/*
 * Draws the session's alignment overlays on top of ImageView's picture and takes left presses on
 * the region of interest for dragging. mousePressEvent records which grip was taken and the region
 * as it was, mouseMoveEvent recomputes the region from that start on each move, and
 * mouseReleaseEvent emits RegionChanged after a drag or LeftClicked for a plain click. Every paint
 * reads the points, the region and the scan area from the session afresh.
 */
#include "app/preview_view.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <opencv2/imgproc.hpp>
#include <unordered_map>

#include "align/point_editing.hpp"
#include "session/session.hpp"

namespace lumivane {

QImage ToQImage(const Bitmap24& b) {
  // An empty bitmap gives a null QImage.
  if (b.Empty()) return {};
  // BGR888 matches the blue-first byte order of the bitmap, and each row is copied as Stride
  // bytes.
  QImage image(b.Width(), b.Height(), QImage::Format_BGR888);
  for (int y = 0; y < b.Height(); ++y) std::copy_n(b.Row(y), b.Stride(), image.scanLine(y));
  return image;
}

PreviewView::PreviewView(Session& session, QWidget* parent) : ImageView(parent), session_(session) {}

void PreviewView::SetPicture(const Bitmap24& b) { SetImage(ToQImage(b)); }

void PreviewView::SetCurrentPoint(int k) {
  currentPoint_ = k;
  update();
}

void PreviewView::DrawOverlays(QPainter& p) const {
  const Session& s = session_;
  // Frames show shifted by point 1's whole-pixel displacement once they are aligned.
  const int frame = s.Controls.Slider("PreviewSlider").Position;
  // Without a result for point 1 in the previewed frame, the overlays are drawn unshifted.
  double dx = 0, dy = 0;
  if (s.Alignment.FramePointResults.Contains(frame, 1)) {
    dx = s.Alignment.FramePointResults(frame, 1).ShiftX;
    dy = s.Alignment.FramePointResults(frame, 1).ShiftY;
  }
  p.setRenderHint(QPainter::Antialiasing);
  // The triangulation needs at least three alignment points.
  if (s.Controls.Checked("Alignsections") && s.AlignPoints.AlignPointCount >= 3) DrawTriangles(p, dx, dy);
  DrawPoints(p, dx, dy);
  const int w = Image().width(), h = Image().height();
  if (s.Controls.Checked("SetRegionofInterestbutton1") && s.Controls.Checked("ShowROI")) {
    const RegionOfInterest& r = s.Alignment.RegionOfInterest;
    p.setPen(QPen(QColor(255, 255, 0), 1, Qt::DashLine));
    p.drawRect(QRectF(ToWidget({double(r.Left), double(r.Top)}), ToWidget({double(r.Right), double(r.Bottom)})));
  }
  if (s.Alignment.ScanArea.Exists) {
    // The part of the frame that every frame shows.
    const ScanArea& a = s.Alignment.ScanArea;
    // The scan area shrinks the frame by the shifts: width 640 with MinShiftX -5 and MaxShiftX 8
    // spans x = 5 to 632.
    const QPointF tl = ToWidget({double(std::max(0, -a.MinShiftX)), double(std::max(0, -a.MinShiftY))});
    const QPointF br = ToWidget({double(w - std::max(0, a.MaxShiftX)), double(h - std::max(0, a.MaxShiftY))});
    p.setPen(QPen(QColor(0, 255, 0), 1, Qt::DotLine));
    p.drawRect(QRectF(tl, br));
  }
}

// Hidden with "Show ROI", the region still limits new points but cannot be dragged.
bool PreviewView::RegionShown() const {
  return session_.Controls.Checked("SetRegionofInterestbutton1") && session_.Controls.Checked("ShowROI") &&
         session_.AlignState >= AlignStage::Opened && HasImage();
}

void PreviewView::mousePressEvent(QMouseEvent* e) {
  grip_ = 0;
  // Only an unmodified left press on a shown region can take a grip. The 6-pixel tolerance is
  // measured in widget pixels, so at zoom 2 it is 3 frame pixels.
  if (e->button() == Qt::LeftButton && e->modifiers() == Qt::NoModifier && RegionShown()) {
    gripStart_ = ToFrame(e->position());
    grip_ = align::RegionGripAt(session_.Alignment.RegionOfInterest, gripStart_.x(), gripStart_.y(), 6.0 / Scale());
    regionStart_ = session_.Alignment.RegionOfInterest;
    regionMoved_ = false;
    // A press that takes no grip goes to ImageView as usual.
    if (grip_) return;
  }
  ImageView::mousePressEvent(e);
}

void PreviewView::mouseMoveEvent(QMouseEvent* e) {
  if (!grip_ || !(e->buttons() & Qt::LeftButton)) {
    ImageView::mouseMoveEvent(e);
    return;
  }
  const QPointF d = ToFrame(e->position()) - gripStart_;
  // Movements of up to 4 widget pixels, as a Manhattan length, count as jitter of a click. Once
  // that is exceeded, regionMoved_ stays true until the next press.
  if (!regionMoved_ && d.manhattanLength() * Scale() <= 4) return;
  regionMoved_ = true;
  // Each move starts again from the region at press time with a rounded whole offset, so rounding
  // does not add up; the image size is passed as the bound.
  session_.Alignment.RegionOfInterest = align::DragRegion(regionStart_, grip_, static_cast<int>(std::lround(d.x())),
                                                          static_cast<int>(std::lround(d.y())), Image().width(), Image().height());
  update();
}

void PreviewView::mouseReleaseEvent(QMouseEvent* e) {
  if (!grip_ || e->button() != Qt::LeftButton) {
    ImageView::mouseReleaseEvent(e);
    return;
  }
  grip_ = 0;
  // An unmoved press counts as a click, reported at the press position.
  if (regionMoved_) emit RegionChanged();
  else emit LeftClicked(gripStart_);  // a click inside the region still places a point
}

void PreviewView::DrawTriangles(QPainter& p, double dx, double dy) const {
  const AlignPoints& pts = session_.AlignPoints;
  const int w = Image().width(), h = Image().height();
  const int extent = std::max(w, h);
  // The bounding rectangle is three times the larger side: for 640x480 it starts at -640, -640 and
  // is 1920 wide, so shifted points still fit.
  cv::Subdiv2D subdiv(cv::Rect(-extent, -extent, 3 * extent, 3 * extent));
  for (int k = 1; k <= pts.AlignPointCount; ++k)
    subdiv.insert(cv::Point2f(static_cast<float>(pts[k].X + dx), static_cast<float>(pts[k].Y + dy)));
  std::vector<cv::Vec6f> triangles;
  subdiv.getTriangleList(triangles);
  p.setPen(QPen(QColor(80, 200, 255, 160), 1));
  for (const cv::Vec6f& t : triangles) {
    bool inside = true;
    // A triangle with any vertex more than 1 pixel outside the image is skipped.
    for (int i = 0; i < 6; i += 2) inside = inside && t[i] >= -1 && t[i] <= w + 1 && t[i + 1] >= -1 && t[i + 1] <= h + 1;
    if (!inside) continue;  // a corner of the enclosing triangle, not a point
    const QPointF a = ToWidget({t[0], t[1]}), b = ToWidget({t[2], t[3]}), c = ToWidget({t[4], t[5]});
    p.drawLine(a, b);
    p.drawLine(b, c);
    p.drawLine(c, a);
  }
}

// Circles keep a legible size at any zoom; a number is left out where it would cover one
// already written.
void PreviewView::DrawPoints(QPainter& p, double dx, double dy) const {
  const AlignPoints& pts = session_.AlignPoints;
  // The radius is 3 widget pixels per frame pixel, clamped to 3..12: zoom 0.5 gives 3, zoom 2
  // gives 6 and zoom 5 gives 12.
  const double radius = std::clamp(3.0 * Scale(), 3.0, 12.0);
  QFont f = p.font();
  f.setPointSize(8);
  p.setFont(f);
  const QFontMetrics metrics(f);
  constexpr int kCell = 32;
  // Written number boxes are kept in buckets of 32-pixel cells, keyed by the cell of each box's
  // top-left corner.
  std::unordered_map<qint64, std::vector<QRectF>> written;
  // The key packs cx into the high 32 bits and cy into the low 32 bits.
  auto cellKey = [](int cx, int cy) { return (static_cast<qint64>(cx) << 32) ^ static_cast<quint32>(cy); };
  auto overlaps = [&](const QRectF& r) {
    // Boxes in the two cells to either side and one cell above or below the new box's cell are
    // tested.
    const int cx = static_cast<int>(std::floor(r.left() / kCell)), cy = static_cast<int>(std::floor(r.top() / kCell));
    for (int i = cx - 2; i <= cx + 2; ++i)
      for (int j = cy - 1; j <= cy + 1; ++j) {
        auto it = written.find(cellKey(i, j));
        if (it == written.end()) continue;
        for (const QRectF& o : it->second)
          if (o.intersects(r)) return true;
      }
    return false;
  };
  const QRectF shown = QRectF(rect()).adjusted(-20, -20, 20, 20);
  for (int k = 1; k <= pts.AlignPointCount; ++k) {
    // Points whose X + Y is negative are not drawn.
    if (pts[k].X + pts[k].Y < 0) continue;
    const QPointF c = ToWidget({pts[k].X + dx, pts[k].Y + dy});
    // Points more than 20 pixels outside the widget are not drawn.
    if (!shown.contains(c)) continue;
    p.setPen(QPen(k == currentPoint_ ? QColor(255, 255, 0) : QColor(255, 0, 0), 2));
    p.drawEllipse(c, radius, radius);
    const QString number = QString::number(k);
    // The number sits to the upper right of the circle, one pixel clear of it.
    const QRectF box(c + QPointF(radius + 1, -radius - 1 - metrics.ascent()), QSizeF(metrics.horizontalAdvance(number), metrics.height()));
    // The highlighted point's number is always written, even over another number.
    if (k != currentPoint_ && overlaps(box)) continue;
    written[cellKey(static_cast<int>(std::floor(box.left() / kCell)), static_cast<int>(std::floor(box.top() / kCell)))].push_back(box);
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop, number);
  }
}

}  // namespace lumivane
