// The widgets of the main window. Widgets that show an option carry the control's name as
// objectName; the binder connects them to the control model.
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <tuple>

#include "app/batch_window.hpp"
#include "app/align_panels.hpp"
#include "app/finish_panels.hpp"
#include "app/frame_list_controller.hpp"
#include "app/registration_graph_view.hpp"
#include "app/geometry_tools.hpp"
#include "app/inspection_windows.hpp"
#include "app/mask_window.hpp"
#include "app/stack_panels.hpp"
#include "app/wavelet_panels.hpp"
#include "app/main_form.hpp"
#include "app/named_widget.hpp"
#include "app/image_view.hpp"
#include "app/language.hpp"
#include "app/preview_view.hpp"
#include "app/save_controller.hpp"
#include "app/stage_tab_bar.hpp"
#include "session/recent_files.hpp"

namespace lumivane {

namespace {

// Each helper returns its widget passed through Named with the control's name, so the binder can
// match it to the control model.
QCheckBox* Check(const char* name, const char* caption) { return Named(new QCheckBox(caption), name); }

// The radio buttons are children of the group box and are stacked in the order given. They have no
// names of their own, so the group's name stands for the choice.
QGroupBox* RadioGroup(const char* name, const char* title, std::initializer_list<const char*> items) {
  auto* g = Named(new QGroupBox(title), name);
  auto* l = new QVBoxLayout(g);
  for (const char* item : items) l->addWidget(new QRadioButton(item, g));
  return g;
}

// Only the orientation is set here; range and position are left unset.
QSlider* Slider(const char* name) {
  auto* s = Named(new QSlider(Qt::Horizontal), name);
  return s;
}

// A preset list with the button that saves the current values as a named preset.
QWidget* PresetRow(const char* list, const char* save) {
  auto* row = new QWidget;
  auto* l = new QHBoxLayout(row);
  l->setContentsMargins(0, 0, 0, 0);
  auto* combo = Named(new QComboBox, list);
  // The width follows a minimum of 8 characters instead of the longest preset, so long preset
  // names do not widen the side column.
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  combo->setMinimumContentsLength(8);
  l->addWidget(combo, 1);
  // The save button gets a name but no slot here.
  auto* button = Named(new QToolButton, save);
  button->setText("Save");
  button->setToolTip("Keep the current values under a name of your choice");
  l->addWidget(button);
  return row;
}

// "Use Imageinfo": the saved picture is named by a summary of the settings, with what it tells.
// The registered and integrated sequences: what is written, how, and the two buttons.
QGroupBox* ExportBox() {
  // Every field and button is reached only through its objectName; nothing is connected in this
  // function.
  auto* box = new QGroupBox("Registered frames");
  auto* form = new QFormLayout(box);
  form->addRow("Size", Named(new QComboBox, "Registeravichoice"));
  form->addRow(Check("SortOnQuality", "Sort on quality"));
  form->addRow(Check("PrefilterSaveAVI", "Prefilter"));
  form->addRow("Codec", Named(new QComboBox, "FourCCCombo"));
  form->addRow("Quality", Named(new QSpinBox, "CompressQual"));
  form->addRow("Frame rate", Named(new QSpinBox, "SaveAVIframerate"));
  auto* registered = Named(new QPushButton("Save registered"), "RegisterAVI");
  registered->setToolTip("Write every frame moved to its registered position (AVI, SER, BMP, or PNG single-frame stacks)");
  form->addRow(registered);
  form->addRow("Integration", Named(new QComboBox, "MethodIntegratedAVI"));
  form->addRow("Frames per stack", Named(new QSpinBox, "Integratestep"));
  auto* integrated = Named(new QPushButton("Save integrated"), "Integrated");
  integrated->setToolTip("Write a video whose every frame is a stack of neighbouring frames");
  form->addRow(integrated);
  return box;
}

QGroupBox* ImageInfoBox() {
  // Rows of the grid: 0 object, 1 date, 2 the Imageinfo switch, 3 to 5 the six options, 6 the
  // summary text, 7 the subfolder.
  auto* box = new QGroupBox("File name");
  auto* grid = new QGridLayout(box);
  // The object name (the default file name) and the recording's date, both filled on opening.
  grid->addWidget(new QLabel("Object"), 0, 0);
  grid->addWidget(Named(new QLineEdit, "Objectnameedit"), 0, 1);
  grid->addWidget(new QLabel("Date"), 1, 0);
  grid->addWidget(Named(new QLineEdit, "Datetimeedit"), 1, 1);
  grid->addWidget(Check("ActiveImageinfo", "Use Imageinfo"), 2, 0, 1, 2);
  grid->addWidget(Check("SaveSubcontrol", "Save to default Subdir"), 7, 0);
  grid->addWidget(Named(new QLineEdit, "SaveSubdirname"), 7, 1);
  const std::pair<const char*, const char*> options[] = {
      {"Showstacksize", "Stack size"}, {"ShowWaveletscheme", "Wavelet scheme"}, {"Showwaveletvalues", "Wavelet values"},
      {"Showcontrastbrightness", "Contrast/Brightness"}, {"Showgamma", "Gamma"}, {"ShowMaskInfo", "Mask"}};
  // i / 2 and i % 2 lay the six options out two per row in rows 3 to 5. The fourth,
  // "Contrast/Brightness", lands at row 4, column 1.
  for (int i = 0; i < 6; ++i) grid->addWidget(Check(options[i].first, options[i].second), 3 + i / 2, i % 2);
  auto* text = Named(new QLabel, "Memo3");
  text->setWordWrap(true);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Capped at 200 pixels so the wrapped text does not widen the side column.
  text->setMaximumWidth(200);
  MarkProgramText(text);
  grid->addWidget(text, 6, 0, 1, 2);
  return box;
}

}  // namespace

// As wide as what it holds (again after the texts change language).
void FitSideColumn(QScrollArea* scroll) {
  // Width is the body's preferred width plus the vertical scroll bar, both frame edges and 12
  // pixels of room. The scroll bar is always counted, so the content is not covered when the bar
  // appears.
  scroll->setFixedWidth(scroll->widget()->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width() + 2 * scroll->frameWidth() + 12);
}

namespace {

// A side column that scrolls vertically when the window is too low for it.
QScrollArea* SideColumn(QLayout* content) {
  auto* body = new QWidget;
  body->setLayout(content);
  auto* scroll = new QScrollArea;
  scroll->setWidget(body);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The width is fixed by FitSideColumn, so horizontal scrolling is never needed.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // LanguagelistClick finds the columns to refit by this property.
  scroll->setProperty("lvSideColumn", true);
  // A minimum of 80 lets the window be made low; the column then scrolls.
  scroll->setMinimumHeight(80);
  // Fitted once here with the texts as built; a language change fits it again.
  FitSideColumn(scroll);
  return scroll;
}

// A dock's panel scrolls inside the dock, so that a panel never makes the window larger.
QScrollArea* DockBody(QWidget* content) {
  auto* scroll = new QScrollArea;
  scroll->setWidget(content);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The small minimum lets a dock shrink far below its panel's natural size, and the panel scrolls
  // inside.
  scroll->setMinimumSize(120, 80);
  return scroll;
}

}  // namespace

// The pages are added to PageControl1 in the order Align, Stack, Wavelet, Finalize, About. The
// Finalize and About buttons select pages 3 and 4 by that order.
void TMainForm::BuildPages() {
  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(4, 4, 4, 0);
  // Only the three stages have tabs on this bar. PageControl1 hides its own bar below, so this bar
  // and the two buttons are the visible way between pages.
  Tab_pages = Named(new StageTabBar, "Tab_pages");
  Tab_pages->addTab("Align");
  Tab_pages->addTab("Stack");
  Tab_pages->addTab("Wavelet");
  Tab_pages->setExpanding(false);
  auto* tabRow = new QHBoxLayout;
  tabRow->addWidget(Tab_pages);
  tabRow->addStretch(1);
  // The macro/batch window floats beside the window (BatchButtonClick).
  auto* batchButton = Named(new QToolButton, "BatchButton");
  batchButton->setText("Batch");
  batchButton->setToolTip("Show or hide the Macro/Batch window");
  connect(batchButton, &QToolButton::clicked, this, [this] {
    // Toggles the dock named "ProgramSettings"; without that dock the click does nothing.
    if (auto* dock = findChild<QDockWidget*>("ProgramSettings")) dock->setVisible(!dock->isVisible());
  });
  tabRow->addWidget(batchButton);
  // The finishing and about pages have no stage tab of their own.
  for (auto [name, text, page] : {std::tuple{"FinalizeButton", "Finalize", 3}, std::tuple{"AboutButton", "About", 4}}) {
    auto* b = Named(new QToolButton, name);
    b->setText(text);
    // The page number is copied into the lambda, so each button keeps its own page after the loop.
    connect(b, &QToolButton::clicked, this, [this, page = page] { PageControl1->setCurrentIndex(page); });
    tabRow->addWidget(b);
  }
  layout->addLayout(tabRow);
  PageControl1 = Named(new QTabWidget, "PageControl1");
  // Hidden because the stage tab bar and the buttons choose the pages.
  PageControl1->tabBar()->hide();
  layout->addWidget(PageControl1, 1);
  setCentralWidget(central);

  auto* fileMenu = menuBar()->addMenu("&File");
  auto* open = fileMenu->addAction("Open...", QKeySequence::Open, this, [this] { STARTFILESELECTION(); });
  open->setObjectName("SelectFileButton");
  auto* recent = fileMenu->addMenu("Recent");
  recent->setObjectName("MRUlist");
  // The Recent menu is rebuilt each time it opens, so it shows the files stored by then. With none
  // it holds one disabled "(none)" entry.
  connect(recent, &QMenu::aboutToShow, this, [this, recent] {
    recent->clear();
    for (const auto& f : LoadRecentFiles(session_->AppDir)) {
      const QString file = QString::fromStdString(f);
      // A recent file opens with filter index 0, like a file from the command line.
      recent->addAction(file, this, [this, file] { OpenFiles({file}, 0); });
    }
    if (recent->isEmpty()) recent->addAction("(none)")->setEnabled(false);
  });
  // The picture's save (the sharpened one when there is one).
  fileMenu->addAction("Save image...", QKeySequence::Save, this, [this] { saver().SaveResult(); })
      ->setObjectName("SaveImageAction");
  // Projects: the alignment kept beside the recording (the actions are the settings files').
  auto* project = fileMenu->addMenu("Project");
  project->setObjectName("ProjectMenu");
  // The project items get a name and a tool tip only; no slot is connected here.
  for (const auto& [name, caption, hint] :
       {std::tuple{"ProjectSave", "Save Default", "Save a project using a default name"},
        std::tuple{"ProjectSaver", "Save as...", "Save a project with a user-specified name"},
        std::tuple{"ProjectLoad", "Load Default", "Load a project with a defaultname"},
        std::tuple{"ProjectLoader", "Load as...", "Load a project of the open recording"}}) {
    QAction* item = project->addAction(caption);
    item->setObjectName(name);
    item->setToolTip(hint);
  }
  // Menu items show their tool tips only after this is switched on.
  project->setToolTipsVisible(true);
  // Dark frames and flat fields, made by another program or saved from a stack.
  auto* darkFlat = fileMenu->addMenu("Dark / Flat");
  darkFlat->setObjectName("FlatDarkReferenceMenu");
  darkFlat->menuAction()->setCheckable(true);  // ticked while any of them is in use
  darkFlat->addAction("Load Darkframe...", this, [this] { LoadDarkFlatClick(true); })->setObjectName("LoadDarkframe1");
  darkFlat->addAction("Load Flatfield...", this, [this] { LoadDarkFlatClick(false); })->setObjectName("LoadFlatfield1");
  darkFlat->addSeparator();
  darkFlat->addAction("Create Darkframe", this, [this] { CreateDarkFlatClick(true); })->setObjectName("CreateDarkframe1");
  darkFlat->addAction("Create Flatfield", this, [this] { CreateDarkFlatClick(false); })->setObjectName("CreateFlatfield1");
  darkFlat->addSeparator();
  QAction* loadReference = darkFlat->addAction("Load Referenceframe...", this, [this] { LoadReferenceClick(); });
  loadReference->setObjectName("LoadReference");
  loadReference->setToolTip("Load an image to use as a referenceframe (needs to be the same size as the original) ");
  QAction* useReference = darkFlat->addAction("USe Referenceframe");
  useReference->setObjectName("UseReference");
  useReference->setCheckable(true);
  // Stays disabled until RefreshDarkFlat finds a reference of the frame size.
  useReference->setEnabled(false);
  useReference->setToolTip("Use a loaded referenceframe during alignment");
  // triggered passes the new tick, which becomes the requested state.
  connect(useReference, &QAction::triggered, this, [this](bool on) { UseReferenceClick(on); });
  darkFlat->addSeparator();
  // The switches as menu items, beside their check boxes on the pages.
  for (const auto& [control, caption] : {std::pair{"UseDarkframe", "Use Darkframe"}, std::pair{"UseFlatfield", "Use Flatfield"},
                                         std::pair{"Rawdark", "Use Raw-Darkframe"}}) {
    QAction* item = darkFlat->addAction(caption);
    item->setObjectName(QString(control) + "Item");
    item->setCheckable(true);
    const std::string name = control;
    // A click sets the control with Origin::User. RefreshDarkFlat puts the tick back from the
    // control when the menu next opens.
    connect(item, &QAction::triggered, this, [this, name](bool on) { session_->Controls.SetChecked(name, on, Origin::User); });
  }
  // Refreshed on each opening, so ticks, enable states and the reference text follow the session.
  connect(darkFlat, &QMenu::aboutToShow, this, [this] { RefreshDarkFlat(); });
  fileMenu->addSeparator();
  fileMenu->addAction("&Quit", QKeySequence::Quit, this, &QWidget::close);

  // Named layouts of the docks and toolbars.
  auto* viewMenu = menuBar()->addMenu("&View");
  viewMenu->setObjectName("ViewMenu");
  viewMenu->addAction("Save Layout", this, [this] { tLayoutSaveClick(); })->setObjectName("tLayoutSave");
  auto* layouts = viewMenu->addMenu("Layouts");
  layouts->setObjectName("tLayouts");
  // Rebuilt from the layout file each time it opens; with no named layouts it shows a disabled
  // "(none)".
  connect(layouts, &QMenu::aboutToShow, this, [this, layouts] {
    layouts->clear();
    for (const QString& name : LayoutNames()) layouts->addAction(name, this, [this, name] { tLayoutsClick(name); });
    if (layouts->isEmpty()) layouts->addAction("(none)")->setEnabled(false);
  });

  // Align page.
  auto* align = Named(new QWidget, "TabSheet1");
  auto* alignLayout = new QHBoxLayout(align);
  auto* left = new QVBoxLayout;
  auto* processing = new QGroupBox("Processing");
  auto* form = new QFormLayout(processing);
  auto* cores = Named(new QSpinBox, "Cores");
  form->addRow("CPUs :", cores);
  form->addRow(Check("ShowAlign", "Show Alignment"));
  form->addRow(Check("ProjectSounds", "Play Sounds"));
  form->addRow(Check("Avidebay", "Debayer"));
  form->addRow("Method", Named(new QComboBox, "debayergroup"));
  form->addRow(Check("DebayerFullDepth", "Full depth"));
  // The same control also appears as a Dark / Flat menu item. RefreshDarkFlat enables this widget
  // only while a dark frame is loaded.
  form->addRow(Check("Rawdark", "Use Raw-Darkframe"));
  form->addRow(Check("PURE_RAWDSLR", "Debayer RAW-DSLR"));
  left->addWidget(processing);
  left->addWidget(RadioGroup("Avi_processing_mode", "AVI processing", {"Classic", "New"}));
  left->addWidget(BuildAlignStageBox());
  auto* view = new QGroupBox("Show");
  auto* viewLayout = new QVBoxLayout(view);
  viewLayout->addWidget(Check("ShowAPwindow", "Alignment points window"));
  viewLayout->addWidget(Check("Show_Prefilter", "Show Prefilter"));
  viewLayout->addWidget(Check("AlignAdvancedControls", "Advanced controls"));
  viewLayout->addWidget(Check("ShowFramelist1", "Frame list"));
  viewLayout->addWidget(Check("ShowGraphbox1", "Registration graph"));
  viewLayout->addWidget(Check("ShowAlignData", "Show align data"));
  left->addWidget(view);
  // How recordings open (below the road's own boxes, which stay in reach): deep files' depth and stretch, the order of several videos.
  auto* opening = new QGroupBox("Opening");
  auto* openingForm = new QFormLayout(opening);
  openingForm->addRow(Check("KeepSerBits", "Keep SER-bitdepth"));
  openingForm->addRow("FITS/TIFF", Named(new QComboBox, "Fittifstretch"));
  openingForm->addRow("Several AVIs", Check("MultipleAVIsortontime", "Sort on time"));
  left->addWidget(opening);
  auto* activeBox = new QGroupBox("Active options");
  auto* activeLayout = new QVBoxLayout(activeBox);
  ActiveOptions = Named(new QListWidget, "ActiveOptions");
  // One item per name in kActiveOptionNames, in that order. The only flag is ItemIsEnabled, so the
  // user can neither select nor tick the items.
  for (const char* name : kActiveOptionNames) {
    auto* item = new QListWidgetItem(name, ActiveOptions);
    item->setFlags(Qt::ItemIsEnabled);
    // Setting a check state gives each item its check box, unticked at first.
    item->setCheckState(Qt::Unchecked);
  }
  // Capped so the list does not push the presets below it out of reach.
  ActiveOptions->setMaximumHeight(170);
  activeLayout->addWidget(ActiveOptions);
  left->addWidget(activeBox);
  auto* presets = new QGroupBox("Presets");
  auto* presetForm = new QFormLayout(presets);
  presetForm->addRow("Align", PresetRow("AlignName", "SaveAlignPreset"));
  presetForm->addRow("Estimate", PresetRow("ESTIMATENAME", "SaveEstimatePreset"));
  presetForm->addRow("Limit", PresetRow("LIMITNAME", "SaveLimitPreset"));
  left->addWidget(presets);
  left->addStretch(1);
  alignLayout->addWidget(SideColumn(left));
  auto* preview = new QVBoxLayout;
  // The preview view is given the session. The other pages use a plain ImageView.
  Loaded_Image = Named(new PreviewView(*session_), "Loaded_Image");
  Loaded_Image->SetPlaceholder("Open a recording with Ctrl+O, or drop image files here");
  preview->addWidget(Loaded_Image, 1);
  auto* clip = Named(new QPushButton("Use file from Clipboard"), "Clipboardfront");
  // Hidden when built.
  clip->hide();
  preview->addWidget(clip, 0, Qt::AlignLeft);
  auto* sliderRow = new QHBoxLayout;
  auto* play = Named(new QToolButton, "Play_sequence");
  play->setText(">>");
  play->setCheckable(true);
  play->setToolTip("Play the recording from the frame shown");
  sliderRow->addWidget(play);
  sliderRow->addWidget(Slider("PreviewSlider"), 1);
  // The slider was added inline, so it is reached as the last item of the row to give it a minimum
  // width.
  sliderRow->itemAt(sliderRow->count() - 1)->widget()->setMinimumWidth(120);
  auto* sign = Named(new QToolButton, "UseFramesign");
  sign->setFixedSize(18, 18);
  sign->setAutoRaise(true);
  // ShowPicture sets its colour for the frame shown.
  sign->setToolTip("Green: the frame is used; red: left out; lime: the best frame of the scan. A click copies the picture");
  sliderRow->addWidget(sign);
  FrameLabel = Named(new QLabel, "FrameLabel");
  MarkProgramText(FrameLabel);
  // Sized for a caption with five-digit numbers, so the label does not widen as the numbers grow.
  FrameLabel->setMinimumWidth(FrameLabel->fontMetrics().horizontalAdvance("Frame (00000): 00000/00000"));
  sliderRow->addWidget(FrameLabel);
  preview->addLayout(sliderRow);
  alignLayout->addLayout(preview, 1);
  PageControl1->addTab(align, "Align");

  // Stack page.
  auto* stack = Named(new QWidget, "TabSheet3");
  auto* stackLayout = new QHBoxLayout(stack);
  auto* stackBox = new QGroupBox("Stacking");
  auto* stackForm = new QFormLayout(stackBox);
  stackForm->addRow(Check("Colourstack", "Colour"));
  stackForm->addRow(Check("AutoDetectColour", "Autodetect colour"));
  stackForm->addRow(Check("Resampled", "Resampling"));
  stackForm->addRow("Resample factor", Named(new QDoubleSpinBox, "Resamplespin"));
  stackForm->addRow("Resample filter", Named(new QComboBox, "ResampleMethod"));
  stackForm->addRow(Check("Drizzling", "Drizzling"));
  stackForm->addRow("Droplet size", Named(new QDoubleSpinBox, "PixFrac"));
  // Both sliders come from Slider(), so they have no range here.
  stackForm->addRow("Frames", Slider("StackSlider"));
  stackForm->addRow("Difference cut", Slider("differencecutslider"));
  stackForm->addRow("Size", Named(new QComboBox, "StackSizeOption"));
  stackForm->addRow("Nearest points", Named(new QSpinBox, "IDWPts"));
  stackForm->addRow(Check("CorrectGeometryCheckbox", "Correct geometry"));
  stackForm->addRow(Check("NewIntensBalance", "Normalization of frame intensity"));
  stackForm->addRow(Check("Histostretch", "Stretch"));
  stackForm->addRow(Check("RedBlueSwap", "Swap Red/Blue Channel"));
  stackForm->addRow(Check("UseDarkframe", "Use Darkframe"));
  stackForm->addRow("Darkframe Factor", Named(new QDoubleSpinBox, "DarkframeAdjust"));
  stackForm->addRow(Check("derotate1", "De-rotate images"));
  stackForm->addRow(Check("SubpixelStack", "Sub-pixel stacking"));
  stackForm->addRow("Sub-pixel sampling", Named(new QComboBox, "SubpixelInterpolation"));
  stackForm->addRow(Check("Showstackcount", "Show stack count"));
  stackForm->addRow(Check("Showstackgraph", "Show stack graphs"));
  stackForm->addRow("Preset", PresetRow("STACKNAME", "SaveStackPreset"));
  stackForm->addRow(Named(new QPushButton("Stack"), "Stack_Button"));
  auto* saveRow = new QHBoxLayout;
  saveRow->addWidget(Named(new QPushButton("Save"), "SaveButton"));
  auto* qsave = Named(new QPushButton("Q-Save"), "Qsave");
  qsave->setToolTip("Save the quality of every frame as a list");
  saveRow->addWidget(qsave);
  stackForm->addRow(saveRow);
  auto* stackLeft = new QVBoxLayout;
  stackLeft->addWidget(stackBox);
  stackLeft->addWidget(ExportBox());
  stackLeft->addStretch(1);
  stackLayout->addWidget(SideColumn(stackLeft));
  // Stack_Image is found by this name in CurrentView, for the zoom actions.
  auto* stackView = Named(new ImageView, "Stack_Image");
  stackView->SetPlaceholder("The stack image appears here after stacking");
  stackLayout->addWidget(stackView, 1);
  PageControl1->addTab(stack, "Stack");

  // Wavelet page.
  auto* wavelet = Named(new QWidget, "TabSheet4");
  auto* waveletLayout = new QVBoxLayout(wavelet);
  // The tool toggles in two rows: sharpening and colour above, shape and inspection below.
  auto* tools = new QGridLayout;
  tools->setSpacing(4);
  // Two rows of seven. The last cell of the second row is null, so that row holds six buttons.
  const std::pair<const char*, const char*> toggles[2][7] = {
      {{"Denoiselayer1", "Denoise"}, {"Waveletfilterspeedbutton", "Filter"}, {"CreateMask", "Mask"},
       {"Gammaspeedbutton1", "Gamma"}, {"Histogramspeedbutton1", "Histogram"}, {"RGBbalancespeedbutton", "RGB Balance"},
       {"RGBAlignButton", "RGB Align"}},
      {{"LRGBMixing", "LRGB mix"}, {"FlipandRotateButton", "Flip/Rotate"}, {"Resizebutton", "Resize"},
       {"LineGraphButton", "Line graph"}, {"ZoomWaveletbutton", "Zoom"}, {"Showcomparingpanel", "Compare"}, {nullptr, nullptr}}};
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 7; ++column) {
      const auto [name, text] = toggles[row][column];
      // The null entry leaves its cell empty.
      if (!name) continue;
      auto* b = Named(new QToolButton, name);
      b->setText(text);
      b->setCheckable(true);
      b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
      tools->addWidget(b, row, column);
    }
  // The stretch in the eighth column keeps the buttons packed on the left.
  tools->setColumnStretch(7, 1);
  waveletLayout->addLayout(tools);
  auto* waveletRow = new QHBoxLayout;
  auto* waveletBox = new QGroupBox("Sharpening");
  auto* waveletForm = new QVBoxLayout(waveletBox);
  waveletForm->addWidget(RadioGroup("ConvolveMethod", "Filter", {"Default filter", "Gaussian"}));
  waveletForm->addWidget(Check("Autoprocessbox", "Auto Process"));
  ProcessButton = Named(new QPushButton("Process"), "ProcessButton");
  waveletForm->addWidget(ProcessButton);
  auto* pressProcess = Named(new QLabel("Press Process to apply the layer settings"), "Showbuttonp3");
  pressProcess->setWordWrap(true);
  waveletForm->addWidget(pressProcess);
  auto* doAll = Named(new QPushButton("Do All"), "DoAll");
  doAll->setToolTip("Sharpen the whole image, one processing area after the other");
  waveletForm->addWidget(doAll);
  waveletForm->addWidget(Named(new QPushButton("Save"), "SaveBMP2Button"));
  auto* realign = Named(new QPushButton("Realign_with Processed"), "RestartAlign");
  realign->setToolTip("Use the sharpened image as the reference and align the frames again");
  waveletForm->addWidget(realign);
  waveletForm->addWidget(Check("StampImage", "Stamp below image"));
  waveletForm->addWidget(ImageInfoBox());
  waveletForm->addWidget(Check("Showprocessingarea", "Show Processing Area"));
  waveletForm->addWidget(Check("ProcessViewfull", "Show Full Image"));
  waveletForm->addWidget(Check("Colourprocess2", "Colour"));
  waveletForm->addWidget(new QLabel("Processing area"));
  waveletForm->addWidget(Named(new QComboBox, "Processarea"));
  waveletForm->addWidget(new QLabel("Preset"));
  waveletForm->addWidget(PresetRow("WAVELETNAME", "SpTBXItem16"));
  waveletForm->addStretch(1);
  auto* waveletSide = new QVBoxLayout;
  waveletSide->setContentsMargins(0, 0, 0, 0);
  waveletSide->addWidget(waveletBox);
  waveletRow->addWidget(SideColumn(waveletSide));
  // Process_Image is found by this name in CurrentView, for the zoom actions.
  auto* waveletView = Named(new ImageView, "Process_Image");
  waveletView->SetPlaceholder("The sharpened image appears here");
  waveletRow->addWidget(waveletView, 1);
  waveletLayout->addLayout(waveletRow, 1);
  PageControl1->addTab(wavelet, "Wavelet");

  auto* finalize = Named(new QWidget, "TabSheet5");
  auto* finalizeLayout = new QHBoxLayout(finalize);
  // The static_cast below needs the layout returned by BuildFinalizeControls to be a QVBoxLayout.
  QLayout* finalControls = BuildFinalizeControls();
  auto* finalSave = Named(new QPushButton("Save"), "SaveFinalButton");
  finalSave->setToolTip("Save the sharpened and finished image");
  finalControls->addWidget(finalSave);
  // The stretch goes after the Save button, so the controls stay at the top of the column.
  static_cast<QVBoxLayout*>(finalControls)->addStretch(1);
  finalizeLayout->addWidget(SideColumn(finalControls));
  auto* finalView = Named(new ImageView, "Final_Image");
  finalView->SetPlaceholder("Finishing tools work on the sharpened image");
  finalizeLayout->addWidget(finalView, 1);
  PageControl1->addTab(finalize, "Finalize");

  auto* about = Named(new QWidget, "Tabsheet6");
  auto* aboutLayout = new QVBoxLayout(about);
  auto* title = new QLabel(QString("<h2>%1</h2><p>Sharp images from telescope videos of the Moon, the Sun and the "
                                   "planets.</p><p>GPL-3.0-or-later</p>")
                               .arg(kApplicationTitle));
  aboutLayout->addWidget(title);
  auto* look = new QFormLayout;
  auto* languages = Named(new QComboBox, "Languagelist");
  auto* themes = Named(new QComboBox, "ThemeList");
  look->addRow("Language", languages);
  look->addRow("Colours", themes);
  aboutLayout->addLayout(look);
  // Needs the View menu created above and the two combo boxes, which it fills and connects.
  BuildLookControls(viewMenu, languages, themes);
  Memo1 = Named(new QPlainTextEdit, "Memo1");
  // Read-only, so the page only shows text.
  Memo1->setReadOnly(true);
  aboutLayout->addWidget(Memo1, 1);
  PageControl1->addTab(about, "About");
}

void TMainForm::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("NewStatusBar");
  StatusBartext2 = Named(new QLabel, "StatusBartext2");
  Statusbartext3 = Named(new QLabel, "Statusbartext3");
  Statusbartext4 = Named(new QLabel, "Statusbartext4");
  Label22 = Named(new QLabel, "Label22");
  StatusBar_ProgressBar = Named(new QProgressBar, "StatusBar_ProgressBar");
  StatusBar_ProgressBar->setMaximumWidth(220);
  StatusBar_ProgressBar->setMinimumWidth(120);
  StatusBar_ProgressBar->setValue(0);
  CancelButton = Named(new QPushButton("Cancel"), "CancelButton");
  PauseButton = Named(new QPushButton("Pause"), "PauseButton");
  for (QLabel* l : {StatusBartext2, Statusbartext3, Statusbartext4}) {
    // The Ignored horizontal policy cuts long texts instead of widening the window; each label
    // keeps at least 40 pixels.
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->setMinimumWidth(40);
  }
  for (QLabel* l : {StatusBartext2, Statusbartext3, Statusbartext4, Label22}) MarkProgramText(l);
  // The stretch factors 1, 2 and 2 share the free width in that ratio.
  bar->addWidget(StatusBartext2, 1);
  bar->addWidget(Statusbartext3, 2);
  bar->addWidget(Statusbartext4, 2);
  // The two hidden labels are switched by Alt+A and Ctrl+Shift+A.
  auto* masked = Named(new QLabel("Masking active"), "GammaMasked");
  masked->hide();
  // Permanent widgets sit on the right and are not covered by temporary status messages.
  bar->addPermanentWidget(masked);
  auto* developer = Named(new QLabel("Developer mode"), "Developersmode");
  developer->hide();
  bar->addPermanentWidget(developer);
  bar->addPermanentWidget(Label22);
  bar->addPermanentWidget(StatusBar_ProgressBar);
  bar->addPermanentWidget(PauseButton);
  bar->addPermanentWidget(CancelButton);
}

void TMainForm::BuildPanels() {
  // Every tool window of the stages, each a dock shown by its toggle.
  Session& s = *session_;
  // Three of the builders need the session and capture it by reference; the rest take no
  // arguments.
  const std::tuple<const char*, const char*, std::function<QWidget*()>> panels[] = {
      {"MultiAlign_Panel", "Alignment points", BuildPointsPanel},
      {"Filter_Panel", "Prefilter", BuildPrefilterPanel},
      {"AdvAlign_panel", "Advanced", BuildAdvancedAlignPanel},
      {"Framelist_Panel", "Frame list", BuildFrameListPanel},
      {"Registergraph_Panel", "Registration graph", [&s] { return BuildRegistrationPanel(s); }},
      {"WaveletSection_panel", "Wavelet layers", BuildWaveletLayersPanel},
      {"WaveletFilter_Panel", "Wavelet filter", BuildWaveletFilterPanel},
      {"Layer1Filterpanel", "Layer 1 denoise", BuildDenoisePanel},
      {"Gamma_Panel", "Gamma", [&s] { return BuildGammaPanel(s); }},
      {"Histogram_Panel", "Histogram", BuildHistogramPanel},
      {"HistoRGB_Panel", "RGB Balance", BuildBalancePanel},
      {"RGBAlign_Panel", "RGB Alignment Tool", BuildRgbAlignPanel},
      {"LRGBMix_panel1", "Colour Mixing", BuildColourMixPanel},
      {"FlipandRotate", "Flip and Rotate", BuildFlipRotatePanel},
      {"ResizeImage_Panel", "Resize", BuildResizePanel},
      {"Create_Mask_Panel", "Mask", BuildMaskPanel},
      {"Linegraphpanel", "Line graph", BuildLineGraphPanel},
      {"Zoom_Panel", "Zoom", BuildZoomPanel},
      {"Compare_Panel", "Compare", BuildComparePanel},
      {"Alignmentpoints_Panel", "Alignment points", BuildStackPointsPanel},
      {"StackList_Panel", "Frames to stack", BuildStackListPanel},
      {"Stackgraphs_Panel", "Stack graphs", [&s] { return BuildStackGraphsPanel(s); }}};
  setDockNestingEnabled(true);
  // Tabbed and nested docks are needed for the tabbing below and for the user's own rearranging.
  setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks);
  // One anchor dock per stage, indexed by the stage's tab constant.
  QDockWidget* firstOfTab[kStageTabCount] = {};
  // Runs parallel to panels: entry i is the stage of panel i (5 Align, 14 Wavelet, 3 Stack, 22 in
  // all). A new panel needs an entry at the same position.
  const int tabOf[] = {kTabAlign, kTabAlign, kTabAlign, kTabAlign, kTabAlign, kTabWavelet, kTabWavelet, kTabWavelet,
                       kTabWavelet, kTabWavelet, kTabWavelet, kTabWavelet, kTabWavelet, kTabWavelet, kTabWavelet,
                       kTabWavelet, kTabWavelet, kTabWavelet, kTabWavelet, kTabStack, kTabStack, kTabStack};
  int i = 0;
  for (const auto& [name, title, build] : panels) {
    // The dock's objectName is what saveState and restoreState match docks by, so saved layouts
    // depend on these names staying the same.
    auto* dock = Named(new QDockWidget(title, this), name);
    // Wrapped by DockBody so a large panel scrolls inside its dock.
    dock->setWidget(DockBody(build()));
    addDockWidget(Qt::RightDockWidgetArea, dock);
    // A stage's panels share one place as tabs: showing another never makes the window taller.
    QDockWidget*& first = firstOfTab[tabOf[i++]];
    // The first dock of each stage is the anchor; later ones are tabbed onto it.
    if (first) tabifyDockWidget(first, dock);
    else first = dock;
    // Every panel starts hidden and appears when its toggle is used.
    dock->hide();
    // Kept by name; KeepDocksNarrow walks this map.
    panels_[name] = dock;
  }
  BuildBatchWindow(*this);
  for (QLayout* l : findChildren<QLayout*>()) l->invalidate();  // sizes measured before the hiding
}

}  // namespace lumivane
