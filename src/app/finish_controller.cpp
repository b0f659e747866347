/*
 * Connects the finishing panels' widgets to finish:: operations on the session, and keeps the
 * charts, markers, enabling and captions in step with the session's controls. Widgets are found by
 * object name, and any that is not found is skipped. Handlers that change the picture return while
 * a stage runs (Busy) and end with Shown, which asks the wavelet controller to show the picture
 * again. Control changes come in through Controls.Observe and are queued to ControlChanged. The
 * RGB estimate runs as a main-form stage, and its StageFinished shows the result.
 */
#include "app/finish_controller.hpp"

#include <QAbstractButton>
#include <QComboBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <exception>

#include "app/gamma_graph.hpp"
#include "app/histogram_chart.hpp"
#include "app/language.hpp"
#include "app/main_form.hpp"
#include "app/wavelet_controller.hpp"
#include "finish/colour_balance.hpp"
#include "finish/colour_tools.hpp"
#include "finish/gamma_tool.hpp"
#include "finish/histogram_display.hpp"
#include "finish/histogram_stretch.hpp"
#include "finish/rgb_align_tool.hpp"
#include "platform/error.hpp"
#include "session/session.hpp"
#include "wavelet/wavelet_stage.hpp"

namespace lumivane {

namespace {

// The right end of the marker scale. ResetMarkers puts the high marker here.
constexpr int kFull = finish::kMarkerScale;
// One name serves both the RunStage call and the StageFinished filter, so the two always match.
constexpr const char* kRgbEstimateStage = "RGB Align";

// The Finalize page's buttons and the tool toggles they stand for.
constexpr std::pair<const char*, const char*> kOpeners[] = {
    {"FinalGammaButton", "Gammaspeedbutton1"},       {"FinalHistogramButton", "Histogramspeedbutton1"},
    {"FinalBalanceButton", "RGBbalancespeedbutton"}, {"FinalAlignButton", "RGBAlignButton"},
    {"FinalMixButton", "LRGBMixing"}};

}  // namespace

FinishController::FinishController(TMainForm& form, Session& session, WaveletController& picture)
    : QObject(&form), form_(form), s_(session), picture_(picture) {
  // Any of these may stay null, and every use checks it first.
  graph_ = form.findChild<GammaGraph*>("GammaSplineGraph");
  chart_ = form.findChild<HistogramChart*>("Chart4");
  balanceChart_ = form.findChild<HistogramChart*>("BalanceChart");
  ConnectGamma();
  ConnectHistogram();
  ConnectColour();
  ConnectFinalize();
  // Each time the picture is shown, the charts are redrawn from its display histograms.
  connect(&picture_, &WaveletController::Shown, this, &FinishController::RefreshCharts);
  // The observer only posts a call to this object's event loop, so ControlChanged runs later,
  // outside the control's own change. The name is copied into the posted lambda because the call
  // outlives the callback's argument.
  s_.Controls.Observe([this](const std::string& name, Origin o) {
    const bool byUser = o == Origin::User;
    QMetaObject::invokeMethod(this, [this, name, byUser] { ControlChanged(name, byUser); }, Qt::QueuedConnection);
  });
  // Sets the first enabling and captions from the controls as they stand at construction.
  ApplyEnabling();
  WriteLabels();
}

bool FinishController::Busy() const { return form_.StageRunning(); }

void FinishController::Shown() { picture_.Show(); }

void FinishController::ConnectGamma() {
  auto button = [&](const char* name, auto slot) {
    if (auto* b = form_.findChild<QPushButton*>(name)) connect(b, &QPushButton::clicked, this, slot);
  };
  button("SpTBXItem20", [this] { LoadGammaClick(); });
  button("SpTBXItem19", [this] { SaveGammaClick(); });
  // Shared by the Reset button and the graph's own ResetAsked, so both reset the same way.
  auto reset = [this] {
    if (Busy()) return;
    finish::Reset_Gamma(s_);
    // After a reset or a load, the table line is hidden. The midpoint drag and a user edit of
    // Gamma1spin show it.
    if (graph_) graph_->ShowTableLine(false);
    Shown();
  };
  button("SpTBXItem18", reset);
  if (graph_) {
    connect(graph_, &GammaGraph::ResetAsked, this, reset);
    connect(graph_, &GammaGraph::CurveEdited, this, [this] {
      if (Busy()) return;
      finish::GammaCurveEdited(s_);
      Shown();
    });
  }
  // The combo sets HistoChannel only on activated, which fires for user choices alone. Because of
  // that, ControlChanged's setCurrentIndex on this combo does not loop back.
  if (auto* channel = form_.findChild<QComboBox*>("GammaChannel"))
    connect(channel, &QComboBox::activated, this, [this](int i) { s_.Controls.SetIndex("HistoChannel", i, Origin::User); });
}

void FinishController::LoadGammaClick() {
  if (Busy()) return;
  const QString path = QFileDialog::getOpenFileName(&form_, Tr("Load"), QString(), "Lumivane Gamma setting (*.lgs *.LGS)");
  if (path.isEmpty()) return;
  // A failed load shows its message, and the graph and picture are still refreshed after it.
  try {
    finish::LoadGammaCurve(s_, path.toStdString());
  } catch (const std::exception& e) {
    CALLMessagedlg(s_, "Load", e.what());
  }
  if (graph_) graph_->ShowTableLine(false);
  Shown();
}

void FinishController::SaveGammaClick() {
  QString path = QFileDialog::getSaveFileName(&form_, Tr("Save"), QString(), "Lumivane Gamma setting (*.lgs)", nullptr,
                                              QFileDialog::DontConfirmOverwrite);
  if (path.isEmpty()) return;
  // The suffix is added only when there is none. For example, "curve" becomes "curve.lgs", while
  // "curve.txt" is kept. The overwrite question comes after this step, which is why the dialog's
  // own check is turned off.
  if (QFileInfo(path).suffix().isEmpty()) path += ".lgs";
  if (QFileInfo::exists(path) &&
      CALLMessagedlg(s_, "File exists", " overwrite existing file ?", "", false, kButtonsYesNo) != kResultYes)
    return;
  try {
    finish::SaveGammaCurve(s_, path.toStdString());
  } catch (const std::exception& e) {
    CALLMessagedlg(s_, "Save", e.what());
  }
}

void FinishController::ConnectHistogram() {
  auto button = [&](const char* name, auto slot) {
    if (auto* b = form_.findChild<QPushButton*>(name)) connect(b, &QPushButton::clicked, this, slot);
  };
  button("stretchbutton", [this] {
    if (Busy()) return;
    finish::StretchButtonClick(s_);
    ResetMarkers();
    Shown();
  });
  button("ResetHisto", [this] {
    if (Busy()) return;
    finish::ResetHistoClick(s_);
    ResetMarkers();
    Shown();
  });
  if (!chart_) return;
  // Dragging only proposes a stretch from the markers. Letting go applies it as well, but only
  // while Directstretch is ticked and no stage runs.
  connect(chart_, &HistogramChart::MarkersMoved, this, [this](int lo, int hi) { finish::ProposeStretchFromMarkers(s_, lo, hi); });
  connect(chart_, &HistogramChart::MarkersLetGo, this, [this](int lo, int hi) {
    finish::ProposeStretchFromMarkers(s_, lo, hi);
    if (Busy() || !s_.Controls.Checked("Directstretch")) return;
    finish::StretchButtonClick(s_);
    ResetMarkers();
    Shown();
  });
  // Releasing the midpoint turns its position between lo and hi into a gamma change, and the graph
  // then shows its table line.
  connect(chart_, &HistogramChart::MidpointLetGo, this, [this](int lo, int mid, int hi) {
    if (Busy()) return;
    finish::MidpointGammaChange(s_, lo, mid, hi);
    if (graph_) graph_->ShowTableLine(true);
    Shown();
  });
}

void FinishController::ResetMarkers() {
  if (!chart_) return;
  const int item = s_.Controls.Index("HistoChannel");
  // HistoChannel 0 (RGB) reads MidpointPos entry 3, and channels 1 to 3 read entries 0 to 2. For
  // example, item 2 (G) reads entry 1. The ends go to 0 and kFull.
  chart_->SetMarkers(0, kFull, s_.Finishing.MidpointPos[static_cast<size_t>(item == 0 ? 3 : item - 1)]);
}

void FinishController::MarkersFromSpins() {
  if (!chart_) return;
  // The spin values are turned into marker positions through StretchBounds for the channel's
  // stretch entry. When lo is not below hi, both markers keep their places. The midpoint is never
  // moved here.
  const int k = finish::StretchEntryOf(s_.Controls.Index("HistoChannel"));
  const int lo = s_.Controls.Int("LovalSpin"), hi = s_.Controls.Int("Hivalspin");
  int a = chart_->Low(), b = chart_->High();
  if (lo < hi) a = finish::MarkerOfValue(s_.Finishing.StretchBounds, k, lo);
  if (hi > lo) b = finish::MarkerOfValue(s_.Finishing.StretchBounds, k, hi);
  chart_->SetMarkers(a, b, chart_->Mid());
}

void FinishController::ConnectColour() {
  auto button = [&](const char* name, auto slot) {
    if (auto* b = form_.findChild<QAbstractButton*>(name)) connect(b, &QAbstractButton::clicked, this, slot);
  };
  button("Autobalancebutton", [this] {
    if (Busy()) return;
    finish::AutobalancebuttonClick(s_);
    Shown();
  });
  button("resethisto1button", [this] {
    if (Busy()) return;
    finish::ResetBalance(s_);
    Shown();
  });
  // The estimate runs as a stage: progress, Pause and Cancel, the picture shown when it ends.
  button("RGBshifter", [this] {
    if (Busy()) return;
    // Without a colour stack, only the status text is set and no stage starts.
    if (!s_.Controls.Checked("Colourstack")) {
      s_.host().SetStatusText(kStatusActivity, "RGB alignment needs a colour stack");
      return;
    }
    form_.RunStage(kRgbEstimateStage, [](Session& s) {
      // Without stack planes there is nothing to compare: a failed stage, never "done".
      if (!finish::RGBShifterClick(s) && !s.CancelRequested) throw Error("There is no colour stack to align");
    });
  });
  // The picture is shown again whether the estimate succeeded or failed, since the bool is
  // ignored.
  connect(&form_, &TMainForm::StageFinished, this, [this](const QString& name, bool) {
    if (name == kRgbEstimateStage) Shown();
  });
  button("SpTBXItem17", [this] {
    for (const char* n : {"RDXSpin", "RdySpin", "BDXspin", "BDYSpin"}) s_.Controls.SetInt(n, 0, Origin::User);
  });
  const std::tuple<const char*, const char*, int> arrows[] = {
      {"upl", "RdySpin", 1}, {"dnl", "RdySpin", -1}, {"ltl", "RDXSpin", -1}, {"rtl", "RDXSpin", 1},
      {"upr", "BDYSpin", 1}, {"dnr", "BDYSpin", -1}, {"ltr", "BDXspin", -1}, {"rtr", "BDXspin", 1}};
  // Each arrow steps its spin by one. Up and Rt add 1, while Dn and Lt subtract 1.
  for (const auto& [name, spin, step] : arrows)
    button(name, [this, spin = spin, step = step] {
      if (!Busy()) s_.Controls.SetInt(spin, s_.Controls.Int(spin) + step, Origin::User);
    });
  button("SpTBXButton2", [this] {
    if (Busy()) return;
    finish::ResetHsl(s_);
    Shown();
  });
}

void FinishController::ConnectFinalize() {
  // The opener buttons are checkable, so clicked(bool) carries the new state into the toggle
  // control. ControlChanged then mirrors the toggle back to the button.
  for (const auto& [button, toggle] : kOpeners)
    if (auto* b = form_.findChild<QPushButton*>(button))
      connect(b, &QPushButton::clicked, this, [this, toggle = toggle](bool on) { s_.Controls.SetChecked(toggle, on, Origin::User); });
  // A right-click sets a slider to its neutral value.
  const std::pair<const char*, int> neutral[] = {{"ContrastSlider", 250}, {"Brightnessslider", 0}, {"HueSlider", 0},
                                                 {"SaturationSlider", 0}, {"Lightnessslider", 0}};
  for (const auto& [name, value] : neutral)
    if (auto* slider = form_.findChild<QSlider*>(name)) {
      // With CustomContextMenu, a right-click emits customContextMenuRequested instead of opening
      // a menu.
      slider->setContextMenuPolicy(Qt::CustomContextMenu);
      // The neutral values set here come from the table above.
      connect(slider, &QWidget::customContextMenuRequested, this,
              [this, name = name, value = value] { s_.Controls.SetSliderPosition(name, value, Origin::User); });
    }
}

void FinishController::ControlChanged(const std::string& name, bool byUser) {
  // Only a user edit of the gamma spin shows the table line. A change made by the program leaves
  // the line as it is.
  if (name == "Gamma1spin" && byUser && graph_) graph_->ShowTableLine(true);
  if (name == "HistoChannel") {
    // setCurrentIndex does not emit activated, so mirroring the channel here does not set
    // HistoChannel again.
    if (auto* channel = form_.findChild<QComboBox*>("GammaChannel")) channel->setCurrentIndex(s_.Controls.Index(name));
    // After the channel is recomputed, ResetMarkers runs last. The markers therefore end at 0 and
    // kFull, with the midpoint of the new channel.
    if (byUser && !Busy()) {
      finish::HistoChannelChange(s_);
      MarkersFromSpins();
      ResetMarkers();
    }
  }
  if ((name == "LovalSpin" || name == "Hivalspin") && byUser) MarkersFromSpins();
  // Opening the histogram window resets its markers and draws it, since RefreshCharts skips charts
  // that are hidden.
  if (name == "Histogramspeedbutton1" && s_.Controls.Checked(name)) {
    ResetMarkers();
    RefreshCharts();
  }
  if (name == "RGBbalancespeedbutton" && s_.Controls.Checked(name)) RefreshCharts();
  if ((name == "HistoSmoother" || name == "Log") && !Busy()) RefreshCharts();
  // Opening the alignment tool by hand sets the area around the points, rebuilds the layers, and
  // shows the result.
  if (name == "RGBAlignButton" && byUser && s_.Controls.Checked(name) && !Busy()) {
    finish::RectAroundPoints(s_);
    wavelet::Change_Layers(s_);
    Shown();
  }
  if (name == "SHOW_RGBALIGN_AREA") Shown();
  // Keeps each Finalize button's checked state equal to its toggle, whoever changed the toggle.
  for (const auto& [button, toggle] : kOpeners)
    if (name == toggle)
      if (auto* b = form_.findChild<QPushButton*>(button)) b->setChecked(s_.Controls.Checked(toggle));
  for (const char* n : {"Colourstack", "Colourprocess2", "Colourizing", "LumiChannelUse", "LRGB2"})
    if (name == n) ApplyEnabling();
  for (const char* n : {"HueSlider", "SaturationSlider", "Lightnessslider"})
    if (name == n) WriteLabels();
}

// Hidden charts are skipped. They are filled when their windows are opened, through the checks in
// ControlChanged.
void FinishController::RefreshCharts() {
  const bool colour = s_.Controls.Checked("Colourprocess2");
  const int smoothing = s_.Controls.Int("HistoSmoother");
  const bool log = s_.Controls.Checked("Log");
  if (chart_ && chart_->isVisible()) chart_->SetHistograms(s_.Finishing.DisplayHistograms, colour, smoothing, log);
  if (balanceChart_ && balanceChart_->isVisible())
    balanceChart_->SetHistograms(s_.Finishing.DisplayHistograms, colour, smoothing, log);
}

void FinishController::ApplyEnabling() {
  // The enabling rules are worked out in finish::ColourEnablingOf. This method only applies them
  // to the widgets by name.
  const finish::ColourEnabling e = finish::ColourEnablingOf(s_.Controls);
  auto enable = [this](const char* name, bool on) {
    if (auto* w = form_.findChild<QWidget*>(name)) w->setEnabled(on);
  };
  enable("LRGB", e.Lrgb);
  enable("RedSlider", e.RedBlueOffsets);
  enable("blueslider", e.RedBlueOffsets);
  enable("Colourizing", e.Colourizing);
  for (const char* n : {"HueSlider", "SaturationSlider", "Lightnessslider"}) enable(n, e.Adjusters);
  for (const char* n : {"RedLRGBSlider", "GreenLRGBSlider", "BLueLRGBSlider"}) enable(n, e.Mixers);
  enable("CreateMask", e.Mask);
}

void FinishController::WriteLabels() {
  const std::pair<const char*, const char*> labels[] = {
      {"Huelabel", "HueSlider"}, {"Saturationlabel", "SaturationSlider"}, {"Lightnesslabel", "Lightnessslider"}};
  const char* captions[] = {"Hue :", "Saturation :", "Lightness :"};
  int i = 0;
  for (const auto& [label, slider] : labels)
    if (auto* l = form_.findChild<QLabel*>(label))
      l->setText(captions[i++] + QString::number(s_.Controls.Slider(slider).Position));
}

}  // namespace lumivane
