/*
 * Wires the Align page's stage buttons to stages started through the form's RunStage, keeps their
 * enabled state in step with the session, and reacts when the form reports a finished stage. Each
 * click handler checks the session state, hands RunStage a lambda that works on the session, and
 * refreshes the buttons when RunStage returns true; StageDone refreshes again, switches pages and
 * updates the previews. During an Align run a 200 ms timer polls the session's live-frame serial
 * and copies the live frame under LiveMutex. alignedUpTo_ is written by the Align stage's lambda
 * and read by StageDone to replay the Limit and Stack finish signals.
 */
#include "app/align_controller.hpp"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include "align/frame_alignment.hpp"
#include "align/frame_limit.hpp"
#include "align/reference_frame.hpp"
#include "app/language.hpp"
#include "app/main_form.hpp"
#include "app/points_controller.hpp"
#include "app/preview_view.hpp"
#include "pipeline/road.hpp"
#include "session/session.hpp"
#include "stack/stack_slider.hpp"
#include "stack/stacking.hpp"

namespace lumivane {

namespace {
// Stage names handed to RunStage; StageDone matches the reported name against these same strings,
// so each must stay identical in both places.
const QString kAlign = "Align", kScan = "Scan Frames", kLimit = "Limit", kStack = "Stack",
              kRealign = "Realign_with Processed";
}

AlignController::AlignController(TMainForm& form, Session& session, PreviewView* view, PointsController& points)
    : QObject(&form), form_(form), s_(session), view_(view), points_(points), live_(new QTimer(this)) {
  // Connects a named push button if the form has one; a missing button is skipped without error.
  auto button = [&](const char* name, void (AlignController::*slot)()) {
    if (auto* b = form.findChild<QPushButton*>(name)) connect(b, &QPushButton::clicked, this, slot);
  };
  button("AlignButton", &AlignController::AlignallButtonClick);
  button("SetLimitButton", &AlignController::SetLimitClick);
  button("ScanFramesbutton1", &AlignController::ScanFramesClick);
  button("Stack_Button", &AlignController::Stack_ButtonClick);
  button("NoALignButton", &AlignController::NoALignButtonClick);
  button("ReactivateAlignEstimate", &AlignController::ReactivateAlignEstimateClick);
  button("RestartAlign", &AlignController::RestartAlignClick);
  // StageDone hears every stage the form finishes, including ones this controller did not start,
  // such as the dark frame and flat field runs.
  connect(&form, &TMainForm::StageFinished, this, &AlignController::StageDone);
  // The Align button's own tooltip is kept so Refresh can restore it after showing the
  // locked-state text.
  if (auto* b = form.findChild<QWidget*>("AlignButton")) alignHint_ = b->toolTip();
  live_->setInterval(200);
  connect(live_, &QTimer::timeout, this, &AlignController::ShowLiveFrame);
  // Queued so the stack redraw runs in this object's event loop, whatever thread reported the
  // change.
  s_.Controls.OnChange("Showstackcount", [this](Origin) {
    QMetaObject::invokeMethod(this, [this] { ShowStack(); }, Qt::QueuedConnection);
  });
  // Only moves made by the user repaint the slider picture; changes the program makes to the
  // slider are ignored here.
  s_.Controls.OnChange("StackSlider", [this](Origin o) {
    if (o == Origin::User) QMetaObject::invokeMethod(this, [this] { ShowSliderPicture(); }, Qt::QueuedConnection);
  });
  Refresh();
}

// Every stage button needs idle (no stage running); the point-setting widgets below depend only on
// the lock, and Scan Frames also needs more than one frame.
void AlignController::Refresh() {
  const bool idle = !form_.StageRunning();
  const bool points = s_.AlignPoints.AlignPointCount > 0;
  const bool locked = s_.AlignLocked;
  if (auto* w = form_.findChild<QWidget*>("AlignButton")) {
    w->setEnabled(idle && s_.AlignState >= AlignStage::Opened && points && !locked);
    w->setToolTip(locked ? Tr("After pressing limit this function is disabled, please load a set of images") : alignHint_);
  }
  for (const char* name : {"NewestimateAlignpoints", "NoAlignpoints", "sensitivity"})
    if (auto* w = form_.findChild<QWidget*>(name)) w->setEnabled(!locked);
  if (auto* w = form_.findChild<QWidget*>("ReactivateAlignEstimate")) w->setEnabled(idle && locked && s_.AlignPoints.PlacedCount > 0);
  if (auto* w = form_.findChild<QWidget*>("NoALignButton")) w->setEnabled(idle && s_.AlignState >= AlignStage::Opened);
  if (auto* w = form_.findChild<QWidget*>("RestartAlign"))
    w->setEnabled(idle && s_.AlignState >= AlignStage::Stacked && !s_.Controls.Checked("Resampled") && !s_.Controls.Checked("Drizzling"));
  if (auto* w = form_.findChild<QWidget*>("ScanFramesbutton1"))
    w->setEnabled(idle && s_.AlignState >= AlignStage::Opened && points && s_.Frames.FrameCount > 1);
  if (auto* w = form_.findChild<QWidget*>("SetLimitButton")) w->setEnabled(idle && s_.AlignState >= AlignStage::Tracked);
  if (auto* w = form_.findChild<QWidget*>("Stack_Button")) w->setEnabled(idle && s_.StageReached >= StagesOpen::UpToStack);
}

// The state is checked again here, so a click that arrives when Align is not allowed does nothing.
void AlignController::AlignallButtonClick() {
  if (s_.AlignState < AlignStage::Opened || s_.AlignPoints.AlignPointCount < 1) return;
  // Marking the current serial as shown means the live view waits for a frame produced by this
  // run.
  liveShown_ = s_.LiveSerial;
  // Reset before the run so StageDone does not replay a Limit or Stack left over from an earlier
  // Align.
  alignedUpTo_ = pipeline::AlignedUpTo::Alignment;
  if (form_.RunStage(kAlign, [this](Session& s) { alignedUpTo_ = pipeline::AlignAndFollowOn(s); })) {
    live_->start();
    Refresh();
  }
}

void AlignController::ScanFramesClick() {
  if (form_.RunStage(kScan, [](Session& s) { align::Scan_Frames(s); })) Refresh();
}

void AlignController::SetLimitClick() {
  if (s_.AlignState < AlignStage::Tracked) return;
  if (form_.RunStage(kLimit, [](Session& s) { stack::SetLimitAndStackSlider(s); })) Refresh();
}

void AlignController::Stack_ButtonClick() {
  if (s_.StageReached < StagesOpen::UpToStack) return;
  if (form_.RunStage(kStack, [](Session& s) { stack::Start_Stacking(s); })) Refresh();
}

// Runs under the Stack stage's name, so StageDone treats it as a stack: refresh, show the stack
// and change page.
void AlignController::NoALignButtonClick() {
  if (s_.AlignState < AlignStage::Opened) return;
  if (form_.RunStage(kStack, [](Session& s) {
        align::do_noalign(s);
        stack::Start_Stacking(s);
      }))
    Refresh();
}

// Reactivation runs directly on this thread, not as a stage; when it returns false nothing is
// refreshed.
void AlignController::ReactivateAlignEstimateClick() {
  if (form_.StageRunning() || !align::ReactivateAlignment(s_)) return;
  Refresh();
  points_.Refresh();
}

void AlignController::RestartAlignClick() {
  if (form_.StageRunning()) return;
  if (form_.RunStage(kRealign, [](Session& s) { align::RealignWithProcessed(s); })) Refresh();
}

void AlignController::ShowStack() { ShowBitmap(s_.Stack.StackImage.Display, s_.Controls.Checked("Showstackcount")); }

void AlignController::ShowSliderPicture() {
  if (!form_.StageRunning()) ShowBitmap(s_.Stack.StackSliderPicture, false);
}

// Does nothing without a Stack_Image view or with an empty bitmap.
void AlignController::ShowBitmap(const Bitmap24& b, bool coverage) {
  auto* view = form_.findChild<ImageView*>("Stack_Image");
  if (!view || b.Empty()) return;
  QImage image = ToQImage(b);
  if (coverage) {
    // The coverage in the red channel: the most covered pixel at 255.
    const FloatPlane& cov = s_.Data.Coverage;
    // top starts at 1, so a coverage that never exceeds 1 is scaled against 1. With top = 40, a
    // pixel covered 10 times becomes lround(10 / 40.0001 * 255) = 64 and the most covered gives
    // 255.
    float top = 1;
    // Both loops stop at the smaller of the bitmap's and the coverage plane's sizes.
    for (int y = 0; y < b.Height() && y < cov.Height(); ++y)
      for (int x = 0; x < b.Width() && x < cov.Width(); ++x) top = std::max(top, cov(x, y));
    for (int y = 0; y < b.Height() && y < cov.Height(); ++y) {
      std::uint8_t* row = image.scanLine(y);
      for (int x = 0; x < b.Width() && x < cov.Width(); ++x)
        row[3 * x + 2] = static_cast<std::uint8_t>(std::lround(cov(x, y) / (top + 1e-4f) * 255.0f));
    }
  }
  view->SetImage(image);
}

// The timer stops itself once no stage is running; the serial comparison skips taking the lock
// when no new frame has arrived.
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

// The dark frame and flat field stages are handled like a stack: buttons refreshed and the stack
// image shown.
void AlignController::StageDone(const QString& name, bool) {
  if (name == kStack || name == "Create Darkframe" || name == "Create Flatfield") {
    Refresh();
    ShowStack();
    // The Wavelet tab opens up; with the boxes that ask for it, the Wavelet page is shown.
    const bool toWavelet = name == kStack && (s_.Controls.Checked("StacktoWavelet1") || s_.Controls.Checked("AligntoWavelet1")) &&
                           s_.StageReached == StagesOpen::All;
    form_.Tab_pagesChange(toWavelet ? kTabWavelet : kTabStack);
    return;
  }
  if (name == "Empty List") Refresh();
  if (name == kRealign) {
    Refresh();
    points_.Refresh();
    form_.RefreshDarkFlat();
    form_.Tab_pagesChange(kTabAlign);
    form_.ShowFrame(0);
    return;
  }
  // Any other stage name (besides Empty List, handled above) stops here without touching the
  // preview.
  if (name != kAlign && name != kScan && name != kLimit) return;
  live_->stop();
  Refresh();
  points_.Refresh();
  // The limit moves to the Stack page only when it opened the stack stage.
  if (name == kLimit && s_.StageReached >= StagesOpen::UpToStack) {
    form_.Tab_pagesChange(kTabStack);
    ShowSliderPicture();
  }
  form_.ShowFrame(s_.Controls.Slider("PreviewSlider").Position);
  if (name == kAlign && alignedUpTo_ != pipeline::AlignedUpTo::Alignment) {
    // "Align, limit and stack" ran the limit (and the stack) in the same run: every panel
    // hears of them as of their own runs, once this Align has been heard.
    const bool stacked = alignedUpTo_ == pipeline::AlignedUpTo::Stack;
    // Reset first so a later Align that stops after alignment replays nothing.
    alignedUpTo_ = pipeline::AlignedUpTo::Alignment;
    // Queued so every receiver finishes handling this Align before the Limit, then the Stack, are
    // reported.
    QMetaObject::invokeMethod(this, [this, stacked] {
      emit form_.StageFinished(kLimit, true);
      if (stacked) emit form_.StageFinished(kStack, true);
    }, Qt::QueuedConnection);
  }
}

}  // namespace lumivane
