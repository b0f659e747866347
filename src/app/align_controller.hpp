// The Align page's stage buttons: Align, Scan Frames and Limit run their stages on the
// engine thread; the preview follows the run (live frames with "Show Alignment") and shows
// the frames in quality order afterwards; the limit opens the Stack page and closes point
// setting and alignment until "Reactivate Estimate/Align". "No alignment" stacks every
// frame unshifted; "Realign_with Processed" aligns again against the sharpened stack.
// With "Align, limit and stack" ticked, Align goes on through the limit and the stack, and
// the window then shows both as if their buttons had run them, ending on the Wavelet page
// (as a stack does while that box or "Stack to Wavelet" is ticked).
#pragma once
#include <QObject>
#include <QString>

class QTimer;

namespace lumivane {

class Bitmap24;
class PointsController;
class PreviewView;
class Session;
class TMainForm;

namespace pipeline {
enum class AlignedUpTo;
}

class AlignController : public QObject {
  Q_OBJECT
 public:
  AlignController(TMainForm& form, Session& session, PreviewView* view, PointsController& points);

  void AlignallButtonClick();
  void SetLimitClick();
  void ScanFramesClick();
  void Stack_ButtonClick();
  void NoALignButtonClick();
  void ReactivateAlignEstimateClick();
  void RestartAlignClick();
  // Buttons enabled as the session's state allows.
  void Refresh();

 private:
  void StageDone(const QString& name, bool succeeded);
  void ShowLiveFrame();
  void ShowStack();
  // The frame at the stack slider with the points' shifts, in the stack view.
  void ShowSliderPicture();
  void ShowBitmap(const Bitmap24& b, bool coverage);

  TMainForm& form_;
  Session& s_;
  PreviewView* view_;
  PointsController& points_;
  QTimer* live_;
  int liveShown_ = 0;
  QString alignHint_;
  // How far the last Align run went; written by the engine thread before it reports.
  pipeline::AlignedUpTo alignedUpTo_{};
};

}  // namespace lumivane
