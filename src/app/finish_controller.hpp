// The finishing tools in the window: the gamma graph and its files, the histogram with its
// markers and stretch, the RGB balance and alignment buttons, the colour tools' enabling and
// captions, and the Finalize page's buttons. Every change ends with the picture shown again.
#pragma once
#include <QObject>

namespace lumivane {

class Session;
class TMainForm;
class WaveletController;
class GammaGraph;
class HistogramChart;

class FinishController : public QObject {
  Q_OBJECT
 public:
  FinishController(TMainForm& form, Session& session, WaveletController& picture);

  void LoadGammaClick();
  void SaveGammaClick();

 private:
  void ConnectGamma();
  void ConnectHistogram();
  void ConnectColour();
  void ConnectFinalize();
  void ControlChanged(const std::string& name, bool byUser);
  // The charts from the display histograms (when their windows are open).
  void RefreshCharts();
  // The markers at the ends of the channel's view and the midpoint where it last stood.
  void ResetMarkers();
  void MarkersFromSpins();
  void ApplyEnabling();
  void WriteLabels();
  void Shown();
  bool Busy() const;

  TMainForm& form_;
  Session& s_;
  WaveletController& picture_;
  GammaGraph* graph_ = nullptr;
  HistogramChart* chart_ = nullptr;
  HistogramChart* balanceChart_ = nullptr;
};

}  // namespace lumivane
