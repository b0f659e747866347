// The stacking page's panels: the points check list (a point unticked stays out of the
// stack), the frames the limit put into the stack with the frame count to stack, and the
// stack graphs: every frame by quality with the stack's count and the difference cut, and
// one point's graph with its own quality and difference sliders.
#pragma once
#include <QObject>

class QListWidget;
class QListWidgetItem;
class QWidget;

namespace lumivane {

class Session;
class TMainForm;
class PointGraphView;

QWidget* BuildStackPointsPanel();
QWidget* BuildStackListPanel();
QWidget* BuildStackGraphsPanel(Session& s);

class StackPageController : public QObject {
  Q_OBJECT
 public:
  StackPageController(TMainForm& form, Session& session);

  // The lists and the graph again from the session (after aligning, the limit, a stack).
  void Refresh();

 private:
  void FillPoints();
  void FillFrames();
  // ChangeAlignpointstackgraph; `fromSelector`: the point was just chosen, so the stack view
  // shows it on the reference.
  void RefreshGraph(bool fromSelector);
  void ShowPointOnReference(int k, bool disabled);
  void PointToggled(QListWidgetItem* item);
  void QualitySliderMoved();
  void DifferenceSliderMoved();
  void StackSliderMoved();

  TMainForm& form_;
  Session& s_;
  QListWidget* points_ = nullptr;
  QListWidget* frames_ = nullptr;
  PointGraphView* graph_ = nullptr;
  bool filling_ = false;
};

}  // namespace lumivane
