#include "app/align_controller.hpp"

#include <QPushButton>
#include <QTimer>

#include "align/frame_alignment.hpp"
#include "align/frame_limit.hpp"
#include "app/main_form.hpp"
#include "app/points_controller.hpp"
#include "app/preview_view.hpp"
#include "session/session.hpp"

namespace lumivane {

namespace {
const QString kAlign = "Align", kScan = "Scan Frames", kLimit = "Limit";
}

AlignController::AlignController(TMainForm& form, Session& session, PreviewView* view, PointsController& points)
    : QObject(&form), form_(form), s_(session), view_(view), points_(points), live_(new QTimer(this)) {
  auto button = [&](const char* name, void (AlignController::*slot)()) {
    if (auto* b = form.findChild<QPushButton*>(name)) connect(b, &QPushButton::clicked, this, slot);
  };
  button("AlignButton", &AlignController::AlignallButtonClick);
  button("SetLimitButton", &AlignController::SetLimitClick);
  button("ScanFramesbutton1", &AlignController::ScanFramesClick);
  connect(&form, &TMainForm::StageFinished, this, &AlignController::StageDone);
  live_->setInterval(200);
  connect(live_, &QTimer::timeout, this, &AlignController::ShowLiveFrame);
  Refresh();
}

void AlignController::Refresh() {
  const bool idle = !form_.StageRunning();
  const bool points = s_.AlignPoints.AlignPointCount > 0;
  if (auto* w = form_.findChild<QWidget*>("AlignButton")) w->setEnabled(idle && s_.AlignState >= 1 && points);
  if (auto* w = form_.findChild<QWidget*>("ScanFramesbutton1"))
    w->setEnabled(idle && s_.AlignState >= 1 && points && s_.Frames.FrameCount > 1);
  if (auto* w = form_.findChild<QWidget*>("SetLimitButton")) w->setEnabled(idle && s_.AlignState >= 2);
}

void AlignController::AlignallButtonClick() {
  if (s_.AlignState < 1 || s_.AlignPoints.AlignPointCount < 1) return;
  liveShown_ = s_.LiveSerial;
  if (form_.RunStage(kAlign, [](Session& s) { align::Start_Alignment(s); })) {
    live_->start();
    Refresh();
  }
}

void AlignController::ScanFramesClick() {
  if (form_.RunStage(kScan, [](Session& s) { align::Scan_Frames(s); })) Refresh();
}

void AlignController::SetLimitClick() {
  if (s_.AlignState < 2) return;
  if (form_.RunStage(kLimit, [](Session& s) { align::Setlimit(s); })) Refresh();
}

void AlignController::ShowLiveFrame() {
  if (!form_.StageRunning()) {
    live_->stop();
    return;
  }
  if (s_.LiveSerial == liveShown_) return;
  std::lock_guard lock(s_.LiveMutex);
  liveShown_ = s_.LiveSerial;
  view_->SetPicture(s_.LiveFrame);
}

void AlignController::StageDone(const QString& name, bool) {
  if (name != kAlign && name != kScan && name != kLimit) return;
  live_->stop();
  Refresh();
  points_.Refresh();
  if (name == kLimit && s_.StageReached >= 1) form_.Tab_pagesChange(kTabStack);
  form_.ShowFrame(s_.Controls.Slider("PreviewSlider").Position);
}

}  // namespace lumivane
