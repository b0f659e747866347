/*
 * Builds the Flip-and-Rotate and Resize panels out of named widgets, and GeometryTools connects
 * those widgets to the session's controls and finishing state. GeometryTools hooks the picture
 * view in two ways: a painter draws the crop rectangle, the RGB alignment area and the rotation
 * centre in widget coordinates, and an event filter lets a left-button drag move those same
 * shapes, writing the new positions into the session and emitting Changed. A press decides what is
 * held, trying the centre first, then the crop, then the RGB area, and records the starting
 * rectangle. Each move applies the offset from the press, and release clears the hold. Resizing
 * goes through finish::SetImageResizing, and the resulting copy can be saved as BMP, JPEG or PNG.
 */
#include "app/geometry_tools.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "align/point_editing.hpp"
#include "app/image_view.hpp"
#include "app/language.hpp"
#include "app/main_form.hpp"
#include "app/named_widget.hpp"
#include "app/preview_view.hpp"
#include "files/image_info_name.hpp"
#include "files/image_saving.hpp"
#include "finish/image_resize.hpp"
#include "session/session.hpp"
#include "wavelet/final_rotation.hpp"

namespace lumivane {

namespace {

constexpr double kGrab = 8;  // pixels of the view within which an edge or the centre is held

// Each button gets the object name that the GeometryTools constructor later looks up with
// findChild.
QPushButton* Button(const char* name, const char* text) { return Named(new QPushButton(text), name); }

}  // namespace

QWidget* BuildFlipRotatePanel() {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  auto* flips = new QHBoxLayout;
  flips->addWidget(Named(new QCheckBox("Flip X"), "FlipXWave"));
  flips->addWidget(Named(new QCheckBox("Flip Y"), "FlipYWave"));
  layout->addLayout(flips);
  auto* form = new QFormLayout;
  form->addRow("Angle", Named(new QDoubleSpinBox, "RxSpinEdit4"));
  form->addRow("Steps of 15", Named(new QComboBox, "ComboBox2"));
  layout->addLayout(form);
  auto* dial = Named(new QDial, "JvDialButton2");
  // The dial counts tenths of a degree, so 0..3600 is one full turn, and wrapping lets it pass
  // from 3600 back to 0.
  dial->setRange(0, 3600);
  dial->setWrapping(true);
  dial->setNotchesVisible(true);
  dial->setToolTip("Turn to choose the angle; it is applied when the button is let go");
  layout->addWidget(dial, 0, Qt::AlignHCenter);
  auto* hint = new QLabel("Drag the circle on the picture to choose the point that turns into the middle");
  hint->setWordWrap(true);
  layout->addWidget(hint);
  layout->addWidget(Named(new QCheckBox("Crop"), "ShowCropArea"));
  layout->addStretch(1);
  return body;
}

QWidget* BuildResizePanel() {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  auto* form = new QFormLayout;
  form->addRow("Resize Ratio (%)", Named(new QSpinBox, "ResizeRatio"));
  form->addRow("Width", Named(new QSpinBox, "ImageSizeX"));
  form->addRow("Height", Named(new QSpinBox, "ImageSizey"));
  form->addRow(Named(new QCheckBox("Maintain Aspectratio"), "MaintainAspect"));
  form->addRow("Resample function", Named(new QComboBox, "ResizeFilters"));
  auto* flips = new QHBoxLayout;
  flips->addWidget(Named(new QCheckBox("Flip X "), "ResizeFlipx"));
  flips->addWidget(Named(new QCheckBox("Flip Y"), "ResizeFlipy"));
  form->addRow(flips);
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button("SpTBXButton3", "Resize Image"));
  buttons->addWidget(Button("SpTBXButton24", "Use settings"));
  buttons->addWidget(Button("Shrinktooriginal", "Original"));
  layout->addLayout(buttons);
  auto* size = Named(new QLabel, "Imagesize");
  MarkProgramText(size);
  layout->addWidget(size);
  auto* view = Named(new ImageView, "ResizeImage");
  view->setMinimumHeight(160);
  layout->addWidget(view, 1);
  layout->addWidget(Button("Saveshrink", "Save"));
  return body;
}

GeometryTools::GeometryTools(TMainForm& form, Session& session) : QObject(&form), form_(form), s_(session) {
  // Without a view named Process_Image, nothing is painted or dragged on the picture, but the
  // buttons and controls below are still connected.
  picture_ = form.findChild<ImageView*>("Process_Image");
  if (picture_) {
    picture_->installEventFilter(this);
    picture_->AddPainter([this](QPainter& p) { Paint(p); });
  }
  // A button name that findChild cannot find is skipped without any message.
  auto button = [&](const char* name, auto slot) {
    if (auto* b = form.findChild<QPushButton*>(name)) connect(b, &QPushButton::clicked, this, slot);
  };
  button("SpTBXButton3", [this] { Resize(); });
  button("SpTBXButton24", [this] { Resize(true); });
  button("Shrinktooriginal", [this] {
    // "Original" puts the ratio back to 100 percent before building the copy again.
    s_.Controls.SetInt("ResizeRatio", 100);
    Resize();
  });
  button("Saveshrink", [this] { SaveResizedClick(); });
  if (auto* dial = form.findChild<QDial*>("JvDialButton2"))
    connect(dial, &QDial::sliderReleased, this, [this, dial] { s_.Controls.SetDouble("RxSpinEdit4", dial->value() / 10.0, Origin::User); });
  s_.Controls.OnChange("ComboBox2", [this](Origin o) {
    // Only user changes of the list set the angle, to its index times 15 (index 3 gives 45
    // degrees); changes from any other origin leave the angle alone.
    if (o == Origin::User) s_.Controls.SetDouble("RxSpinEdit4", 15.0 * s_.Controls.Index("ComboBox2"), Origin::User);
  });
  for (const char* name : {"ResizeFilters", "ResizeFlipx", "ResizeFlipy", "Resizebutton"})
    s_.Controls.OnChange(name, [this](Origin o) {
      // Queued, so Resize runs from the event loop after this change handler has returned rather
      // than inside it.
      if (o == Origin::User) QMetaObject::invokeMethod(this, [this] { Resize(); }, Qt::QueuedConnection);
    });
}

bool GeometryTools::RgbAreaShown() const {
  // The area counts as shown only when both its show option and the RGB alignment button are
  // checked.
  return s_.Controls.Checked("SHOW_RGBALIGN_AREA") && s_.Controls.Checked("RGBAlignButton");
}

bool GeometryTools::CentreShown() const {
  // The centre marker appears only in Flip-and-Rotate mode, with the angle exactly 0 and a
  // processed picture present.
  return s_.Controls.Checked("FlipandRotateButton") && s_.Controls.Double("RxSpinEdit4") == 0 &&
         !s_.Finishing.ProcessedImage.DisplayBitmap.Empty();
}

void GeometryTools::Paint(QPainter& p) const {
  if (!picture_ || !picture_->HasImage()) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  if (s_.Controls.Checked("ShowCropArea")) {
    const CropRect& r = s_.Finishing.CropRect;
    p.setPen(QPen(Qt::yellow, 1));
    p.setBrush(Qt::NoBrush);
    // Both image corners are mapped to widget coordinates, so the rectangle follows the view's
    // zoom and scroll.
    p.drawRect(QRectF(picture_->ToWidget(QPointF(r.Left, r.Top)), picture_->ToWidget(QPointF(r.Right, r.Bottom))));
  }
  if (RgbAreaShown()) {
    // The area the RGB estimate compares.
    const RgbAlignArea& r = s_.Finishing.RgbAlignment.RGBAlignRect;
    p.setPen(QPen(Qt::yellow, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(picture_->ToWidget(QPointF(r.Left, r.Top)), picture_->ToWidget(QPointF(r.Right, r.Bottom))));
  }
  if (CentreShown()) {
    const auto [cx, cy] = wavelet::RotationCentreOf(s_, picture_->Image().width(), picture_->Image().height());
    p.setPen(QPen(QColor(255, 64, 64), 2));
    p.setBrush(Qt::NoBrush);
    // The +0.5 puts the marker on the centre of its pixel; the 5.5 radius is in widget pixels, so
    // the marker keeps its size at any zoom.
    p.drawEllipse(picture_->ToWidget(QPointF(cx + 0.5, cy + 0.5)), 5.5, 5.5);
  }
  // Restoring keeps this pen, brush and antialiasing from carrying over to whatever paints after
  // this.
  p.restore();
}

bool GeometryTools::eventFilter(QObject* watched, QEvent* event) {
  // Only the picture's mouse: other events also come while the window is taken down.
  const auto type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) return false;
  // Returning false hands the event back to the view, so clicks on the picture behave normally
  // while a stage runs or when no image is loaded.
  if (watched != picture_ || form_.StageRunning() || !picture_->HasImage()) return false;
  auto* m = static_cast<QMouseEvent*>(event);
  const QPointF at = picture_->ToImage(m->position());
  // kGrab is in widget pixels; dividing by the scale gives image pixels, so at scale 2 the reach
  // is 4 image pixels.
  const double reach = kGrab / picture_->Scale();
  CropRect& crop = s_.Finishing.CropRect;
  RgbAlignArea& rgbArea = s_.Finishing.RgbAlignment.RGBAlignRect;
  if (type == QEvent::MouseButtonPress) {
    // Only a plain left press can start a hold; other buttons and modified clicks go on to the
    // view.
    if (m->button() != Qt::LeftButton || m->modifiers() != Qt::NoModifier) return false;
    pressAt_ = at;
    holdingCentre_ = false;
    holdingRgbArea_ = false;
    grip_ = 0;
    if (CentreShown()) {
      const auto [cx, cy] = wavelet::RotationCentreOf(s_, picture_->Image().width(), picture_->Image().height());
      // The hit radius is the reach plus the marker's radius in image pixels: at scale 2 that is 4
      // + 2.75 = 6.75 pixels from the marker's centre.
      holdingCentre_ = std::hypot(at.x() - cx - 0.5, at.y() - cy - 0.5) <= reach + 5.5 / picture_->Scale();
    }
    if (!holdingCentre_ && s_.Controls.Checked("ShowCropArea"))
      grip_ = align::RegionGripAt({crop.Left, crop.Top, crop.Right, crop.Bottom}, at.x(), at.y(), reach);
    // The start values are always taken from the crop, and are replaced below whenever the
    // RGB-area test runs.
    startLeft_ = crop.Left, startTop_ = crop.Top, startRight_ = crop.Right, startBottom_ = crop.Bottom;
    // The RGB estimate's area, moved and sized with the same handles.
    if (!holdingCentre_ && grip_ == 0 && RgbAreaShown()) {
      grip_ = align::RegionGripAt({rgbArea.Left, rgbArea.Top, rgbArea.Right, rgbArea.Bottom}, at.x(), at.y(), reach);
      holdingRgbArea_ = grip_ != 0;
      startLeft_ = rgbArea.Left, startTop_ = rgbArea.Top, startRight_ = rgbArea.Right, startBottom_ = rgbArea.Bottom;
    }
    // A press that took hold of something is consumed; any other press passes on to the view.
    return holdingCentre_ || grip_ != 0;
  }
  if (type == QEvent::MouseMove) {
    if (!(m->buttons() & Qt::LeftButton) || (!holdingCentre_ && grip_ == 0)) return false;
    const int w = picture_->Image().width(), h = picture_->Image().height();
    if (holdingCentre_) {
      // The marker stays away from the picture's edges.
      if (at.x() >= 16 && at.y() >= 16 && at.x() < w - 15 && at.y() < h - 15) {
        // A position outside the limits leaves the centre where it was instead of clamping it: for
        // a width of 100, x is accepted only from 16 to 84.
        s_.Finishing.RotationCentreX = std::round(at.x());
        s_.Finishing.RotationCentreY = std::round(at.y());
      }
    } else {
      // The rounded offset from the press is applied to the rectangle as it was at the press, so
      // each move is computed again from that start and rounding does not build up across moves.
      const RegionOfInterest r = align::DragRegion({startLeft_, startTop_, startRight_, startBottom_}, grip_,
                                                   static_cast<int>(std::lround(at.x() - pressAt_.x())),
                                                   static_cast<int>(std::lround(at.y() - pressAt_.y())), w + 1, h + 1);
      if (holdingRgbArea_) rgbArea = {r.Left, r.Top, r.Right, r.Bottom};
      else crop = {r.Left, r.Top, r.Right, r.Bottom};
      s_.host().SetStatusText(kStatusActivity, "ROI: (width " + std::to_string(r.Right - r.Left) + " height " +
                                                   std::to_string(r.Bottom - r.Top) + ")");
    }
    // Changed is emitted on every accepted move, even when the centre stayed put because it was
    // outside the limits.
    emit Changed();
    return true;
  }
  // Release.
  const bool held = holdingCentre_ || grip_ != 0;
  holdingCentre_ = false;
  holdingRgbArea_ = false;
  grip_ = 0;
  // The hold is cleared on any release, but the release is consumed only if something was held and
  // the left button came up.
  return held && m->button() == Qt::LeftButton;
}

void GeometryTools::Resize(bool useSizes) {
  // Nothing happens while a stage runs, while the resize window's control is unchecked, or when
  // there is no processed picture.
  if (form_.StageRunning() || !s_.Controls.Checked("Resizebutton") || s_.Finishing.ProcessedImage.DisplayBitmap.Empty()) return;
  // The view and the size label change only when SetImageResizing reports success.
  if (finish::SetImageResizing(s_, useSizes)) ShowResized();
}

void GeometryTools::ShowResized() {
  const Bitmap24& copy = s_.Finishing.ResizeImage;
  if (auto* view = form_.findChild<ImageView*>("ResizeImage")) view->SetImage(ToQImage(copy));
  if (auto* l = form_.findChild<QLabel*>("Imagesize"))
    l->setText(QString("Imagesize: %1x%2").arg(copy.Width()).arg(copy.Height()));
}

bool GeometryTools::SaveResized(const QString& path, int entry) {
  try {
    // A non-empty result counts as saved; an exception is shown in a message box and reported as
    // failure.
    return !files::SaveResizedImage(s_, {path.toStdString(), entry, false}).empty();
  } catch (const std::exception& e) {
    CALLMessagedlg(s_, "Save", e.what());
    return false;
  }
}

void GeometryTools::SaveResizedClick() {
  if (form_.StageRunning() || s_.Finishing.ResizeImage.Empty()) return;
  QString chosen;
  const QString path = QFileDialog::getSaveFileName(&form_, "Save", QString::fromStdString(files::DefaultSaveName(s_)),
                                                    "Bitmap (*.bmp);;Jpeg (*.jpg);;8->16 bit converted PNG(*.png)",
                                                    &chosen, QFileDialog::DontConfirmOverwrite);
  if (path.isEmpty()) return;
  // The format comes from the chosen filter's text: "png" is checked first, then "jpg", and
  // anything else is saved as BMP.
  const int entry = chosen.contains("png") ? files::kResizePng : chosen.contains("jpg") ? files::kResizeJpeg : files::kResizeBmp;
  SaveResized(path, entry);
}

}  // namespace lumivane
