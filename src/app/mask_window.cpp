/*
 * Builds and runs the mask window. MaskChart draws the mask source's 256-bin histogram with the
 * low and high clip markers, and turns left-button drags into MarkerMoved signals. BuildMaskPanel
 * lays out the widgets under fixed object names. MaskWindow finds those widgets on the form by
 * name in its constructor, ties the chart and buttons to session controls, and reruns Refresh
 * whenever one of the mask's controls changes. The panel's widgets must already be on the form
 * when MaskWindow is built, or the lookups find nothing and stay unconnected.
 */
#include "app/mask_window.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/language.hpp"
#include "app/main_form.hpp"
#include "app/named_widget.hpp"
#include "finish/mask_tool.hpp"
#include "session/session.hpp"

namespace lumivane {

MaskChart::MaskChart(QWidget* parent) : QWidget(parent) {
  setMinimumHeight(100);
  setToolTip(Tr("Drag the markers to set the low and high clip"));
}

void MaskChart::SetHistogram(const std::array<int, 256>& bins, bool logarithmic) {
  bins_ = bins;
  log_ = logarithmic;
  update();
}

void MaskChart::SetMarkers(int lo, int hi) {
  lo_ = lo;
  hi_ = hi;
  update();
}

// The plot is inset 6 px on every side; painting and ValueAt share this rectangle, so a click maps
// to the value drawn under it.
QRectF MaskChart::Plot() const { return QRectF(6, 6, width() - 12, height() - 12); }

// Example: a plot 256 px wide at left 6, clicked at x=134, gives 128/256*255=127.5, which rounds
// to 128; the clamp keeps drags past either edge at 0 or 255.
int MaskChart::ValueAt(double x) const {
  const QRectF r = Plot();
  return std::clamp(static_cast<int>(std::lround((x - r.left()) / r.width() * 255)), 0, 255);
}

void MaskChart::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRectF r = Plot();
  p.fillRect(r, Qt::white);
  p.setPen(QColor(160, 160, 160));
  p.drawRect(r);
  // Counts on a linear axis from 0, or a logarithmic one from 2.
  const int top = *std::max_element(bins_.begin(), bins_.end());
  auto scaled = [&](int n) {
    // An all-zero histogram draws no bars instead of dividing by zero.
    if (top <= 0) return 0.0;
    if (!log_) return double(n) / top;
    // Counts of 2 or less draw nothing, and top is raised to at least 3 so the divisor log(1.5)
    // stays positive; with top 200 a count of 20 gives log(10)/log(100)=0.5 of the height.
    return n <= 2 ? 0.0 : std::log(double(n) / 2) / std::log(std::max(top, 3) / 2.0);
  };
  const double bar = r.width() / 256;
  for (int i = 0; i < 256; ++i) {
    const double h = scaled(bins_[size_t(i)]) * (r.height() - 1);
    // Bars are at least 1 px wide so they still show on narrow plots.
    if (h > 0) p.fillRect(QRectF(r.left() + i * bar, r.bottom() - h, std::max(bar, 1.0), h), QColor(70, 110, 170));
  }
  // The part kept between the clips, and the two markers.
  const double xl = r.left() + lo_ / 255.0 * r.width(), xh = r.left() + hi_ / 255.0 * r.width();
  // min and abs keep the band drawn even when the low marker sits above the high one.
  p.fillRect(QRectF(std::min(xl, xh), r.top(), std::abs(xh - xl), r.height()), QColor(255, 200, 0, 40));
  for (auto [x, colour] : {std::pair{xl, QColor(0, 150, 0)}, std::pair{xh, QColor(200, 0, 0)}}) {
    p.setPen(QPen(colour, 2));
    p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({QPointF(x - 5, r.bottom()), QPointF(x + 5, r.bottom()), QPointF(x, r.bottom() - 8)}));
  }
}

void MaskChart::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const int v = ValueAt(e->position().x());
  // The nearer marker is grabbed; an equal distance picks the low one.
  held_ = std::abs(v - lo_) <= std::abs(v - hi_) ? 1 : 2;
  // With both markers on one value the tie would always pick low, so a click to their right takes
  // the high marker instead.
  if (lo_ == hi_) held_ = v > hi_ ? 2 : 1;
  // Running the move handler at once makes the marker jump to the click point.
  mouseMoveEvent(e);
}

void MaskChart::mouseMoveEvent(QMouseEvent* e) {
  if (held_ == 0) return;
  const int v = ValueAt(e->position().x());
  if (held_ == 1) lo_ = v;
  else hi_ = v;
  update();
  // The first argument is true for the high marker; MaskWindow writes the value to HiClip or
  // LoClip.
  emit MarkerMoved(held_ == 2, v);
}

// Releasing ends the drag, so moves without a held marker are ignored.
void MaskChart::mouseReleaseEvent(QMouseEvent*) { held_ = 0; }

// MaskWindow and the session controls find these widgets by their object names, so renaming one
// cuts it off.
QWidget* BuildMaskPanel() {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  auto* source = new QFormLayout;
  source->addRow(Tr("Source"), Named(new QComboBox, "Mask_mode"));
  layout->addLayout(source);
  layout->addWidget(Named(new MaskChart, "Chart3"), 1);
  auto* under = new QHBoxLayout;
  under->addWidget(Named(new QCheckBox("Log based graph"), "LogMaskGraph"));
  under->addStretch(1);
  under->addWidget(Named(new QPushButton("Reset"), "SpTBXItem2"));
  layout->addLayout(under);
  auto* form = new QFormLayout;
  form->addRow("Low", Named(new QSpinBox, "LoClip"));
  form->addRow("High", Named(new QSpinBox, "HiClip"));
  form->addRow("Feather", Named(new QSpinBox, "FeatherClip"));
  form->addRow("Radius", Named(new QSpinBox, "MaskRadius"));
  auto* show = new QHBoxLayout;
  show->addWidget(Named(new QComboBox, "MaskMethod"), 1);
  show->addWidget(Named(new QPushButton("Toggle"), "SpTBXButton22"));
  form->addRow("Show", show);
  layout->addLayout(form);
  auto* use = Named(new QPushButton("Use Mask"), "MaskUsed");
  use->setCheckable(true);
  layout->addWidget(use);
  auto* files = new QHBoxLayout;
  files->addWidget(Named(new QPushButton("Load"), "LoadMask"));
  files->addWidget(Named(new QCheckBox("Use Loaded"), "UseLoadedMask"));
  files->addStretch(1);
  files->addWidget(Named(new QPushButton("Save"), "SaveMask"));
  layout->addLayout(files);
  return body;
}

MaskWindow::MaskWindow(TMainForm& form, Session& session) : QObject(&form), form_(form), s_(session) {
  chart_ = form.findChild<MaskChart*>("Chart3");
  if (chart_)
    connect(chart_, &MaskChart::MarkerMoved, this,
            [this](bool high, int v) { s_.Controls.SetInt(high ? "HiClip" : "LoClip", v, Origin::User); });
  auto button = [&](const char* name, auto slot) {
    if (auto* b = form.findChild<QPushButton*>(name)) connect(b, &QPushButton::clicked, this, slot);
  };
  // Flips MaskMethod between 0 and 1; any other index goes to 0.
  button("SpTBXButton22", [this] { s_.Controls.SetIndex("MaskMethod", s_.Controls.Index("MaskMethod") == 0 ? 1 : 0, Origin::User); });
  button("SpTBXItem2", [this] {
    s_.Controls.SetInt("LoClip", 0, Origin::User);
    s_.Controls.SetInt("HiClip", 255, Origin::User);
  });
  button("LoadMask", [this] { LoadClick(); });
  button("SaveMask", [this] { SaveClick(); });
  s_.Controls.Observe([this](const std::string& name, Origin) {
    static const char* names[] = {"CreateMask", "Mask_mode", "LoClip", "HiClip", "FeatherClip", "MaskRadius",
                                  "MaskMethod", "LogMaskGraph", "UseLoadedMask"};
    for (const char* n : names)
      if (name == n) {
        // The call is queued, so Refresh runs from the event loop after the control change has
        // returned, once per matching change.
        QMetaObject::invokeMethod(this, [this] { Refresh(); }, Qt::QueuedConnection);
        return;
      }
  });
  Refresh();
}

void MaskWindow::Refresh() {
  if (chart_) {
    chart_->SetHistogram(s_.Finishing.MaskHistogram, s_.Controls.Checked("LogMaskGraph"));
    chart_->SetMarkers(s_.Controls.Int("LoClip"), s_.Controls.Int("HiClip"));
  }
  // Use Loaded is enabled only while a loaded mask picture is held.
  if (auto* use = form_.findChild<QWidget*>("UseLoadedMask")) use->setEnabled(!s_.Finishing.MaskImage.Empty());
  emit Changed();
}

void MaskWindow::DrawOverlay(QImage& image) const {
  const FloatPlane& mask = s_.Data.AuxPlane;
  // The overlay draws only when CreateMask is checked, view 0 is chosen, the image is 24-bit BGR,
  // and the plane covers the image and matches the stack width.
  if (!s_.Controls.Checked("CreateMask") || s_.Controls.Index("MaskMethod") != 0 || image.format() != QImage::Format_BGR888 ||
      mask.Width() < image.width() || mask.Height() < image.height() || mask.Width() != s_.Data.StackSizeW)
    return;
  const int w = image.width(), h = image.height();
  float top = 0;
  for (int y = 0; y < h; ++y) {
    const float* m = mask.Row(y);
    top = std::max(top, *std::max_element(m, m + w));
  }
  // Values are scaled by the peak, but a peak below 1 counts as 1, so a faint mask is not
  // stretched: with a peak of 0.5, a value of 0.5 gives about 127.
  const double t = 1 / (std::max(double(top), 1.0) + 0.0001);
  for (int y = 0; y < h; ++y) {
    const float* m = mask.Row(y);
    uchar* line = image.scanLine(y);
    // Byte 2 of each BGR888 pixel is red, so the mask replaces the picture's red channel.
    for (int x = 0; x < w; ++x) line[3 * x + 2] = static_cast<uchar>(std::clamp(std::lround(m[x] * t * 255), 0L, 255L));
  }
}

void MaskWindow::LoadClick() {
  if (form_.StageRunning()) return;
  // Until a picture is loaded the mask is made from the clip settings (so also on cancel).
  s_.Controls.SetChecked("UseLoadedMask", false, Origin::User);
  const QString path = QFileDialog::getOpenFileName(&form_, Tr("Load Mask"), QString(),
                                                    Tr("Pictures (*.bmp *.png *.tif *.tiff *.fit *.fits)"));
  // A cancelled dialog returns an empty path and loads nothing.
  if (!path.isEmpty()) finish::LoadMaskFile(s_, path.toStdString());
  Refresh();
}

void MaskWindow::SaveClick() {
  // Saving needs an aux plane whose width matches the stack width.
  if (form_.StageRunning() || s_.Data.AuxPlane.Width() != s_.Data.StackSizeW) return;
  // Example: source 0, low 10, high 200, feather 5 gives "Mask_Cl-10L200H5F".
  const QString name = QString("%1L%2H%3F%4")
                           .arg(s_.Controls.Index("Mask_mode") == 0 ? "Mask_Cl-" : "Mask_Gr-")
                           .arg(s_.Controls.Int("LoClip"))
                           .arg(s_.Controls.Int("HiClip"))
                           .arg(s_.Controls.Int("FeatherClip"));
  QString chosen;
  QString path = QFileDialog::getSaveFileName(&form_, Tr("Save Mask"), name, "BMP (*.bmp);;PNG (*.png)", &chosen);
  if (path.isEmpty()) return;
  // The extension follows the chosen filter and is added only when the path lacks it, compared
  // ignoring case.
  const QString ext = chosen.contains("png") ? ".png" : ".bmp";
  if (!path.endsWith(ext, Qt::CaseInsensitive)) path += ext;
  try {
    finish::SaveMaskFile(s_, path.toStdString());
    // The format is recorded only after the save succeeds; a thrown error is shown in a message
    // box instead.
    s_.KeyStore.Set("Files", "LastSaveMask", ext == ".png" ? "PNG" : "BMP");
  } catch (const std::exception& e) {
    CALLMessagedlg(s_, "Save Mask", e.what());
  }
}

}  // namespace lumivane
