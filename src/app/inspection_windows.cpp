/*
 * Builds the line graph, zoom and comparison panels and drives them from the session's controls
 * and the processed picture. ProfileChart draws up to four series on one value scale, plus an
 * optional pointer bar. InspectionWindows filters the picture view's mouse events: it drags the
 * line's two ends and, with Ctrl, moves the zoom centre. It also paints the line through the
 * view's painter hook. Control changes are handled through queued calls, so each handler runs
 * after the triggering change has finished. SetLine keeps line_, the slider and the chart in step
 * by clearing the series, drawing one profile and resetting the slider.
 */
#include "app/inspection_windows.hpp"

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/image_view.hpp"
#include "app/language.hpp"
#include "app/main_form.hpp"
#include "app/named_widget.hpp"
#include "app/preview_view.hpp"
#include "session/session.hpp"

namespace lumivane {

namespace {

// Indexed by series slot. Because DrawProfile cycles the slot, a fifth profile replaces the first
// and is drawn in red again.
const QColor kSeriesColours[4] = {QColor(220, 0, 0), QColor(0, 190, 0), QColor(0, 64, 0), QColor(0, 0, 230)};
// eventFilter divides this by the view's scale, so the reach stays 8 screen pixels at any zoom: at
// 25 % it is 32 image pixels.
constexpr double kMarkerReach = 8;  // view pixels within which a line end is held

// The bottom axis' step for n steps along the line.
int TickStep(int n) { return n <= 10 ? 1 : n <= 50 ? 5 : n <= 125 ? 10 : n <= 250 ? 25 : 50; }

// A fixed-size black label that Refresh later fills with setPixmap.
QLabel* PictureLabel(const char* name, int w, int h) {
  auto* l = Named(new QLabel, name);
  l->setFixedSize(w, h);
  l->setStyleSheet("background: black");
  return l;
}

}  // namespace

ProfileChart::ProfileChart(QWidget* parent) : QWidget(parent) { setMinimumHeight(120); }

// i must be 0..3, the index into the four fixed slots. The pen width is kept per slot.
void ProfileChart::SetSeries(int i, std::vector<double> values, int penWidth) {
  series_[size_t(i)] = std::move(values);
  widths_[size_t(i)] = penWidth;
  update();
}

void ProfileChart::ClearSeries() {
  for (auto& s : series_) s.clear();
  update();
}

void ProfileChart::SetPointer(double fraction) {
  pointer_ = fraction;
  update();
}

void ProfileChart::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QFontMetrics fm = fontMetrics();
  // top starts at 1, so an empty or all-zero chart still has a non-zero scale to divide by.
  double top = 1;
  int n = 0;
  for (const auto& s : series_) {
    // n is the step count of the longest series (its length minus one) and sets the bottom axis.
    // Shorter series are stretched over the same width by their own m below.
    if (!s.empty()) n = std::max(n, static_cast<int>(s.size()) - 1);
    for (double v : s) top = std::max(top, v);
  }
  // The left margin is as wide as the top label, the widest one since labels run from 0 up to top.
  const QString widest = QString::number(top, 'f', 0);
  const QRectF plot(fm.horizontalAdvance(widest) + 8, 6, width() - fm.horizontalAdvance(widest) - 16,
                    height() - fm.height() - 14);
  p.fillRect(plot, Qt::white);
  p.setPen(QColor(160, 160, 160));
  p.drawRect(plot);
  const QColor text = palette().color(QPalette::WindowText);
  p.setPen(text);
  // Five labels at 0, ¼, ½, ¾ and all of top: a top of 200 gives 0, 50, 100, 150 and 200.
  for (int i = 0; i <= 4; ++i) {
    const double y = plot.bottom() - i / 4.0 * plot.height();
    p.drawText(QRectF(0, y - fm.height() / 2.0, plot.left() - 4, fm.height()), Qt::AlignRight,
               QString::number(top * i / 4, 'f', 0));
  }
  // Without a series of at least two points there is no line to draw, so a hint takes the plot's
  // place.
  if (n < 1) {
    p.drawText(plot, Qt::AlignCenter, Tr("Drag the green and red circles on the picture"));
    return;
  }
  // A 30-step line gets a tick every 5 steps: 0, 5, …, 30.
  const int step = TickStep(n);
  for (int k = 0; k <= n; k += step) {
    const double x = plot.left() + k * plot.width() / n;
    p.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 3));
    p.drawText(QRectF(x - 20, plot.bottom() + 3, 40, fm.height()), Qt::AlignHCenter, QString::number(k));
  }
  p.setRenderHint(QPainter::Antialiasing, true);
  for (int i = 0; i < 4; ++i) {
    const auto& s = series_[size_t(i)];
    if (s.size() < 2) continue;
    QPolygonF line;
    const int m = static_cast<int>(s.size()) - 1;
    // Point k of a series lies k/m of the way across and v/top of the way up.
    for (int k = 0; k <= m; ++k) line << QPointF(plot.left() + k * plot.width() / m, plot.bottom() - s[size_t(k)] / top * plot.height());
    p.setPen(QPen(kSeriesColours[i], widths_[size_t(i)]));
    p.drawPolyline(line);
  }
  if (pointer_ >= 0) {
    // pointer_ is a fraction of the plot's width, so 0.5 marks the middle. A negative value draws
    // nothing.
    const double x = plot.left() + std::round(pointer_ * plot.width());
    p.setPen(QPen(QColor(255, 160, 0), 1));
    p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
  }
}

// InspectionWindows finds the chart and the buttons by the object names given here, so renaming
// one breaks that link.
QWidget* BuildLineGraphPanel() {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->addWidget(Named(new ProfileChart, "Chartpixelprofile"), 1);
  auto* slider = Named(new QSlider(Qt::Horizontal), "linegraphslider");
  slider->setToolTip(Tr("Shows a point of the line on the picture"));
  layout->addWidget(slider);
  auto* form = new QFormLayout;
  form->addRow("Linewidth", Named(new QSpinBox, "Linechartwidth"));
  form->addRow(Tr("Values of"), Named(new QComboBox, "Linegraphorigin"));
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Named(new QPushButton("Update"), "SpTBXItem13"));
  buttons->addWidget(Named(new QPushButton("Clear"), "SpTBXItem12"));
  layout->addLayout(buttons);
  return body;
}

QWidget* BuildZoomPanel() {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  auto* form = new QFormLayout;
  form->addRow(Tr("Enlargement"), Named(new QDoubleSpinBox, "Zoomresample"));
  form->addRow(Tr("Resample function"), Named(new QComboBox, "ZoompanelMethod"));
  layout->addLayout(form);
  // The square label the zoom picture is shown in.
  layout->addWidget(PictureLabel("Zoomimage2", finish::kZoomSize, finish::kZoomSize), 0, Qt::AlignHCenter);
  auto* hint = new QLabel(Tr("Hold Ctrl and move the mouse over the picture to choose the place"));
  hint->setWordWrap(true);
  layout->addWidget(hint);
  layout->addStretch(1);
  return body;
}

QWidget* BuildComparePanel() {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  auto* form = new QFormLayout;
  form->addRow("Active", Named(new QComboBox, "CompareSelector"));
  form->addRow(Tr("Enlargement"), Named(new QComboBox, "Comparemultiply"));
  form->addRow(Tr("Resample function"), Named(new QComboBox, "Compareresample"));
  layout->addLayout(form);
  // Three slots high, the same size as the strip that CompareToggled allocates.
  layout->addWidget(PictureLabel("Compare_top", finish::kCompareWidth, 3 * finish::kCompareSlot), 0, Qt::AlignHCenter);
  layout->addWidget(Named(new QPushButton("-> Clip"), "SpTBXItem21"));
  layout->addStretch(1);
  return body;
}

// Widgets are looked up by object name. If the picture or the chart is missing, its pointer stays
// null and the features that need it do nothing.
InspectionWindows::InspectionWindows(TMainForm& form, Session& session) : QObject(&form), form_(form), s_(session) {
  picture_ = form.findChild<ImageView*>("Process_Image");
  chart_ = form.findChild<ProfileChart*>("Chartpixelprofile");
  if (picture_) {
    picture_->installEventFilter(this);
    // Registered once. The view calls it on every paint, after its own overlays.
    picture_->AddPainter([this](QPainter& p) { Paint(p); });
  }
  auto button = [&](const char* name, auto slot) {
    if (auto* b = form.findChild<QPushButton*>(name)) connect(b, &QPushButton::clicked, this, slot);
  };
  button("SpTBXItem13", [this] { DrawProfile(); });
  button("SpTBXItem12", [this] { ClearProfiles(); });
  button("SpTBXItem21", [this] {
    if (!s_.Finishing.CompareStrip.Empty()) QGuiApplication::clipboard()->setImage(ToQImage(s_.Finishing.CompareStrip));
  });
  Controls& c = s_.Controls;
  // Queued, so the handler runs from the event loop after the control change has finished rather
  // than inside the OnChange notification.
  auto queued = [this](auto fn) { QMetaObject::invokeMethod(this, fn, Qt::QueuedConnection); };
  c.OnChange("LineGraphButton", [this, queued](Origin) { queued([this] { LineGraphToggled(s_.Controls.Checked("LineGraphButton")); }); });
  c.OnChange("ZoomWaveletbutton", [this, queued](Origin) { queued([this] { ZoomToggled(s_.Controls.Checked("ZoomWaveletbutton")); }); });
  c.OnChange("Showcomparingpanel", [this, queued](Origin) { queued([this] { CompareToggled(s_.Controls.Checked("Showcomparingpanel")); }); });
  c.OnChange("linegraphslider", [this, queued](Origin) { queued([this] { SliderMoved(); }); });
  // Any zoom or comparison setting rebuilds both views through Refresh.
  for (const char* name : {"Zoomresample", "ZoompanelMethod", "CompareSelector", "Comparemultiply", "Compareresample"})
    c.OnChange(name, [this, queued](Origin) { queued([this] { Refresh(); }); });
}

bool InspectionWindows::LineShown() const {
  return s_.Controls.Checked("LineGraphButton") && picture_ && picture_->HasImage();
}

void InspectionWindows::LineGraphToggled(bool on) {
  // The line works at 100 %.
  if (auto* full = form_.findChild<QWidget*>("ProcessViewfull")) full->setEnabled(!on);
  // The full-view control is unchecked while the line is on, and disabled above, so it cannot be
  // turned back on until the line is off.
  if (on) s_.Controls.SetChecked("ProcessViewfull", false, Origin::User);
  // Turning the line off only repaints. Paint checks LineShown itself, so the line disappears.
  if (!on || !picture_ || !picture_->HasImage()) {
    if (picture_) picture_->update();
    return;
  }
  const int w = picture_->Image().width(), h = picture_->Image().height();
  // The image pixel under the centre of the view.
  const QPointF middle = picture_->ToImage(QPointF(picture_->width() / 2.0, picture_->height() / 2.0));
  // The line starts near the view's centre, with x kept within 16..w−46 so the 30-pixel line fits.
  // In a 200-wide picture a centre at x 190 becomes 154, so the line ends at 184.
  const int x = std::clamp(static_cast<int>(middle.x()), std::min(16, w - 1), std::max(0, w - 46));
  const int y = std::clamp(static_cast<int>(middle.y()), std::min(16, h - 1), std::max(0, h - 16));
  SetLine({x, y, std::min(x + 30, w - 1), y});
}

// The order matters: the series are cleared before the new profile goes into slot 0, and the
// slider's range follows the new line before SliderMoved reads it.
void InspectionWindows::SetLine(const finish::LineEnds& line) {
  line_ = line;
  ClearProfiles();
  DrawProfile();
  const int n = finish::ProfileSteps(line_);
  s_.Controls.SetSliderRange("linegraphslider", 1, n);
  // The slider starts in the middle: n = 30 gives position 15, and n = 1 gives 1.
  s_.Controls.SetSliderPosition("linegraphslider", std::max(1, n / 2), Origin::User);
  SliderMoved();
}

void InspectionWindows::DrawProfile() {
  if (!chart_ || s_.Data.StackSizeW < 1) return;
  // The combo index is clamped into the four ProfileOrigin values.
  const auto origin = static_cast<finish::ProfileOrigin>(std::clamp(s_.Controls.Index("Linegraphorigin"), 0, 3));
  chart_->SetSeries(series_, finish::LineProfile(s_, line_, origin), s_.Controls.Int("Linechartwidth"));
  // The slot advances after each profile and wraps from 3 to 0, so the fifth Update overwrites the
  // first.
  series_ = (series_ + 1) % 4;
}

void InspectionWindows::ClearProfiles() {
  if (chart_) chart_->ClearSeries();
  series_ = 0;
}

void InspectionWindows::SliderMoved() {
  if (!LineShown()) return;
  const SliderState sl = s_.Controls.Slider("linegraphslider");
  // The fraction along the line: position 15 of a maximum of 30 gives 0.5, and a maximum of 0
  // gives 0.
  const double a = sl.Max > 0 ? static_cast<double>(sl.Position) / sl.Max : 0;
  const auto [px, py] = finish::PointOnLine(line_, a);
  sliderPoint_ = QPointF(px, py);
  if (chart_) chart_->SetPointer(a);
  // While the zoom is open, the zoom centre follows the slider point.
  if (s_.Controls.Checked("ZoomWaveletbutton")) {
    s_.Finishing.ZoomCentreX = px;
    s_.Finishing.ZoomCentreY = py;
    Refresh();
  }
  picture_->update();
}

void InspectionWindows::ZoomToggled(bool on) {
  if (!on) return;
  s_.Controls.SetIndex("ZoompanelMethod", 2);
  // CentreX and CentreY both 0 count as unset, and then the frame's middle is used.
  const bool centred = s_.CentreX != 0 || s_.CentreY != 0;
  s_.Finishing.ZoomCentreX = centred ? static_cast<int>(s_.CentreX) : s_.FrameW / 2;
  s_.Finishing.ZoomCentreY = centred ? static_cast<int>(s_.CentreY) : s_.FrameH / 2;
  Refresh();
}

void InspectionWindows::CompareToggled(bool on) {
  if (!on) return;
  Bitmap24& strip = s_.Finishing.CompareStrip;
  strip.Allocate(finish::kCompareWidth, 3 * finish::kCompareSlot);
  // Cleared row by row at three bytes per pixel, so the strip starts black.
  for (int y = 0; y < strip.Height(); ++y) std::fill_n(strip.Row(y), 3 * strip.Width(), std::uint8_t{0});
  // The three comparison choices go back to their first entries each time the panel opens.
  for (const char* name : {"CompareSelector", "Comparemultiply", "Compareresample"}) s_.Controls.SetIndex(name, 0);
  Refresh();
}

void InspectionWindows::Refresh() {
  const Bitmap24& shown = s_.Finishing.ProcessedImage.DisplayBitmap;
  // Nothing is made while no picture is shown or a stage is running.
  if (shown.Empty() || form_.StageRunning()) return;
  FinishingState& f = s_.Finishing;
  if (s_.Controls.Checked("ZoomWaveletbutton")) {
    if (auto* view = form_.findChild<QLabel*>("Zoomimage2")) {
      Bitmap24 zoom;
      finish::ZoomPicture(shown, f.ZoomCentreX, f.ZoomCentreY, s_.Controls.Double("Zoomresample"),
                          s_.Controls.Index("ZoompanelMethod"), zoom);
      view->setPixmap(QPixmap::fromImage(ToQImage(zoom)));
    }
  }
  if (s_.Controls.Checked("Showcomparingpanel")) {
    // A zoom centre of (0,0) is taken as unset and moved to the picture's middle before the strip
    // is made.
    if (f.ZoomCentreX == 0 && f.ZoomCentreY == 0) {
      f.ZoomCentreX = shown.Width() / 2;
      f.ZoomCentreY = shown.Height() / 2;
    }
    finish::UpdateCompareStrip(f.CompareStrip, shown, f.ZoomCentreX, f.ZoomCentreY, finish::ReadCompareSettings(s_.Controls));
    if (auto* view = form_.findChild<QLabel*>("Compare_top")) view->setPixmap(QPixmap::fromImage(ToQImage(f.CompareStrip)));
  }
}

void InspectionWindows::Paint(QPainter& p) const {
  if (!LineShown()) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setBrush(Qt::NoBrush);
  // Adding 0.5 puts each mark at the centre of its image pixel, whatever the zoom.
  auto at = [this](double x, double y) { return picture_->ToWidget(QPointF(x + 0.5, y + 0.5)); };
  p.setPen(QPen(QColor(255, 255, 255, 160), 1, Qt::DashLine));
  p.drawLine(at(line_.X1, line_.Y1), at(line_.X2, line_.Y2));
  p.setPen(QPen(QColor(0, 220, 0), 2));
  // The start end is drawn green and the far end red, the circles the chart's hint refers to.
  p.drawEllipse(at(line_.X1, line_.Y1), 5.5, 5.5);
  p.setPen(QPen(QColor(230, 0, 0), 2));
  p.drawEllipse(at(line_.X2, line_.Y2), 5.5, 5.5);
  // sliderPoint_ is −1 while an end is being dragged, which hides the yellow point until SetLine
  // places it again.
  if (sliderPoint_.x() >= 0) {
    p.setPen(QPen(Qt::yellow, 1));
    p.drawEllipse(at(sliderPoint_.x(), sliderPoint_.y()), 3.5, 3.5);
    p.drawEllipse(at(sliderPoint_.x(), sliderPoint_.y()), 1.5, 1.5);
  }
  p.restore();
}

bool InspectionWindows::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  // Only these three mouse events are looked at; every other event goes on to the view.
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) return false;
  // During a stage, or without a picture, the view handles the mouse on its own.
  if (watched != picture_ || form_.StageRunning() || !picture_->HasImage()) return false;
  auto* m = static_cast<QMouseEvent*>(event);
  const QPointF at = picture_->ToImage(m->position());
  const int w = picture_->Image().width(), h = picture_->Image().height();
  // Ctrl with no button held. Returning false below lets the view still emit Hovered.
  if (type == QEvent::MouseMove && m->buttons() == Qt::NoButton && m->modifiers() == Qt::ControlModifier) {
    // Ctrl alone: the zoom and the comparison look here.
    if (at.x() < 0 || at.y() < 0 || at.x() >= w || at.y() >= h) return false;
    // Truncated to whole pixels. Only positions inside the picture reach here.
    s_.Finishing.ZoomCentreX = static_cast<int>(at.x());
    s_.Finishing.ZoomCentreY = static_cast<int>(at.y());
    if (s_.Controls.Checked("ZoomWaveletbutton") || s_.Controls.Checked("Showcomparingpanel")) Refresh();
    return false;
  }
  if (!LineShown()) return false;
  // The reach in image pixels at the current zoom.
  const double reach = kMarkerReach / picture_->Scale();
  if (type == QEvent::MouseButtonPress) {
    if (m->button() != Qt::LeftButton || m->modifiers() != Qt::NoModifier) return false;
    // The distance from the pointer to the centre of the end's pixel.
    auto near = [&](int x, int y) { return std::hypot(at.x() - x - 0.5, at.y() - y - 0.5) <= reach; };
    // (X2,Y2) is tested first, so when both ends are in reach the red end is taken. Returning true
    // swallows the press, so the view starts no pan and sends no click.
    held_ = near(line_.X2, line_.Y2) ? 2 : near(line_.X1, line_.Y1) ? 1 : 0;
    return held_ != 0;
  }
  if (type == QEvent::MouseMove) {
    // Moves while no end is held go on to the view for panning and hover.
    if (held_ == 0 || !(m->buttons() & Qt::LeftButton)) return false;
    // The ends stay away from the picture's edges.
    if (at.x() >= 16 && at.y() >= 16 && at.x() < w - 15 && at.y() < h - 15) {
      (held_ == 1 ? line_.X1 : line_.X2) = static_cast<int>(at.x());
      (held_ == 1 ? line_.Y1 : line_.Y2) = static_cast<int>(at.y());
      // The slider point no longer lies on the changed line, so it is hidden until the release.
      sliderPoint_ = QPointF(-1, -1);
      picture_->update();
    }
    // Consumed even when the pointer is within 16 pixels of an edge. The end then stays at its
    // last allowed place, and the view neither pans nor hovers.
    return true;
  }
  const bool held = held_ != 0;
  held_ = 0;
  // Releasing an end rebuilds the profiles and the slider for the new line.
  if (held) SetLine(line_);
  // Only a left release after a hold is swallowed. Any other release still reaches the view.
  return held && m->button() == Qt::LeftButton;
}

}  // namespace lumivane
