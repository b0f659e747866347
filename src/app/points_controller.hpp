// The Align page's point editing: clicks on the preview add and delete points, the points
// list follows the table, the set-points, save and load buttons and the point-file list
// run their core routines, and changes of the pre-filter re-render the preview.
#pragma once
#include <QObject>
#include <QPointF>

class QTableWidget;

namespace lumivane {

class PreviewView;
class Session;
class TMainForm;

class PointsController : public QObject {
  Q_OBJECT
 public:
  PointsController(TMainForm& form, Session& session, PreviewView* view);

  // Points list, counts and buttons after any change of the point set.
  void Refresh();

  // The handlers, also used by tests.
  void NewestimateAlignpointsClick();
  void SavePointsClick();
  void LoadpointsDialog();
  void LoadPointFile(const QString& path);
  void FillPointFileList();
  void ClearAllPoints();

 signals:
  // After every change of the point set (and of the counts).
  void PointsChanged();

 private:
  void LeftClick(QPointF framePos);
  void RightPress(QPointF framePos);
  void Hover(QPointF framePos, Qt::MouseButtons buttons);
  void DeleteCurrentRow();
  bool Editable() const;

  TMainForm& form_;
  Session& s_;
  PreviewView* view_;
  QTableWidget* grid_;
};

}  // namespace lumivane
