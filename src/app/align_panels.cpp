/*
 * Builds the widget trees of the Align page's panels; each function creates a new, unparented
 * widget or group box for the caller to place, and the caller's layout takes ownership. Every
 * widget that carries an option gets its object name through Named, and the controllers find them
 * with findChild by those names, so a renamed widget silently loses its connection. Labels whose
 * text is filled in as data rather than fixed wording are passed to MarkProgramText.
 */
#include "app/align_panels.hpp"

#include "app/language.hpp"
#include "app/named_widget.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lumivane {

namespace {

// Creates a named push button; checkable is used for toggle buttons such as the region of interest
// button.
QPushButton* Button(const char* name, const char* text, bool checkable = false) {
  auto* b = Named(new QPushButton(text), name);
  b->setCheckable(checkable);
  return b;
}

}  // namespace

// Two-by-two grid of point buttons above the point-file list; ScanFramesbutton1 is the button
// AlignController connects to its Scan Frames stage and enables only with points and more than one
// frame.
QWidget* BuildPointsPanel() {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  auto* buttons = new QGridLayout;
  buttons->addWidget(Button("NewestimateAlignpoints", "Set Alignpoints"), 0, 0);
  buttons->addWidget(Button("ScanFramesbutton1", "Scan Frames"), 0, 1);
  buttons->addWidget(Button("SavePoints", "Save Points"), 1, 0);
  buttons->addWidget(Button("Loadpoints", "Load Points"), 1, 1);
  layout->addLayout(buttons);
  auto* files = new QFormLayout;
  // The label and its combo share a form row; the label keeps the name LAPlistLabel so its count
  // can be rewritten.
  auto* filesLabel = Named(new QLabel("Alignpointfiles: 0"), "LAPlistLabel");
  MarkProgramText(filesLabel);
  files->addRow(filesLabel, Named(new QComboBox, "LAPlist"));
  layout->addLayout(files);

  auto* form = new QFormLayout;
  form->addRow("Min. distance", Named(new QSpinBox, "Dist"));
  form->addRow("Edge", Named(new QSpinBox, "MatrixEdgesetting"));
  form->addRow("Intensity", Named(new QComboBox, "Intensity_selection"));
  form->addRow("Low intensity", Named(new QSpinBox, "LowIntensity"));
  form->addRow("High intensity", Named(new QSpinBox, "HighIntensity"));
  form->addRow("Weakest point", Named(new QDoubleSpinBox, "WeakestAlignPoint"));
  form->addRow("Block size", Named(new QSpinBox, "blocksize"));
  layout->addLayout(form);
  // Each checkbox stands on its own row, the ROI toggle sharing a row with its show box.
  layout->addWidget(Named(new QCheckBox("Use Scanframes"), "UseScanFrames"));
  auto* roiRow = new QHBoxLayout;
  roiRow->addWidget(Button("SetRegionofInterestbutton1", "Region of interest", true));
  roiRow->addWidget(Named(new QCheckBox("Show ROI"), "ShowROI"));
  layout->addLayout(roiRow);
  layout->addWidget(Named(new QCheckBox("Show triangles"), "Alignsections"));

  auto* countRow = new QHBoxLayout;
  // Stretch factor 1 gives the slider the row's spare width, the count spin box keeping its
  // natural size.
  countRow->addWidget(Named(new QSlider(Qt::Horizontal), "sensitivity"), 1);
  countRow->addWidget(Named(new QSpinBox, "NoAlignpoints"));
  layout->addLayout(countRow);
  // Starts at a count of zero until points are set.
  auto* count = Named(new QLabel("Alignpoints: 0"), "AlignpointsCount");
  MarkProgramText(count);
  layout->addWidget(count);

  // Four columns and no rows at first; rows are added when points are listed.
  auto* grid = Named(new QTableWidget(0, 4), "Alignmentpoints_Sgrid");
  grid->setHorizontalHeaderLabels({"X", "Y", "FFT", "ZP"});
  // Read-only, with whole rows selected one at a time, so the selected row stands for one point.
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  grid->verticalHeader()->setDefaultSectionSize(18);
  grid->setStyleSheet("QTableWidget { background: #c0dcc0; color: black; }");
  grid->setToolTip("Delete removes the selected point");
  // Stretch factor 1 lets the table take the panel's spare height.
  layout->addWidget(grid, 1);
  return body;
}

// Each pre-filter is a checkbox with its parameter widgets on the same form row; the gradient and
// stretch rows carry two spin boxes each.
QWidget* BuildPrefilterPanel() {
  auto* body = new QWidget;
  auto* form = new QFormLayout(body);
  form->addRow(Named(new QCheckBox("Use flatfield"), "UseFlatfield"));
  form->addRow(Named(new QCheckBox("Normalize"), "Normalize"));
  form->addRow(Named(new QCheckBox("Blur(radius)"), "PreBlur"), Named(new QSpinBox, "BlurSpin"));
  auto* gradient = new QHBoxLayout;
  gradient->addWidget(Named(new QSpinBox, "Gradientmeth"));
  gradient->addWidget(Named(new QSpinBox, "GradientSpin"));
  form->addRow(Named(new QCheckBox("Gradient"), "PreGradient"), gradient);
  form->addRow(Named(new QCheckBox("Gamma"), "Pregamma"), Named(new QDoubleSpinBox, "Previewgamma"));
  auto* stretch = new QHBoxLayout;
  stretch->addWidget(Named(new QSpinBox, "StretchLo"));
  stretch->addWidget(Named(new QSpinBox, "Stretchhi"));
  form->addRow(Named(new QCheckBox("Stretch"), "PreStretch"), stretch);
  form->addRow(Named(new QCheckBox("Negative"), "negative"));
  body->setToolTip("These filters can be used during alignment, filtering will slowdown processing");
  return body;
}

// One labelled widget per tracking setting; AligntoWavelet1 is the box AlignController checks when
// deciding whether a finished stack ends on the Wavelet page.
QWidget* BuildAdvancedAlignPanel() {
  auto* body = new QWidget;
  auto* form = new QFormLayout(body);
  form->addRow("Pyramid levels", Named(new QSpinBox, "MultiScaleLevels"));
  form->addRow("Search area", Named(new QSpinBox, "MultiScaleSearcharea"));
  form->addRow("Multiscale points", Named(new QSpinBox, "MaxMultiScalePoints"));
  form->addRow("Area per point", Named(new QSpinBox, "BlockScan1"));
  form->addRow("Max. move", Named(new QSpinBox, "MaxMove"));
  form->addRow(Named(new QCheckBox("Predict track"), "Initial_guess"));
  form->addRow(Named(new QCheckBox("Disqualify"), "DisqualAp"));
  form->addRow(Named(new QCheckBox("Align by Centre of gravity"), "GravityCentre"), Named(new QSpinBox, "GravityLo"));
  form->addRow(Named(new QCheckBox("Smooth"), "UseSmoothing"), Named(new QSpinBox, "Smoothfilter"));
  form->addRow(Named(new QCheckBox("Derotate"), "DerotateAlign"));
  form->addRow("Stacking by", Named(new QComboBox, "MultiAlign"));
  form->addRow(Named(new QCheckBox("Align, limit and stack"), "AligntoWavelet1"));
  return body;
}

// The button names here are the ones AlignController looks up and enables.
QWidget* BuildAlignStageBox() {
  auto* box = new QGroupBox("Alignment");
  auto* layout = new QVBoxLayout(box);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button("AlignButton", "Align"));
  buttons->addWidget(Button("SetLimitButton", "Limit"));
  layout->addLayout(buttons);
  auto* more = new QHBoxLayout;
  auto* noAlign = Button("NoALignButton", "No alignment");
  noAlign->setToolTip("This will skip alignment and allow you to stack frames");
  more->addWidget(noAlign);
  auto* reactivate = Button("ReactivateAlignEstimate", "Reactivate Estimate/Align");
  reactivate->setToolTip(
      "This will re-activate the Estimate/Alignbuttons after Alignment, be aware that you will need to align again");
  more->addWidget(reactivate);
  layout->addLayout(more);
  // Only the group box carries a name; its four radio buttons are unnamed children, in the order
  // of the limit methods listed.
  auto* method = Named(new QGroupBox("Limit by"), "LimitMethod");
  auto* methodLayout = new QVBoxLayout(method);
  for (const char* item : {"Quality (%)", "Best frames (%)", "Number of frames", "Limit ( X best Frames)"})
    methodLayout->addWidget(new QRadioButton(item, method));
  layout->addWidget(method);
  auto* form = new QFormLayout;
  // The percent and frame-count boxes are always shown together, whichever method is picked.
  form->addRow("Percent", Named(new QSpinBox, "OptimizeQualitySpin"));
  form->addRow("Frames", Named(new QSpinBox, "LimitNoOfFrames"));
  layout->addLayout(form);
  return box;
}

}  // namespace lumivane
