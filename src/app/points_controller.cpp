/*
 * Connects the form's widgets and the session's controls to the point-editing routines. The
 * constructor hooks up the preview's mouse signals, the points table, the buttons and the control
 * observers. Every handler that changes the point set then calls Refresh, which rebuilds the
 * table, sets which controls are enabled, updates the count label, repaints the preview and emits
 * PointsChanged. Edits are guarded by Editable: no stage may be running and the alignment must not
 * be closed. Observers that redraw post their work with a queued call, so it runs after the
 * control change has finished.
 */
#include "app/points_controller.hpp"

#include <QColor>
#include <cmath>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>

#include "align/lap_file.hpp"
#include "align/point_editing.hpp"
#include "align/point_placement.hpp"
#include "app/language.hpp"
#include "app/main_form.hpp"
#include "app/preview_view.hpp"
#include "session/session.hpp"

namespace lumivane {

namespace {

// Delete on the points list removes the selected point.
class DeleteKeyFilter : public QObject {
 public:
  DeleteKeyFilter(QObject* parent, std::function<void()> onDelete) : QObject(parent), onDelete_(std::move(onDelete)) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    // Only Delete key presses are consumed; returning true keeps the table from handling them, and
    // every other event goes on to the default filter.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
      onDelete_();
      return true;
    }
    return QObject::eventFilter(o, e);
  }

 private:
  std::function<void()> onDelete_;
};

// Object names of the pre-filter controls; a change to any of them re-renders the preview's
// current frame.
const char* const kPrefilterControls[] = {"Normalize", "PreBlur", "BlurSpin", "PreGradient", "Gradientmeth",
                                          "GradientSpin", "Pregamma", "Previewgamma", "PreStretch", "StretchLo",
                                          "Stretchhi", "negative", "UseFlatfield", "Avidebay", "debayergroup", "Rawdark"};

}  // namespace

PointsController::PointsController(TMainForm& form, Session& session, PreviewView* view)
    : QObject(&form), form_(form), s_(session), view_(view) {
  // grid_ is null when the form has no such table, so each use of it checks for that first.
  grid_ = form.findChild<QTableWidget*>("Alignmentpoints_Sgrid");
  connect(view_, &PreviewView::LeftClicked, this, &PointsController::LeftClick);
  connect(view_, &PreviewView::RightPressed, this, &PointsController::RightPress);
  connect(view_, &PreviewView::Hovered, this, &PointsController::Hover);
  if (grid_) {
    grid_->installEventFilter(new DeleteKeyFilter(grid_, [this] { DeleteCurrentRow(); }));
    // Table rows count from 0 while points count from 1, so row 0 highlights point 1.
    connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int) { view_->SetCurrentPoint(row + 1); });
  }
  // A button missing from the form is skipped without a connection.
  auto button = [&](const char* name, void (PointsController::*slot)()) {
    if (auto* b = form.findChild<QPushButton*>(name)) connect(b, &QPushButton::clicked, this, slot);
  };
  button("NewestimateAlignpoints", &PointsController::NewestimateAlignpointsClick);
  button("SavePoints", &PointsController::SavePointsClick);
  button("Loadpoints", &PointsController::LoadpointsDialog);
  // The selection slider applies where it is released (or at once for the arrow keys).
  if (auto* slider = form.findChild<QSlider*>("sensitivity")) slider->setTracking(false);

  Controls& c = s_.Controls;
  // Only a choice with Origin::User loads a file, and the chosen name is taken relative to the
  // folder of the opened recording.
  c.OnChange("LAPlist", [this](Origin o) {
    if (o != Origin::User) return;
    const QString name = QString::fromStdString(s_.Controls.Text("LAPlist"));
    const QString dir = QFileInfo(QString::fromStdString(s_.Recording.OpenedFileName)).absolutePath();
    if (!name.isEmpty()) LoadPointFile(dir + "/" + name);
  });
  // The count controls change the points drawn; the pre-filter changes the picture.
  for (const char* name : {"NoAlignpoints", "sensitivity", "Alignsections", "SetRegionofInterestbutton1", "ShowROI"})
    c.OnChange(name, [this](Origin) { QMetaObject::invokeMethod(this, [this] { Refresh(); }, Qt::QueuedConnection); });
  // A region switched on shows its frame; "Show ROI" then hides and shows it.
  c.OnChange("SetRegionofInterestbutton1",
             [this](Origin) { s_.Controls.SetChecked("ShowROI", s_.Controls.Checked("SetRegionofInterestbutton1")); });
  // Each pre-filter change re-shows the frame at the preview slider's position, queued so that it
  // runs after the new value is stored.
  for (const char* name : kPrefilterControls)
    c.OnChange(name, [this](Origin) {
      QMetaObject::invokeMethod(
          this, [this] { form_.ShowFrame(s_.Controls.Slider("PreviewSlider").Position); }, Qt::QueuedConnection);
    });
  // When the point-estimation stage ends, the frame and the points are redrawn whatever its second
  // (bool) argument says.
  connect(&form, &TMainForm::StageFinished, this, [this](const QString& name, bool) {
    if (name == "Set Alignpoints") {
      form_.ShowFrame(s_.Controls.Slider("PreviewSlider").Position);
      Refresh();
    }
  });
  // Fills the table and the enabled states once at start.
  Refresh();
}

// Editing needs an idle form and an alignment that is not closed; most handlers return early when
// this is false.
bool PointsController::Editable() const { return !form_.StageRunning() && s_.AlignState != AlignStage::Closed; }

void PointsController::Refresh() {
  const AlignPoints& p = s_.AlignPoints;
  if (grid_) {
    // The table has one row per placed point; points are read as p[1]..p[PlacedCount], and X and Y
    // are rounded to whole pixels.
    grid_->setRowCount(p.PlacedCount);
    for (int k = 1; k <= p.PlacedCount; ++k) {
      grid_->setVerticalHeaderItem(k - 1, new QTableWidgetItem(QString::number(k)));
      grid_->setItem(k - 1, 0, new QTableWidgetItem(QString::number(std::lround(p[k].X))));
      grid_->setItem(k - 1, 1, new QTableWidgetItem(QString::number(std::lround(p[k].Y))));
      // Points placed beyond AlignPointCount stay listed but are greyed.
      if (k > p.AlignPointCount)  // placed but not used
        for (int col = 0; col < 2; ++col) grid_->item(k - 1, col)->setForeground(QColor(120, 120, 120));
    }
  }
  // With no placed point, the count controls and Save are disabled.
  const bool any = p.PlacedCount > 0;
  for (const char* name : {"NoAlignpoints", "sensitivity", "SavePoints"})
    if (QWidget* w = form_.findChild<QWidget*>(name)) w->setEnabled(any);
  if (QWidget* w = form_.findChild<QWidget*>("UseScanFrames")) w->setEnabled(s_.Alignment.ScanArea.Exists);
  if (QWidget* w = form_.findChild<QWidget*>("ShowROI"))
    w->setEnabled(s_.Controls.Checked("SetRegionofInterestbutton1"));
  // The table keeps every placed point; the alignment uses the first AlignPointCount.
  if (auto* label = form_.findChild<QLabel*>("AlignpointsCount"))
    label->setText(p.AlignPointCount < p.PlacedCount
                       ? Tr("Alignpoints: %1 of %2 placed").arg(p.AlignPointCount).arg(p.PlacedCount)
                       : Tr("Alignpoints: %1").arg(p.AlignPointCount));
  view_->update();
  emit PointsChanged();
}

// A click names the frame pixel under the cursor, whatever the zoom.
void PointsController::LeftClick(QPointF f) {
  if (!Editable()) return;
  // Positions are floored to the pixel under the cursor: 10.7, 3.2 becomes 10, 3. Refresh runs
  // only if a point was added.
  if (align::AddAlignPoint(s_, std::floor(f.x()), std::floor(f.y()))) Refresh();
}

void PointsController::RightPress(QPointF f) {
  if (!Editable()) return;
  // Refresh runs only when the deletion reports a count above zero.
  if (align::DeleteClosestPoint(s_, std::floor(f.x()), std::floor(f.y())) > 0) Refresh();
}

void PointsController::Hover(QPointF f, Qt::MouseButtons buttons) {
  const Bitmap24& b = s_.Work.Bitmap;
  const int x = static_cast<int>(std::floor(f.x())), y = static_cast<int>(std::floor(f.y()));
  QString text;
  // The closest point is named only in stages Opened through Aligned, and only while points exist.
  if (s_.AlignState >= AlignStage::Opened && s_.AlignState <= AlignStage::Aligned && s_.AlignPoints.PlacedCount > 0) {
    const align::ClosestPoint c = align::FindClosestPoint(s_.AlignPoints, f.x(), f.y());
    text = QString("Closest AP %1  ").arg(c.Index);
    // Holding the right button while moving deletes points, but only in the Opened or Tracked
    // stage and only while the closest point's Distance2 is under 400. This path uses the
    // unfloored position.
    if ((buttons & Qt::RightButton) && (s_.AlignState == AlignStage::Opened || s_.AlignState == AlignStage::Tracked) && Editable() && c.Distance2 < 400 &&
        align::DeleteClosestPoint(s_, f.x(), f.y()) > 0)
      Refresh();
  }
  // The pixel readout appears only inside the bitmap. The bytes are stored blue first, so bytes
  // 30, 60, 90 show I=60 (the integer mean) and RGB=90,60,30.
  if (x >= 0 && y >= 0 && x < b.Width() && y < b.Height()) {
    const std::uint8_t* px = b.Pixel(x, y);
    text += QString("X=%1 Y=%2 I=%3 RGB=%4,%5,%6")
                .arg(x)
                .arg(y)
                .arg((px[0] + px[1] + px[2]) / 3)
                .arg(px[2])
                .arg(px[1])
                .arg(px[0]);
  }
  // An empty text, with the cursor outside and no points shown, clears the activity field.
  s_.host().SetStatusText(kStatusActivity, text.toStdString());
}

void PointsController::DeleteCurrentRow() {
  if (!Editable() || !grid_) return;
  const int row = grid_->currentRow();
  // A row of -1 means the table has no current row.
  if (row < 0) return;
  align::DeleteAlignPoint(s_, row + 1);
  Refresh();
}

void PointsController::ClearAllPoints() {
  if (!Editable()) return;
  align::ClearAlignPoints(s_);
  Refresh();
}

void PointsController::NewestimateAlignpointsClick() {
  // Estimation is gated only on a closed alignment; RunStage is left to handle a stage that is
  // already running.
  if (s_.AlignState == AlignStage::Closed) return;
  form_.RunStage("Set Alignpoints", [](Session& s) { align::EstimateAlignpoints(s); });
}

void PointsController::SavePointsClick() {
  // Saving is refused while a stage runs or while no point is placed.
  if (form_.StageRunning() || s_.AlignPoints.PlacedCount == 0) return;
  // The proposed name is the recording's name without its last suffix, plus ".LAP": "a.b.ser"
  // gives "a.b.LAP". Overwriting an existing file is not confirmed.
  const QString proposed = QFileInfo(QString::fromStdString(s_.Recording.OpenedFileName)).completeBaseName() + ".LAP";
  const QString path = QFileDialog::getSaveFileName(&form_, "Save Points", proposed, "Lumivane Alignmentpoints (*.LAP)",
                                                    nullptr, QFileDialog::DontConfirmOverwrite);
  if (path.isEmpty()) return;
  try {
    align::SavePoints(s_, path.toStdString());
  } catch (const std::exception& e) {
    // A failed save is reported, and the file list is refilled either way.
    CALLMessagedlg(s_, "Save Points", e.what());
  }
  FillPointFileList();
}

void PointsController::LoadpointsDialog() {
  if (!Editable()) return;
  const QString path = QFileDialog::getOpenFileName(&form_, "Load Points", QString(), "Lumivane alignmentpoints (*.LAP *.lap)");
  if (!path.isEmpty()) LoadPointFile(path);
}

void PointsController::LoadPointFile(const QString& path) {
  if (!Editable()) return;
  try {
    align::LOADLAP(s_, path.toStdString());
  } catch (const std::exception& e) {
    // A load error is reported, yet the picture and the table are still refreshed, so they show
    // whatever point set the session holds.
    CALLMessagedlg(s_, "Load Points", e.what());
  }
  form_.ShowPicture();
  Refresh();
}

void PointsController::FillPointFileList() {
  std::vector<std::string> files;
  // A closed alignment gives an empty list; otherwise the list holds the point files beside the
  // recording.
  if (s_.AlignState != AlignStage::Closed) files = align::PointFilesBeside(s_.Recording.OpenedFileName);
  s_.Controls.SetItems("LAPlist", files);
  if (auto* label = form_.findChild<QLabel*>("LAPlistLabel"))
    label->setText(Tr("Alignpointfiles: %1").arg(files.size()));
  // No entry is selected after filling, so the next user choice always counts as a change.
  s_.Controls.SetIndex("LAPlist", -1);
}

}  // namespace lumivane
