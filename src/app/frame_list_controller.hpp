// The frame list panel: every frame with its check box (used or left out of alignment and
// stacking), the channel-tag keys R, G, B, L and X, a click that shows the frame, and the
// frame list files (Save, Load, Add), Sort and "Check none"; for several video files opened
// together, their order and "Sort AVIs". Space on the preview slider ticks or unticks the
// frame shown until the frames are aligned; ">>" plays the recording from the frame shown;
// a click on the frame sign copies the picture.
#pragma once
#include <QObject>

class QListView;
class QTimer;

namespace lumivane {

class FrameCheckModel;
class Session;
class TMainForm;

// The panel's widgets, for the dock.
QWidget* BuildFrameListPanel();

class FrameListController : public QObject {
  Q_OBJECT
 public:
  FrameListController(TMainForm& form, Session& session);

  // The list again from the session (after opening, aligning, sorting).
  void Refresh();
  bool SaveList(const QString& path);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UseRequested(int row, bool used);
  void SaveClick();
  void LoadClick();
  void AddClick();
  void SortClick();
  void EmptyClick();
  void CheckNoneClick();
  void AviSortClick();
  void ShowVideoFiles();
  void ShowCount();
  void PlayClick(bool on);
  void PlayStep();
  void CopyPicture();

  TMainForm& form_;
  Session& s_;
  QListView* list_ = nullptr;
  FrameCheckModel* model_ = nullptr;
  QTimer* player_ = nullptr;
};

}  // namespace lumivane
