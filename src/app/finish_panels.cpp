/*
 * Builds the finishing tools' panels and the Finalize page's side column from plain Qt widgets.
 * Every widget that stands for an option is given an object name through Named, and the
 * controllers and the session's controls find it by that name. The builders only lay widgets out
 * and connect no signals. Each returned widget or layout has no parent, so the caller takes
 * ownership when it places it. Small helpers give sliders, buttons and arrow tool buttons their
 * common settings.
 */
#include "app/finish_panels.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/gamma_graph.hpp"
#include "app/histogram_chart.hpp"
#include "app/language.hpp"
#include "app/named_widget.hpp"

namespace lumivane {

namespace {

// A horizontal slider under the given name, kept at least 120 pixels wide.
QSlider* Slider(const char* name) {
  auto* s = Named(new QSlider(Qt::Horizontal), name);
  s->setMinimumWidth(120);
  return s;
}

// The tooltip is set only when one is given.
QPushButton* Button(const char* name, const char* text, const char* tip = nullptr) {
  auto* b = Named(new QPushButton(text), name);
  if (tip) b->setToolTip(tip);
  return b;
}

// A small tool button with a text caption, used for the shift arrows of the alignment panel.
QToolButton* Arrow(const char* name, const char* text) {
  auto* b = Named(new QToolButton, name);
  b->setText(text);
  return b;
}

}  // namespace

// This builder alone takes the session, because the GammaGraph is constructed with it.
QWidget* BuildGammaPanel(Session& s) {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  auto* items = new QHBoxLayout;
  items->addWidget(Button("SpTBXItem20", "Load", "Load a tone curve (.lgs)"));
  items->addWidget(Button("SpTBXItem19", "Save", "Save the tone curve (.lgs)"));
  items->addWidget(Button("SpTBXItem18", "Reset", "The straight line: no change"));
  items->addStretch(1);
  layout->addLayout(items);
  // FinishController finds the graph by the name "GammaSplineGraph".
  layout->addWidget(Named(new GammaGraph(s), "GammaSplineGraph"), 0, Qt::AlignHCenter);
  auto* form = new QFormLayout;
  form->addRow("Gamma", Named(new QDoubleSpinBox, "Gamma1spin"));
  // Shows and sets HistoChannel (the histogram window holds the control itself).
  auto* channel = Named(new QComboBox, "GammaChannel");
  // The item order RGB, R, G, B matches HistoChannel's indices. FinishController copies the index
  // both ways, so the two lists must keep the same order.
  for (const char* item : {"RGB", "R", "G", "B"}) channel->addItem(item);
  form->addRow("Channel", channel);
  layout->addLayout(form);
  layout->addWidget(Named(new QCheckBox("Linear"), "Linearspline"));
  layout->addStretch(1);
  return body;
}

QWidget* BuildHistogramPanel() {
  auto* body = Named(new QWidget, "HistogramBody");
  body->setToolTip("This shows a histogram of the processed image");
  auto* layout = new QVBoxLayout(body);
  auto* top = new QHBoxLayout;
  // The channel combo is left empty here, and its items are not set in this builder.
  top->addWidget(Named(new QComboBox, "HistoChannel"));
  top->addWidget(Named(new QCheckBox("Log-based graph"), "Log"));
  top->addStretch(1);
  layout->addLayout(top);
  // The stretch factor 1 gives the chart all the spare height of the panel.
  layout->addWidget(Named(new HistogramChart(true), "Chart4"), 1);
  auto* values = new QHBoxLayout;
  values->addWidget(new QLabel("Low"));
  values->addWidget(Named(new QSpinBox, "LovalSpin"));
  values->addWidget(new QLabel("High"));
  values->addWidget(Named(new QSpinBox, "Hivalspin"));
  values->addWidget(Named(new QCheckBox("Direct"), "Directstretch"));
  values->addStretch(1);
  layout->addLayout(values);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button("stretchbutton", "Stretch", "Stretch the range between the markers to the full range"));
  buttons->addWidget(Button("ResetHisto", "RESET", "The channel's stretch and gamma back to none"));
  buttons->addStretch(1);
  layout->addLayout(buttons);
  auto* form = new QFormLayout;
  form->addRow("Smoothing", Named(new QSpinBox, "HistoSmoother"));
  auto* gamma = Named(new QDoubleSpinBox, "GammaHisto");
  // The program writes this value. With read-only and no buttons, the user cannot step it.
  gamma->setReadOnly(true);
  gamma->setButtonSymbols(QAbstractSpinBox::NoButtons);
  gamma->setToolTip("The gamma of the midpoint marker (drag the triangle)");
  form->addRow("Gamma", gamma);
  layout->addLayout(form);
  return body;
}

QWidget* BuildBalancePanel() {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->addWidget(Named(new HistogramChart(false), "BalanceChart"), 1);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("Factor"), 0, 1);
  grid->addWidget(new QLabel("Offset"), 0, 2);
  // Each row holds a caption, the factor spin's name and the offset slider's name.
  // FinishController enables "RedSlider" and "blueslider" by these names.
  const char* rows[3][3] = {{"Red", "Rbalance", "RedSlider"}, {"Green", "Gbalance", "GreenSlider"}, {"Blue", "Bbalance", "blueslider"}};
  for (int i = 0; i < 3; ++i) {
    // Row 0 holds the column headings, so channel i goes in grid row i + 1.
    grid->addWidget(new QLabel(rows[i][0]), i + 1, 0);
    grid->addWidget(Named(new QDoubleSpinBox, rows[i][1]), i + 1, 1);
    grid->addWidget(Slider(rows[i][2]), i + 1, 2);
  }
  layout->addLayout(grid);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button("Autobalancebutton", "Auto\nbalance", "Balance the colours from the histograms"));
  buttons->addWidget(Button("resethisto1button", "Reset", "Offsets 0, factors 1"));
  buttons->addStretch(1);
  layout->addLayout(buttons);
  auto* hint = new QLabel("Alt+click on the picture takes that spot as white.");
  hint->setWordWrap(true);
  layout->addWidget(hint);
  return body;
}

QWidget* BuildRgbAlignPanel() {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  // Each row holds a caption, the x and y spins, and the arrows for up, down, left and right, in
  // that order. FinishController steps these spins by the same names.
  const char* sides[2][7] = {{"Red", "RDXSpin", "RdySpin", "upl", "dnl", "ltl", "rtl"},
                             {"Blue", "BDXspin", "BDYSpin", "upr", "dnr", "ltr", "rtr"}};
  for (const auto& side : sides) {
    auto* box = new QGroupBox(side[0]);
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel("x"), 0, 0);
    grid->addWidget(Named(new QSpinBox, side[1]), 0, 1);
    grid->addWidget(new QLabel("y"), 1, 0);
    grid->addWidget(Named(new QSpinBox, side[2]), 1, 1);
    // The four arrows form a cross around grid cell (1, 3): Up above it, Dn below it, and Lt and
    // Rt to either side.
    grid->addWidget(Arrow(side[3], "Up"), 0, 3);
    grid->addWidget(Arrow(side[5], "Lt"), 1, 2);
    grid->addWidget(Arrow(side[6], "Rt"), 1, 4);
    grid->addWidget(Arrow(side[4], "Dn"), 2, 3);
    layout->addWidget(box);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button("RGBshifter", "Estimate", "Find the red and blue shifts that match green inside the area"));
  buttons->addWidget(Button("SpTBXItem17", "Reset", "No shifts"));
  buttons->addStretch(1);
  layout->addLayout(buttons);
  layout->addWidget(Named(new QCheckBox("Show Area"), "SHOW_RGBALIGN_AREA"));
  layout->addWidget(Named(new QCheckBox("Sub-pixel shifts"), "RGBSubpixelShift"));
  layout->addStretch(1);
  return body;
}

QWidget* BuildColourMixPanel() {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  auto* form = new QFormLayout;
  // The channel boxes' captions carry the mixing weights the program works out.
  for (auto [box, slider] : {std::pair{"Showred", "RedLRGBSlider"}, std::pair{"Showgreen", "GreenLRGBSlider"},
                             std::pair{"Showblue", "BLueLRGBSlider"}}) {
    // The box has no caption of its own. MarkProgramText marks its text as written by the program,
    // which puts the mixing weights there.
    auto* check = Named(new QCheckBox, box);
    MarkProgramText(check);
    form->addRow(check, Slider(slider));
  }
  layout->addLayout(form);
  layout->addWidget(Named(new QCheckBox("LRGB"), "LRGB2"));
  layout->addWidget(Named(new QCheckBox("Create Luminance from RGB"), "CreateLuminance"));
  layout->addWidget(Named(new QCheckBox("Use Luminance (file)"), "LumiChannelUse"));
  layout->addStretch(1);
  return body;
}

// Returns a layout rather than a widget, so the caller must install it on a widget of its own.
QLayout* BuildFinalizeControls() {
  auto* column = new QVBoxLayout;
  auto* tone = new QGroupBox("Contrast and brightness");
  auto* toneGrid = new QGridLayout(tone);
  toneGrid->addWidget(new QLabel("Contrast %"), 0, 0);
  toneGrid->addWidget(Slider("ContrastSlider"), 0, 1);
  toneGrid->addWidget(Named(new QSpinBox, "Contrastlevel"), 0, 2);
  toneGrid->addWidget(new QLabel("Brightness"), 1, 0);
  toneGrid->addWidget(Slider("Brightnessslider"), 1, 1);
  toneGrid->addWidget(Named(new QSpinBox, "Brightnesslevel"), 1, 2);
  toneGrid->addWidget(Named(new QCheckBox("Hold contrast, brightness and gamma"), "HoldContrastBrightness"), 2, 0, 1, 3);
  column->addWidget(tone);

  auto* colour = new QGroupBox("Colour");
  auto* colourGrid = new QGridLayout(colour);
  const char* adjusters[3][2] = {{"Huelabel", "HueSlider"}, {"Saturationlabel", "SaturationSlider"}, {"Lightnesslabel", "Lightnessslider"}};
  for (int i = 0; i < 3; ++i) {
    auto* label = Named(new QLabel, adjusters[i][0]);
    MarkProgramText(label);
    // The minimum width is measured on "Saturation :-100". A caption up to that length then fits
    // without the column widening as WriteLabels rewrites the numbers.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance("Saturation :-100"));
    colourGrid->addWidget(label, i, 0);
    auto* s = Slider(adjusters[i][1]);
    s->setToolTip("Right-click sets 0");
    colourGrid->addWidget(s, i, 1);
  }
  colourGrid->addWidget(Button("SpTBXButton2", "Reset HSL"), 3, 0);
  colourGrid->addWidget(Named(new QCheckBox("Colourize B/W"), "Colourizing"), 4, 0, 1, 2);
  colourGrid->addWidget(Named(new QCheckBox("Create B/W image"), "CreateBW"), 5, 0, 1, 2);
  auto* shows = new QHBoxLayout;
  for (auto [name, caption] : {std::pair{"Redshow", "Red"}, std::pair{"Greenshow", "Green"}, std::pair{"Blueshow", "Blue"}})
    shows->addWidget(Named(new QCheckBox(caption), name));
  colourGrid->addLayout(shows, 6, 0, 1, 2);
  column->addWidget(colour);

  auto* tools = new QGroupBox("Tools");
  auto* toolGrid = new QGridLayout(tools);
  const char* openers[5][2] = {{"FinalGammaButton", "Gamma"}, {"FinalHistogramButton", "Histogram"},
                               {"FinalBalanceButton", "RGB Balance"}, {"FinalAlignButton", "RGB Align"},
                               {"FinalMixButton", "Colour Mixing"}};
  for (int i = 0; i < 5; ++i) {
    auto* b = Button(openers[i][0], openers[i][1]);
    // The buttons are checkable, so their clicked(bool) carries the state that FinishController
    // copies into the tool toggles.
    b->setCheckable(true);
    // The buttons fill two columns row by row. For example, i = 4 lands in row 2, column 0.
    toolGrid->addWidget(b, i / 2, i % 2);
  }
  column->addWidget(tools);
  return column;
}

}  // namespace lumivane
