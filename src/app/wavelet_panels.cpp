/*
 * Builds the widget trees of the Wavelet page's three panels and returns each one without a
 * parent, for the caller to place. Every widget that shows an option gets its object name through
 * Named. The per-layer names come from the wavelet controls' name tables and the filter cells'
 * names from FilterName, so the names match those tables. The builders keep no state between
 * calls. The labels the program writes into are passed to MarkProgramText.
 */
#include "app/wavelet_panels.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/language.hpp"
#include "app/named_widget.hpp"
#include "wavelet/wavelet_controls.hpp"

namespace lumivane {

namespace {

// Object names of the six layer preview buttons, indexed by layer number minus one, in the same
// order as the wavelet name tables used in the grid.
constexpr const char* kLayerButtons[6] = {"Layer1button", "layer2button", "layer3button",
                                          "layer4button", "layer5button", "layer6button"};

QSlider* LayerSlider(const char* name) {
  // Only the name, minimum width and tooltip are set here; the slider gets no range or value in
  // this function.
  auto* s = Named(new QSlider(Qt::Horizontal), name);
  s->setMinimumWidth(160);
  s->setToolTip("Weight of the layer (10 = unchanged); right-click sets 10");
  return s;
}

}  // namespace

QWidget* BuildWaveletLayersPanel() {
  // The layers panel, top to bottom: the step scheme, the six-row layer grid, the linked and Gauss
  // row, the reset buttons, the hold option, the centre label and the scheme-file row.
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  auto* scheme = Named(new QGroupBox("Scheme"), "Waveletscheme");
  auto* schemeLayout = new QHBoxLayout(scheme);
  // The two scheme radio buttons carry no object names, but both are children of the named group
  // box. Qt's auto-exclusivity therefore lets only one of them be checked at a time.
  schemeLayout->addWidget(new QRadioButton("Dyadic (2^n)", scheme));
  schemeLayout->addWidget(new QRadioButton("Linear", scheme));
  layout->addWidget(scheme);
  auto* steps = new QFormLayout;
  steps->addRow("Level step", Named(new QSpinBox, "LevelStep"));
  steps->addRow("Step increment", Named(new QSpinBox, "Multiplicant"));
  layout->addLayout(steps);

  // Grid columns: 0 show-layer check, 1 weight slider, 2 preview button, 3 Gauss width, 4 blur.
  // Row 0 holds the headers, and column 2 has none, so layer i + 1 sits in row i + 1: the third
  // layer (i = 2) is in row 3.
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("Layer"), 0, 0);
  grid->addWidget(new QLabel("Weight"), 0, 1);
  grid->addWidget(new QLabel("Gauss"), 0, 3);
  grid->addWidget(new QLabel("Blur"), 0, 4);
  for (int i = 0; i < 6; ++i) {
    grid->addWidget(Named(new QCheckBox, wavelet::kShowLayerNames[static_cast<size_t>(i)]), i + 1, 0);
    grid->addWidget(LayerSlider(wavelet::kLayerSliderNames[static_cast<size_t>(i)]), i + 1, 1);
    // The caption starts as "1.0" and is not changed anywhere in this file.
    auto* preview = Named(new QPushButton("1.0"), kLayerButtons[i]);
    preview->setToolTip("Hold to see the layer: red darkens, green brightens");
    preview->setFixedWidth(48);
    grid->addWidget(preview, i + 1, 2);
    grid->addWidget(Named(new QDoubleSpinBox, wavelet::kGaussLayerNames[static_cast<size_t>(i)]), i + 1, 3);
    grid->addWidget(Named(new QDoubleSpinBox, wavelet::kBlurLayerNames[static_cast<size_t>(i)]), i + 1, 4);
  }
  layout->addLayout(grid);
  layout->addWidget(Named(new QCheckBox("Use Linked Wavelets"), "LinkLayers1"));
  auto* gauss = new QHBoxLayout;
  gauss->addWidget(new QLabel("Gauss"));
  gauss->addWidget(Named(new QDoubleSpinBox, "Gauss"));
  gauss->addWidget(new QLabel("step"));
  gauss->addWidget(Named(new QDoubleSpinBox, "Gaussstep"));
  auto* setLayers = Named(new QPushButton("Set layers"), "Setfilterlayers");
  setLayers->setToolTip("This will set wavelet-filters for all layers");
  gauss->addWidget(setLayers);
  layout->addLayout(gauss);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Named(new QPushButton("Set Gaussian"), "Gaussian"));
  buttons->addWidget(Named(new QPushButton("Reset layers"), "ResetWavelets"));
  layout->addLayout(buttons);
  layout->addWidget(Named(new QCheckBox("Hold wavelets"), "HoldWavelets"));
  layout->addWidget(Named(new QLabel, "CentreGaussian"));
  // The CentreGaussian label is the layout's last item at this point, so itemAt(count - 1) reaches
  // it. This line must stay directly after that addWidget, or it would mark another widget.
  MarkProgramText(layout->itemAt(layout->count() - 1)->widget());
  // Scheme files of the working folder: chosen from the list, or loaded and saved anywhere.
  auto* schemes = new QHBoxLayout;
  schemes->addWidget(new QLabel("Scheme file"));
  auto* choice = Named(new QComboBox, "WaveletChoice");
  choice->setToolTip("The wavelet schemes (.lwv) of the working folder; choosing one applies it");
  // Stretch factor 1 gives the spare width of the row to the combo box; the labels and buttons
  // keep their natural size.
  schemes->addWidget(choice, 1);
  schemes->addWidget(Named(new QPushButton("Load"), "Loadschemebutton"));
  schemes->addWidget(Named(new QPushButton("Save"), "SaveSchembutton"));
  layout->addLayout(schemes);
  // The trailing stretch keeps the controls packed at the top when the panel is taller than they
  // need.
  layout->addStretch(1);
  return body;
}

QWidget* BuildWaveletFilterPanel() {
  // A 5 x 5 grid of spin boxes. The cell for FilterName(x, y) is placed at row y, column x, so x
  // counts across: FilterName(4, 0) is the top-right cell.
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  auto* grid = new QGridLayout;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      const std::string name = wavelet::FilterName(x, y);
      auto* spin = Named(new QSpinBox, name.c_str());
      spin->setMinimumWidth(56);
      grid->addWidget(spin, y, x);
    }
  layout->addLayout(grid);
  layout->addWidget(Named(new QLabel, "CentreWavelet"));
  // As in the layers panel, the CentreWavelet label is the last item added, so this must follow
  // its addWidget directly.
  MarkProgramText(layout->itemAt(layout->count() - 1)->widget());
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Named(new QPushButton("Set"), "SetWaveletButton"));
  auto* reset = Named(new QPushButton("Reset"), "ResetWaveletbutton");
  reset->setToolTip("Restore the default wavelet-filters ");
  buttons->addWidget(reset);
  // The stretch pushes Load and Save to the right edge, apart from Set and Reset.
  buttons->addStretch(1);
  buttons->addWidget(Named(new QPushButton("Load"), "LoadFilter"));
  buttons->addWidget(Named(new QPushButton("Save"), "SaveFilter"));
  layout->addLayout(buttons);
  layout->addStretch(1);
  return body;
}

QWidget* BuildDenoisePanel() {
  // Each side's check box is the label of its form row, so it lines up with the slider that holds
  // that side's threshold.
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->addWidget(Named(new QCheckBox("De-noising"), "Denoisethreshold"));
  layout->addWidget(Named(new QSlider(Qt::Horizontal), "NoiseTrackbar"));
  layout->addWidget(Named(new QCheckBox("Soft"), "Softthresh"));
  layout->addWidget(Named(new QCheckBox("De-ringing"), "DeringingThreshold"));
  auto* sides = new QFormLayout;
  sides->addRow(Named(new QCheckBox("Dark side"), "Dark_side"), Named(new QSlider(Qt::Horizontal), "Waveletthresh"));
  sides->addRow(Named(new QCheckBox("Bright side"), "Bright_side"),
                Named(new QSlider(Qt::Horizontal), "WaveletthreshBright"));
  layout->addLayout(sides);
  layout->addStretch(1);
  return body;
}

}  // namespace lumivane
