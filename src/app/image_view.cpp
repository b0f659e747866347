/*
 * Shows a QImage scaled and offset inside the widget: scale_ is display pixels per image pixel and
 * origin_ is the widget position of the image's top-left corner, so ToImage and ToWidget undo each
 * other. SetImage, FitToWindow, SetScale, resizeEvent and panning all end in KeepInView, which
 * centres or clamps origin_ after each change of scale, size or offset. Below 100 % the picture is
 * drawn from shrunk_, a cached copy at the current size; a new image or a new scale resets it to
 * null, and the next paint builds it again. Mouse handling turns presses into right presses, left
 * clicks, hovers and pans, reported in image pixels.
 */
#include "app/image_view.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace lumivane {

namespace {

// Each pixel the mean of the pixels it covers (a large stack shrinks in a few
// milliseconds, so the sharpened picture follows the sliders at any size).
QImage Shrunk(const QImage& image, int w, int h) {
  // The cv::Mat views below assume three bytes per pixel, so any other format is converted first.
  const QImage bgr = image.format() == QImage::Format_BGR888 ? image : image.convertToFormat(QImage::Format_BGR888);
  QImage out(w, h, QImage::Format_BGR888);
  // Both Mats wrap the images' own buffers with their bytesPerLine strides, since rows may be
  // padded, so resize writes straight into out.
  const cv::Mat from(bgr.height(), bgr.width(), CV_8UC3, const_cast<uchar*>(bgr.constBits()), static_cast<size_t>(bgr.bytesPerLine()));
  cv::Mat to(h, w, CV_8UC3, out.bits(), static_cast<size_t>(out.bytesPerLine()));
  // INTER_AREA averages the source pixels under each target pixel: a 4000-wide picture shrunk to
  // 1000 wide gives each output pixel the mean of a 4×4 block.
  cv::resize(from, to, to.size(), 0, 0, cv::INTER_AREA);
  return out;
}

}  // namespace

ImageView::ImageView(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setMinimumSize(160, 120);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setFocusPolicy(Qt::WheelFocus);
}

void ImageView::SetImage(const QImage& image) {
  // Compared before image_ is replaced. The first image, when image_ is still null, always counts
  // as a new size.
  const bool sameSize = !image_.isNull() && image.size() == image_.size();
  image_ = image;
  // The cache belongs to the old picture, so it is dropped even when the scale stays the same.
  shrunk_ = QImage();
  if (!sameSize && fit_) FitToWindow();
  else KeepInView();
  update();
}

void ImageView::SetPlaceholder(const QString& text) {
  placeholder_ = text;
  update();
}

double ImageView::FitScale() const {
  if (image_.isNull()) return 1.0;
  // The smaller ratio makes the whole picture fit. A 4000×3000 picture in an 800×400 widget gives
  // min(0.2, 0.133) = 0.133, which is then clamped to 1/64..32.
  return std::clamp(std::min(width() / double(image_.width()), height() / double(image_.height())), kMinScale, kMaxScale);
}

void ImageView::FitToWindow() {
  fit_ = true;
  // Compared before scale_ changes, so a refit that lands on the same scale keeps the shrunk
  // cache.
  if (FitScale() != scale_) shrunk_ = QImage();
  scale_ = FitScale();
  KeepInView();
  update();
  emit ZoomChanged(scale_);
}

void ImageView::SetScale(double scale, QPointF anchor) {
  if (image_.isNull()) return;
  // A negative coordinate means no anchor was given, as with the default {-1, -1}.
  if (anchor.x() < 0 || anchor.y() < 0) anchor = QPointF(width() / 2.0, height() / 2.0);
  const QPointF at = ToImage(anchor);
  scale = std::clamp(scale, kMinScale, kMaxScale);
  if (scale != scale_) shrunk_ = QImage();
  scale_ = scale;
  fit_ = false;
  // Solving anchor = origin + at × scale for origin keeps that pixel under the anchor. Zooming to
  // 2 at widget point (100,100) over image point (50,50) puts origin at (0,0).
  origin_ = anchor - at * scale_;
  KeepInView();
  update();
  emit ZoomChanged(scale_);
}

// A picture smaller than the widget is centred; a larger one never leaves a gap at an edge.
void ImageView::KeepInView() {
  if (image_.isNull()) return;
  const double w = image_.width() * scale_, h = image_.height() * scale_;
  // A 2000-wide picture at scale 1 in an 800-wide widget lets origin.x range from −1200 to 0. A
  // 600-wide one is placed at x = 100.
  origin_.setX(w <= width() ? (width() - w) / 2 : std::clamp(origin_.x(), width() - w, 0.0));
  origin_.setY(h <= height() ? (height() - h) / 2 : std::clamp(origin_.y(), height() - h, 0.0));
}

QPointF ImageView::ToImage(const QPointF& pos) const { return (pos - origin_) / scale_; }

QPointF ImageView::ToWidget(const QPointF& imagePos) const { return origin_ + imagePos * scale_; }

void ImageView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Dark).darker(220));
  if (image_.isNull()) {
    p.setPen(QColor(0xc0, 0xc0, 0xc0));
    p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, placeholder_);
    return;
  }
  const QRectF target(origin_, QSizeF(image_.width() * scale_, image_.height() * scale_));
  if (scale_ < 1.0) {
    // Shrunk once per zoom, smoothly; drawing then copies only what is visible.
    if (shrunk_.isNull())
      shrunk_ = Shrunk(image_, std::max(1, int(std::lround(target.width()))), std::max(1, int(std::lround(target.height()))));
    // shrunk_ already has the target's size, so it is drawn unscaled at the origin.
    p.drawImage(target.topLeft(), shrunk_);
  } else {
    // Enlarged: only the visible part, pixels kept square and sharp from 200 % up.
    const QRectF visible = target.intersected(QRectF(rect()));
    // The visible rectangle mapped back to image pixels, so the painter scales only that region.
    const QRectF source((visible.topLeft() - origin_) / scale_, visible.size() / scale_);
    p.setRenderHint(QPainter::SmoothPixmapTransform, scale_ < 2.0);
    p.drawImage(visible, image_, source);
  }
  // Subclass overlays are drawn first, then the AddPainter callbacks in the order they were added.
  DrawOverlays(p);
  for (const auto& painter : painters_) painter(p);
}

void ImageView::resizeEvent(QResizeEvent*) {
  if (fit_) FitToWindow();
  else KeepInView();
}

void ImageView::wheelEvent(QWheelEvent* e) {
  if (image_.isNull()) return;
  // angleDelta is in eighths of a degree, 120 per usual notch. One notch therefore multiplies the
  // scale by kStep: one notch up from 1 gives 1.25, two down give 0.64.
  const double steps = e->angleDelta().y() / 120.0;
  if (steps != 0) SetScale(scale_ * std::pow(kStep, steps), e->position());
  // Accepted even when steps is zero, so the event does not go on to a parent.
  e->accept();
}

void ImageView::mousePressEvent(QMouseEvent* e) {
  if (image_.isNull()) return;
  if (e->button() == Qt::RightButton) {
    emit RightPressed(ToImage(e->position()));
    return;
  }
  if (e->button() != Qt::LeftButton && e->button() != Qt::MiddleButton) return;
  // A left press with any modifier gets NoButton here, so it neither pans nor produces
  // LeftClicked. The middle button pans whatever the modifiers.
  dragButton_ = e->modifiers() == Qt::NoModifier || e->button() == Qt::MiddleButton ? e->button() : Qt::NoButton;
  pressPos_ = lastPos_ = e->position();
  dragged_ = false;
}

void ImageView::mouseMoveEvent(QMouseEvent* e) {
  if (image_.isNull()) return;
  if (dragButton_ != Qt::NoButton && (e->buttons() & dragButton_)) {
    // The pan starts only after more than 4 pixels of Manhattan distance from the press, so a
    // small jitter still counts as a click.
    if (!dragged_ && (e->position() - pressPos_).manhattanLength() > 4) {
      dragged_ = true;
      setCursor(Qt::ClosedHandCursor);
    }
    if (dragged_) {
      // Shifted by the movement since the previous event. KeepInView then clamps, so dragging past
      // an edge stops the picture there.
      origin_ += e->position() - lastPos_;
      KeepInView();
      update();
    }
    lastPos_ = e->position();
  }
  emit Hovered(ToImage(e->position()), e->buttons());
}

void ImageView::mouseReleaseEvent(QMouseEvent* e) {
  // Releases of other buttons are ignored, so a second button pressed mid-drag does not end the
  // drag.
  if (e->button() != dragButton_) return;
  // A middle-button click without a drag emits nothing.
  if (dragButton_ == Qt::LeftButton && !dragged_) emit LeftClicked(ToImage(pressPos_));
  if (dragged_) unsetCursor();
  dragButton_ = Qt::NoButton;
  dragged_ = false;
}

}  // namespace lumivane
