/*
 * Builds the stacking page's panels as named widgets and keeps them in step with the session
 * through StackPageController. The controller fills the alignment-point check list and the
 * stacked-frame list, and it redraws one point's graph along with its quality and difference
 * sliders. It refreshes after selected stages finish and when controls change. Control callbacks
 * are queued onto the controller's thread through a guarded pointer, and several of them react
 * only to user changes. Ticking a point writes its enabled flag, selects it for the graph and
 * redraws it, and slider handlers pass the positions to the stack functions before updating
 * captions and the graph's limit lines.
 */
#include "app/stack_panels.hpp"

#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "app/image_view.hpp"
#include "app/language.hpp"
#include "app/main_form.hpp"
#include "app/named_widget.hpp"
#include "app/point_graph_view.hpp"
#include "app/preview_view.hpp"
#include "app/registration_graph_view.hpp"
#include "input/open_recording.hpp"
#include "session/session.hpp"
#include "stack/point_stack_graph.hpp"
#include "stack/stack_slider.hpp"

namespace lumivane {

namespace {

// The range runs from 0 to `max`; the quality slider's real maximum is set later by RefreshGraph.
QSlider* PanelSlider(const char* name, int max) {
  auto* s = Named(new QSlider(Qt::Horizontal), name);
  s->setRange(0, max);
  return s;
}

QLabel* ProgramLabel(const char* name) {
  auto* l = Named(new QLabel, name);
  l->setWordWrap(true);
  MarkProgramText(l);
  return l;
}

}  // namespace

QWidget* BuildStackPointsPanel() {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  // FillPoints fills this list, and PointToggled writes the user's ticks back to the session.
  auto* list = Named(new QListWidget, "Alignmentpointlist");
  list->setUniformItemSizes(true);
  list->setToolTip("Untick a point to leave it out of the stack");
  layout->addWidget(list, 1);
  return body;
}

QWidget* BuildStackListPanel() {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  auto* form = new QFormLayout;
  // StackSliderMoved writes the stack slider's position plus one here, and user edits run
  // LimitStackChange.
  auto* count = Named(new QSpinBox, "LimitStack");
  count->setToolTip("The number of the best frames to stack");
  form->addRow("Frames to stack", count);
  layout->addLayout(form);
  auto* list = Named(new QListWidget, "StackFramesList");
  list->setUniformItemSizes(true);
  // The items are only enabled and not user-checkable, so the ticks show the list's state but
  // cannot be changed here.
  list->setSelectionMode(QAbstractItemView::NoSelection);
  layout->addWidget(list, 1);
  return body;
}

QWidget* BuildStackGraphsPanel(Session& s) {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  // Every frame by quality with the stack's frame count and the difference cut.
  auto* global = Named(new RegistrationGraphView(s), "GlobalStack_chart");
  global->ShowDifferenceCut(true);
  layout->addWidget(global, 1);
  auto* form = new QFormLayout;
  // When the user changes the point, RefreshGraph runs with fromSelector true.
  auto* point = Named(new QSpinBox, "Multi_Alignpt_graph");
  point->setToolTip("The alignment point whose graph is shown");
  form->addRow("Alignpoint", point);
  layout->addLayout(form);
  auto* disabled = Named(new QLabel("Alignpoint Disabled"), "DisabledApoint");
  disabled->setStyleSheet("color: #c00000; font-weight: bold");
  disabled->hide();
  layout->addWidget(disabled);
  layout->addWidget(Named(new PointGraphView, "chart10"), 1);
  // The 0..1 range is a starting value; RefreshGraph replaces it with the graph's SliderMax.
  auto* quality = PanelSlider("Multi_QualSlider", 1);
  layout->addWidget(new QLabel("Quality limit (blue line)"));
  layout->addWidget(quality);
  layout->addWidget(Named(new QLabel("Difference Cutoff (green line)"), "RxLabel2"));
  // The position is 1000 minus the difference cut, so a cut of 200 shows at position 800.
  layout->addWidget(PanelSlider("New_Multi_Difslider", 1000));
  layout->addWidget(ProgramLabel("Stackframelabel"));
  return body;
}

StackPageController::StackPageController(TMainForm& form, Session& session) : QObject(&form), form_(form), s_(session) {
  // Each lookup may return null, and every method that uses these widgets checks for that first.
  points_ = form.findChild<QListWidget*>("Alignmentpointlist");
  frames_ = form.findChild<QListWidget*>("StackFramesList");
  graph_ = form.findChild<PointGraphView*>("chart10");
  if (points_) connect(points_, &QListWidget::itemChanged, this, &StackPageController::PointToggled);
  connect(&form, &TMainForm::StageFinished, this, [this](const QString& name, bool) {
    // The finished flag is ignored, so the page refreshes after these stages whether or not they
    // succeeded.
    if (name == "Open" || name == "Align" || name == "Limit" || name == "Stack" || name == "Empty List") Refresh();
  });
  // Control changes may come from a running stage: the answers run on the window's thread.
  QPointer<StackPageController> self(this);
  // Builds a change callback that queues `slot`; with userOnly set, changes of any origin other
  // than User are dropped.
  auto queued = [self](void (StackPageController::*slot)(), bool userOnly) {
    return [self, slot, userOnly](Origin o) {
      if (userOnly && o != Origin::User) return;
      QMetaObject::invokeMethod(self, [self, slot] { if (self) (self->*slot)(); }, Qt::QueuedConnection);
    };
  };
  // The point sliders react only to user moves, so positions set with another origin (such as from
  // RefreshGraph) don't call back into the stack functions.
  s_.Controls.OnChange("Multi_QualSlider", queued(&StackPageController::QualitySliderMoved, true));
  s_.Controls.OnChange("New_Multi_Difslider", queued(&StackPageController::DifferenceSliderMoved, true));
  // These two sliders react to changes of any origin.
  s_.Controls.OnChange("StackSlider", queued(&StackPageController::StackSliderMoved, false));
  s_.Controls.OnChange("differencecutslider", queued(&StackPageController::StackSliderMoved, false));
  s_.Controls.OnChange("Multi_Alignpt_graph", [self](Origin o) {
    if (o == Origin::User) QMetaObject::invokeMethod(self, [self] { if (self) self->RefreshGraph(true); }, Qt::QueuedConnection);
  });
  s_.Controls.OnChange("LimitStack", [self](Origin o) {
    if (o != Origin::User) return;
    QMetaObject::invokeMethod(self, [self] {
      // The running-stage check is made when the queued call runs, not when the change arrived.
      if (self && !self->form_.StageRunning()) stack::LimitStackChange(self->s_);
    }, Qt::QueuedConnection);
  });
  Refresh();
}

void StackPageController::Refresh() {
  if (auto* global = form_.findChild<RegistrationGraphView*>("GlobalStack_chart")) global->Refresh();
  FillPoints();
  FillFrames();
  RefreshGraph(false);
}

void StackPageController::FillPoints() {
  if (!points_) return;
  // While filling_ is set, PointToggled ignores the itemChanged signals that setCheckState raises
  // during the fill.
  filling_ = true;
  points_->clear();
  // Before tracking, the list stays empty.
  const bool tracked = s_.AlignState >= AlignStage::Tracked;
  // Points are numbered from 1, and Enabled is indexed by that number, up to AlignPointCount
  // itself.
  for (int k = 1; tracked && k <= s_.AlignPoints.AlignPointCount; ++k) {
    auto* item = new QListWidgetItem(Tr("Point ") + QString::number(k), points_);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(s_.AlignPoints.Enabled[static_cast<size_t>(k)] ? Qt::Checked : Qt::Unchecked);
  }
  filling_ = false;
}

void StackPageController::FillFrames() {
  if (!frames_) return;
  frames_->clear();
  // Frames are listed only once the recording is aligned.
  if (s_.AlignState < AlignStage::Aligned) return;
  for (const StackListEntry& e : s_.Frames.StackFramesList) {
    auto* item = new QListWidgetItem(QString::fromStdString(input::FrameListItemText(s_, e.Frame)), frames_);
    item->setFlags(Qt::ItemIsEnabled);
    item->setCheckState(e.Ticked ? Qt::Checked : Qt::Unchecked);
  }
}

void StackPageController::PointToggled(QListWidgetItem* item) {
  if (filling_ || form_.StageRunning()) return;
  // Row 0 is point 1, matching the order used by FillPoints.
  const int k = points_->row(item) + 1;
  s_.AlignPoints.Enabled[static_cast<size_t>(k)] = item->checkState() == Qt::Checked ? 1 : 0;
  // The toggled point becomes the graph's point, and the direct redraw shows it on the reference
  // when Showstackgraph is checked.
  s_.Controls.SetInt("Multi_Alignpt_graph", k);
  RefreshGraph(true);
}

void StackPageController::RefreshGraph(bool fromSelector) {
  if (!graph_) return;
  const int k = s_.Controls.Int("Multi_Alignpt_graph");
  stack::PointStackGraph g = stack::MakePointStackGraph(s_, k);
  Controls& c = s_.Controls;
  c.SetSliderRange("Multi_QualSlider", 0, g.SliderMax);
  c.SetSliderPosition("Multi_QualSlider", g.SliderPosition);
  // The difference slider is inverted, so a cut of 300 puts the slider at 700.
  c.SetSliderPosition("New_Multi_Difslider", 1000 - g.DifferenceCut);
  if (auto* l = form_.findChild<QLabel*>("Stackframelabel")) l->setText(QString::fromStdString(g.Caption));
  if (auto* l = form_.findChild<QLabel*>("RxLabel2"))
    l->setText(g.Quality.empty() ? Tr("Difference Cutoff (green line)") : QString::fromStdString(g.RangeCaption));
  if (auto* l = form_.findChild<QLabel*>("DisabledApoint")) l->setVisible(g.Disabled);
  graph_->SetLimits(g.SliderPosition, g.DifferenceCut);
  // This runs before SetGraph because `g` is moved into the view right afterwards.
  if (fromSelector && s_.Controls.Checked("Showstackgraph")) ShowPointOnReference(k, g.Disabled);
  graph_->SetGraph(std::move(g));
}

// The reference with point k's tracking box: yellow, or red and crossed out when unticked.
void StackPageController::ShowPointOnReference(int k, bool disabled) {
  auto* view = form_.findChild<ImageView*>("Stack_Image");
  const Bitmap24& ref = s_.Unfiltered_Reference_Image;
  // Nothing is drawn without a view, with an empty reference, or when k is outside
  // 1..AlignPointCount.
  if (!view || ref.Empty() || k < 1 || k > s_.AlignPoints.AlignPointCount) return;
  QImage image = ToQImage(ref);
  QPainter p(&image);
  // The half size is BlockScan1 with a floor of 4. For example, BlockScan1 3 and a point at
  // (100,50) give an 8×8 box starting at (96,46).
  const int half = std::max(s_.Controls.Int("BlockScan1"), 4);
  const QRect box(static_cast<int>(s_.AlignPoints[k].X) - half, static_cast<int>(s_.AlignPoints[k].Y) - half, 2 * half, 2 * half);
  p.setPen(QPen(disabled ? QColor(255, 0, 0) : QColor(255, 255, 0), 2));
  p.drawRect(box);
  if (disabled) {
    p.drawLine(box.topLeft(), box.bottomRight());
    p.drawLine(box.topRight(), box.bottomLeft());
  }
  p.end();
  view->SetImage(image);
}

void StackPageController::QualitySliderMoved() {
  if (!graph_ || form_.StageRunning()) return;
  const int position = s_.Controls.Slider("Multi_QualSlider").Position;
  const std::string caption = stack::ChangePointQualitySlider(s_, graph_->Graph(), position);
  // An empty caption leaves the label and the limit lines as they were.
  if (caption.empty()) return;
  if (auto* l = form_.findChild<QLabel*>("Stackframelabel")) l->setText(QString::fromStdString(caption));
  // The limit lines move to the new quality position and to the point's current difference cut.
  graph_->SetLimits(position, s_.Alignment.PointLimits[graph_->Graph().Point].PointDifferenceCut);
}

void StackPageController::DifferenceSliderMoved() {
  // A graph point below 1 means there is no point graph to change.
  if (!graph_ || form_.StageRunning() || graph_->Graph().Point < 1) return;
  const int quality = s_.Controls.Slider("Multi_QualSlider").Position;
  const std::string caption =
      stack::ChangePointDifferenceSlider(s_, graph_->Graph(), s_.Controls.Slider("New_Multi_Difslider").Position, quality);
  if (auto* l = form_.findChild<QLabel*>("Stackframelabel")) l->setText(QString::fromStdString(caption));
  if (auto* l = form_.findChild<QLabel*>("RxLabel2")) l->setText(QString::fromStdString(graph_->Graph().RangeCaption));
  graph_->SetLimits(quality, s_.Alignment.PointLimits[graph_->Graph().Point].PointDifferenceCut);
}

void StackPageController::StackSliderMoved() {
  if (form_.StageRunning()) return;
  // The stack slider counts from 0 and LimitStack from 1, so position 0 means one frame.
  s_.Controls.SetInt("LimitStack", s_.Controls.Slider("StackSlider").Position + 1);
  RefreshGraph(false);
}

}  // namespace lumivane
