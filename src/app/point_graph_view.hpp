// One alignment point's graph on the stacking page: its quality in the frames the stack may
// take, best first (red, left axis), the matching tracking differences (green, right axis),
// the point's quality limit as a vertical line and its difference cutoff as a horizontal one.
#pragma once
#include <QWidget>

#include "stack/point_stack_graph.hpp"

namespace lumivane {

class PointGraphView : public QWidget {
  Q_OBJECT
 public:
  explicit PointGraphView(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {320, 200}; }
  void SetGraph(stack::PointStackGraph graph);
  const stack::PointStackGraph& Graph() const { return graph_; }
  // The limit lines: the quality slider's position and the cutoff per mille of the range.
  void SetLimits(int qualityPosition, int differenceCut);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  stack::PointStackGraph graph_;
  int qualityPosition_ = 0, differenceCut_ = 1000;
};

}  // namespace lumivane
