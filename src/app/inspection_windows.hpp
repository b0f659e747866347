// The inspection windows of the Wavelet page, which read the picture without changing it:
// the line graph (intensities along a line whose ends are dragged on the picture, up to four
// states kept for comparison, a point shown along the line), the zoom (the square around the
// zoom centre enlarged) and the comparison strip (two states and their difference). Ctrl with
// the mouse over the picture moves the zoom centre; every new picture refreshes them.
#pragma once
#include <QObject>
#include <QWidget>
#include <array>
#include <vector>

#include "finish/inspection_views.hpp"

class QPainter;

namespace lumivane {

class ImageView;
class Session;
class TMainForm;

// Up to four profiles (red, green, dark green, blue) and the slider's point as a bar.
class ProfileChart : public QWidget {
  Q_OBJECT
 public:
  explicit ProfileChart(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {300, 170}; }
  void SetSeries(int i, std::vector<double> values, int penWidth);
  void ClearSeries();
  void SetPointer(double fraction);  // negative: none
  const std::vector<double>& Series(int i) const { return series_[size_t(i)]; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  std::array<std::vector<double>, 4> series_;
  std::array<int, 4> widths_{1, 1, 1, 1};
  double pointer_ = -1;
};

QWidget* BuildLineGraphPanel();
QWidget* BuildZoomPanel();
QWidget* BuildComparePanel();

class InspectionWindows : public QObject {
  Q_OBJECT
 public:
  InspectionWindows(TMainForm& form, Session& session);

  // The zoom and the comparison made again from the picture shown (while open).
  void Refresh();
  // The line's ends, image pixels.
  finish::LineEnds Line() const { return line_; }
  void SetLine(const finish::LineEnds& line);
  // "Update": the profile again into the next of the four series.
  void DrawProfile();
  void ClearProfiles();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LineGraphToggled(bool on);
  void ZoomToggled(bool on);
  void CompareToggled(bool on);
  void SliderMoved();
  void Paint(QPainter& p) const;
  bool LineShown() const;

  TMainForm& form_;
  Session& s_;
  ImageView* picture_ = nullptr;
  ProfileChart* chart_ = nullptr;
  finish::LineEnds line_;
  int series_ = 0;  // the series the next profile goes into (0..3)
  int held_ = 0;    // the line end dragged (1, 2; 0 none)
  QPointF sliderPoint_{-1, -1};
};

}  // namespace lumivane
