// The registration graph on the Align page: quality (red, right axis, 1 for the best frame)
// and the tracking difference of alignment point 1 (green, left axis) of every frame in
// quality order, the stacking limit as a dashed line and the preview's position as a
// marker. Drawn after aligning and after the limit; the marker follows the preview slider.
#pragma once
#include <QWidget>

#include "align/registration_graph.hpp"

namespace lumivane {

class Session;

class RegistrationGraphView : public QWidget {
  Q_OBJECT
 public:
  explicit RegistrationGraphView(Session& session, QWidget* parent = nullptr);
  // The stacking page's copy also draws the frame-level difference cut (differencecutslider)
  // across the difference axis.
  void ShowDifferenceCut(bool on) { showCut_ = on; }
  QSize sizeHint() const override { return {320, 200}; }
  void Refresh();
  const align::RegistrationSeries& Series() const { return series_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  Session& s_;
  align::RegistrationSeries series_;
  bool showCut_ = false;
};

QWidget* BuildRegistrationPanel(Session& s);

}  // namespace lumivane
