#include "app/main_form.hpp"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "app/align_controller.hpp"
#include "app/control_binder.hpp"
#include "app/control_hints.hpp"
#include "app/language.hpp"
#include "app/points_controller.hpp"
#include "app/preview_view.hpp"
#include "app/qt_host.hpp"
#include "app/save_controller.hpp"
#include "app/geometry_tools.hpp"
#include "app/inspection_windows.hpp"
#include "app/mask_window.hpp"
#include "app/batch_window.hpp"
#include "app/export_controller.hpp"
#include "batch/batch_run.hpp"
#include "app/settings_files.hpp"
#include "app/stack_panels.hpp"
#include "app/stage_tab_bar.hpp"
#include "app/wavelet_controller.hpp"
#include "app/finish_controller.hpp"
#include "app/frame_list_controller.hpp"
#include "pipeline/make_session.hpp"
#include "pipeline/tab_pages.hpp"
#include "pipeline/working_folder.hpp"
#include "platform/folders.hpp"
#include "platform/system_info.hpp"
#include "session/about.hpp"
#include "session/cancel.hpp"
#include "session/key_store.hpp"
#include "session/settings_groups.hpp"
#include "session/startup.hpp"

namespace lumivane {

namespace {

// The working folder: --appdir, else the configuration folder, made on first start with
// the presets that ship beside the program (or in its share folder once installed).
std::string PrepareWorkingFolder(const QString& appDir) {
  const std::string folder = appDir.isEmpty() ? platform::ConfigFolder() : appDir.toStdString();
  const QString bin = QCoreApplication::applicationDirPath();
  QString shipped = bin + "/presets";
  if (!QDir(shipped).exists()) shipped = bin + "/../share/lumivane/presets";
  pipeline::MakeWorkingFolder(folder, shipped.toStdString());
  return folder;
}

// Panels of each stage tab and the toggle that shows them ("" = shown as the user left it).
struct PanelRule {
  const char* panel;
  int tab;
  const char* toggle;
};
const PanelRule kPanelRules[] = {
    {"MultiAlign_Panel", kTabAlign, "ShowAPwindow"},
    {"Filter_Panel", kTabAlign, "Show_Prefilter"},
    {"AdvAlign_panel", kTabAlign, "AlignAdvancedControls"},
    {"Framelist_Panel", kTabAlign, "ShowFramelist1"},
    {"Registergraph_Panel", kTabAlign, "ShowGraphbox1"},
    {"Alignmentpoints_Panel", kTabStack, ""},
    {"StackList_Panel", kTabStack, ""},
    {"Stackgraphs_Panel", kTabStack, "Showstackgraph"},
    {"SigmaEvent_Panel", kTabStack, nullptr},  // shown by its own Part, hidden off the stack tab
    {"RGBAlign_Panel", kTabWavelet, "RGBAlignButton"},
    {"Compare_Panel", kTabWavelet, "Showcomparingpanel"},
    {"Layer1Filterpanel", kTabWavelet, "Denoiselayer1"},
    {"Zoom_Panel", kTabWavelet, "ZoomWaveletbutton"},
    {"Gamma_Panel", kTabWavelet, "Gammaspeedbutton1"},
    {"Histogram_Panel", kTabWavelet, "Histogramspeedbutton1"},
    {"HistoRGB_Panel", kTabWavelet, "RGBbalancespeedbutton"},
    {"WaveletFilter_Panel", kTabWavelet, "Waveletfilterspeedbutton"},
    {"Create_Mask_Panel", kTabWavelet, "CreateMask"},
    {"FlipandRotate", kTabWavelet, "FlipandRotateButton"},
    {"Linegraphpanel", kTabWavelet, "LineGraphButton"},
    {"LRGBMix_panel1", kTabWavelet, "LRGBMixing"},
    {"ResizeImage_Panel", kTabWavelet, "Resizebutton"},
    {"WaveletSection_panel", kTabWavelet, "*"},  // always on the wavelet tab
    {"SpecialHisto_panel", kTabWavelet, nullptr},
};
}  // namespace

// Choosing a preset applies it even when it is the entry already shown (a list of one).
void TMainForm::ConnectPresetLists() {
  for (const SettingsGroup& g : PersistenceGroups()) {
    if (g.PresetList.empty() || g.Values.empty()) continue;
    auto* list = findChild<QComboBox*>(QString::fromStdString(g.PresetList));
    if (!list) continue;
    const std::string group = g.Name;
    connect(list, &QComboBox::activated, this,
            [this, list, group](int i) { ChoosePreset(*session_, group, list->itemText(i).toStdString()); });
  }
}

TMainForm::TMainForm(QWidget* parent, const QString& appDir)
    : QMainWindow(parent), session_(pipeline::MakeSession({PrepareWorkingFolder(appDir), nullptr, true, 0})) {
  setObjectName("TMainForm");
  batch::RegisterBatchControls(session_->Controls);
  setWindowTitle(kApplicationTitle);
  FitToScreen();
  BuildPages();
  BuildStatusBar();
  BuildPanels();

  host_ = new QtHost({this, StatusBartext2, Statusbartext3, Statusbartext4, Label22, StatusBar_ProgressBar}, this);
  session_->SetHost(host_);

  binder_ = new ControlBinder(session_->Controls, this);
  binder_->BindTree(this);
  ConnectPresetLists();
  ApplyHints();
  points_ = new PointsController(*this, *session_, Loaded_Image);
  align_ = new AlignController(*this, *session_, Loaded_Image, *points_);
  connect(points_, &PointsController::PointsChanged, align_, &AlignController::Refresh);
  wavelet_ = new WaveletController(*this, *session_);
  auto* geometry = new GeometryTools(*this, *session_);
  if (auto* picture = findChild<ImageView*>("Process_Image"))
    connect(geometry, &GeometryTools::Changed, picture, qOverload<>(&QWidget::update));
  connect(wavelet_, &WaveletController::Shown, geometry, [geometry] { geometry->Resize(); });
  auto* mask = new MaskWindow(*this, *session_);
  wavelet_->SetOverlay([mask](QImage& image) { mask->DrawOverlay(image); });
  connect(mask, &MaskWindow::Changed, wavelet_, &WaveletController::Show);
  new SettingsFiles(*this, *session_);
  new ExportController(*this, *session_);
  new BatchController(*this, *session_);
  auto* inspection = new InspectionWindows(*this, *session_);
  connect(wavelet_, &WaveletController::Shown, inspection, &InspectionWindows::Refresh);
  new FinishController(*this, *session_, *wavelet_);
  new FrameListController(*this, *session_);
  new StackPageController(*this, *session_);
  saver_ = new SaveController(*this, *session_);

  // Toggles re-apply the panels of the tab that is shown.
  session_->Controls.Observe([this](const std::string& name, Origin) {
    for (const auto& r : kPanelRules)
      if (r.toggle && name == r.toggle) {
        const char* panel = r.panel;
        QMetaObject::invokeMethod(this, [this, panel, name] {
          ApplyPanels(session_->SelectedTab);
          // A panel just switched on comes to the front of the panels sharing its place.
          if (QDockWidget* d = Panel(panel); d && session_->Controls.Checked(name) && !d->isHidden()) d->raise();
        }, Qt::QueuedConnection);
        return;
      }
  });

  connect(Tab_pages, &QTabBar::currentChanged, this, &TMainForm::Tab_pagesChange);
  // A click on the tab already selected brings its page back from Finalize or About.
  connect(Tab_pages, &QTabBar::tabBarClicked, this, [this](int i) {
    if (i == Tab_pages->currentIndex()) Tab_pagesChange(i);
  });
  connect(PageControl1, &QTabWidget::currentChanged, this, &TMainForm::PageControl1Change);
  connect(CancelButton, &QPushButton::clicked, this, &TMainForm::CancelButtonClick);
  connect(PauseButton, &QPushButton::clicked, this, &TMainForm::PauseButtonClick);
  connect(ActiveOptions, &QListWidget::itemClicked, this, &TMainForm::ActiveOptionsClick);
  setAcceptDrops(true);
  BuildKeys();
  // "Use file from Clipboard" is offered while the clipboard holds a picture.
  auto showClipboardButton = [this] {
    const QMimeData* m = QGuiApplication::clipboard()->mimeData();
    if (QWidget* b = findChild<QWidget*>("Clipboardfront")) b->setVisible(m && m->hasImage());
  };
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, showClipboardButton);
  showClipboardButton();
  connect(findChild<QPushButton*>("Clipboardfront"), &QPushButton::clicked, this, &TMainForm::ClipboardFrontClick);
  // Moving the preview slider shows that frame.
  session_->Controls.OnChange("PreviewSlider", [this](Origin o) {
    if (o == Origin::User) ShowFrame(session_->Controls.Slider("PreviewSlider").Position);
  });
  // The alignment data overlay comes and goes with its box.
  session_->Controls.OnChange("ShowAlignData", [this](Origin o) {
    if (o == Origin::User && !running_) ShowPicture();
  });

  // The worker count shows how it compares with the processors.
  auto coresLook = [this](bool atStart) {
    CoresAppearance look = CoresLook(session_->Controls.Int("Cores"), platform::LogicalProcessorCount(), atStart);
    if (auto* cores = findChild<QWidget*>("Cores")) {
      cores->setStyleSheet(QString("color: %1; font-weight: bold;").arg(ColourFromBgr(look.Colour).name()));
      SetTranslatedTip(cores, QString::fromStdString(look.Hint));
    }
  };
  // The pattern is chosen while debayering is on; the active options show it.
  auto debayerLook = [this] {
    for (const char* name : {"debayergroup", "DebayerFullDepth"})
      if (QWidget* w = findChild<QWidget*>(name)) w->setEnabled(session_->Controls.Checked("Avidebay"));
    RefreshActiveOptions();
  };
  debayerLook();
  session_->Controls.OnChange("Avidebay", [this, debayerLook](Origin) {
    QMetaObject::invokeMethod(this, debayerLook, Qt::QueuedConnection);
  });
  // How sub-pixel samples are taken matters only while sub-pixel stacking is on.
  auto subpixelLook = [this] {
    if (QWidget* w = findChild<QWidget*>("SubpixelInterpolation")) w->setEnabled(session_->Controls.Checked("SubpixelStack"));
  };
  subpixelLook();
  session_->Controls.OnChange("SubpixelStack", [this, subpixelLook](Origin) {
    QMetaObject::invokeMethod(this, subpixelLook, Qt::QueuedConnection);
  });
  // The dark and flat switches show in their menu; a master dark or flat, once stacked, is
  // saved by the user.
  for (const char* name : {"UseDarkframe", "UseFlatfield", "Rawdark"})
    session_->Controls.OnChange(name, [this](Origin) { QMetaObject::invokeMethod(this, [this] { RefreshDarkFlat(); }, Qt::QueuedConnection); });
  connect(this, &TMainForm::StageFinished, this, [this](const QString& name, bool ok) {
    if (ok && name.startsWith("Create ") && session_->AlignState >= AlignStage::Stacked) {
      const QString file = name.endsWith("Darkframe") ? "master-dark.fitl" : "master-flat.fitl";
      QTimer::singleShot(0, this, [this, file] { saver().SaveMasterClick(file); });
    }
  });
  RefreshDarkFlat();
  coresLook(true);
  session_->Controls.OnChange("Cores", [coresLook](Origin) { coresLook(false); });
  RestoreWindowLayout();
  RefreshActiveOptions();
  Statusbartext3->clear();
  session_->RefreshMemoryReadout();
  Tab_pagesChange(kTabAlign);
  SetBusy(false);
  RestoreLook();
  // The smallest size counts only what is shown: measure again now that it is all built.
  layout()->invalidate();
  layout()->activate();
  if (!placed_) FitToScreen();
  if (QDir(QString::fromStdString(session_->AppDir)).isRoot())
    CALLMessagedlg(*session_, kApplicationTitle, "You are working in the root of a drive this may lead to problems !");
}

void TMainForm::RetranslateDynamicTexts() {
  points_->Refresh();
  points_->FillPointFileList();
  ShowPicture();
}

TMainForm::~TMainForm() {
  if (engine_.joinable()) {
    session_->CancelRequested = true;
    engine_.join();
  }
  session_->SetHost(nullptr);
  // Children that hold on to the session go before it does.
  delete binder_;
  delete host_;
}

// Every control with a hint of its own shows it as its tooltip (Cores gets its own below).
void TMainForm::ApplyHints() {
  for (QObject* o : findChildren<QObject*>()) {
    const char* hint = HintFor(o->objectName().toStdString());
    if (!hint) continue;
    if (auto* w = qobject_cast<QWidget*>(o)) w->setToolTip(hint);
    else if (auto* a = qobject_cast<QAction*>(o)) a->setToolTip(hint);
  }
}

QDockWidget* TMainForm::Panel(const char* name) const {
  auto it = panels_.find(name);
  return it == panels_.end() ? nullptr : it->second;
}

void TMainForm::Tab_pagesChange(int index) {
  if (applyingTab_) return;
  ApplyTabOutcome(pipeline::Change_TabPages(*session_, index));
}

void TMainForm::PageControl1Change(int index) {
  if (applyingTab_) return;
  if (index <= kTabWavelet) {
    Tab_pagesChange(index);  // the stage pages follow the stage tabs and their gate
    return;
  }
  if (PageControl1->widget(index)->objectName() == "Tabsheet6") FillAbout();
}

void TMainForm::ApplyTabOutcome(const TabPagesOutcome& o) {
  applyingTab_ = true;
  Tab_pages->setCurrentIndex(o.Tab);
  PageControl1->setCurrentIndex(o.Tab);
  for (int i = 0; i < kStageTabCount; ++i) Tab_pages->SetTabColour(i, ColourFromBgr(o.TabColours[static_cast<size_t>(i)]));
  applyingTab_ = false;
  ApplyPanels(o.Tab);
  if (QAction* save = findChild<QAction*>("ProjectSaver")) save->setEnabled(o.ProjectSaveEnabled);
  ProcessButton->setEnabled(o.ProcessButtonEnabled);
  if (QWidget* p3 = findChild<QWidget*>("Showbuttonp3")) p3->setVisible(o.ProcessButtonEnabled);
  if (o.Tab == kTabWavelet) Statusbartext4->clear();
  if (QWidget* f = findChild<QWidget*>("FinalizeButton")) f->setEnabled(session_->StageReached == StagesOpen::All);
}

void TMainForm::ApplyPanels(int tab) {
  const Controls& c = session_->Controls;
  if (shownTab_ == kTabStack && tab != kTabStack)  // remember how the user left the stack panels
    for (const auto& r : kPanelRules)
      if (r.tab == kTabStack && r.toggle && *r.toggle == '\0' && Panel(r.panel))
        stackPanelsShown_[r.panel] = !Panel(r.panel)->isHidden();
  shownTab_ = tab;
  for (const auto& r : kPanelRules) {
    QDockWidget* dock = Panel(r.panel);
    if (!dock) continue;
    if (r.tab != tab) {
      dock->hide();
      continue;
    }
    if (!r.toggle) continue;  // its own tool shows it
    bool show = *r.toggle == '*' ? true : *r.toggle == '\0' ? stackPanelsShown_[r.panel] : c.Checked(r.toggle);
    if (std::string(r.panel) == "Registergraph_Panel") show = show && session_->ViewState >= PreviewShows::Frames;
    dock->setVisible(show);
  }
  QTimer::singleShot(0, this, [this] { KeepDocksNarrow(); });
}

bool TMainForm::RunStage(const QString& name, std::function<void(Session&)> stage) {
  if (running_) return false;
  if (engine_.joinable()) engine_.join();
  running_ = true;
  SetBusy(true);
  session_->CancelRequested = false;
  engine_ = std::thread([this, name, stage = std::move(stage)] {
    bool ok = true;
    try {
      stage(*session_);
    } catch (const std::exception& e) {
      ok = false;
      CALLMessagedlg(*session_, name.toStdString(), e.what());
    }
    QMetaObject::invokeMethod(this, [this, name, ok] { StageEnded(name, ok); }, Qt::QueuedConnection);
  });
  return true;
}

void TMainForm::StageEnded(const QString& name, bool succeeded) {
  if (engine_.joinable()) engine_.join();
  running_ = false;
  SetBusy(false);
  setWindowTitle(session_->AlignState >= AlignStage::Opened ? QString::fromStdString(session_->WindowCaption)
                                                            : QString(kApplicationTitle));
  // A stage whose last word was not its end says that it is done.
  const QString last = StatusBartext2->text();
  if (succeeded && !session_->CancelRequested && name != "Open" && !last.contains("finished", Qt::CaseInsensitive) &&
      !last.contains("done", Qt::CaseInsensitive) && !last.contains("cancelled") && !last.contains("skipped"))
    StatusBartext2->setText(Tr("%1 done").arg(Tr(name.toUtf8().constData())));
  host_->Attention();
  if (session_->Controls.Checked("ProjectSounds")) host_->PlaySound(Sound::Exclamation);
  emit StageFinished(name, succeeded);
  if (closePending_) close();
}

void TMainForm::SetBusy(bool busy) {
  Tab_pages->setEnabled(!busy);
  for (int i = 0; i < PageControl1->count(); ++i)
    if (i <= kTabWavelet) PageControl1->setTabEnabled(i, !busy || i == PageControl1->currentIndex());
  // What a running stage reads or writes: the stack slider (per-point limits), the
  // wavelet page's method, area and view switches, and the save buttons.
  for (const char* name : {"ProcessButton", "DoAll", "Cores", "Avi_processing_mode", "Avidebay", "StackSlider",
                           "differencecutslider", "ConvolveMethod", "Processarea", "Autoprocessbox", "Showprocessingarea",
                           "ProcessViewfull", "Colourprocess2", "SaveButton", "Qsave", "SaveBMP2Button", "SaveFinalButton", "RegisterAVI", "Integrated",
                           "StampImage"})
    if (QWidget* w = findChild<QWidget*>(name)) w->setEnabled(!busy);
  // The panels change what a running stage reads.
  for (auto& [name, dock] : panels_) dock->setEnabled(!busy);
  CancelButton->setEnabled(busy);
  PauseButton->setEnabled(busy);
}

void TMainForm::CancelButtonClick() {
  CancelOutcome o = Start_Cancel(*session_);
  if (o.Restart) {
    QProcess::startDetached(QCoreApplication::applicationFilePath(), {}, QString::fromStdString(session_->AppDir));
    closePending_ = true;
    close();
  }
  Tab_pages->update();
  unsetCursor();
}

void TMainForm::PauseButtonClick() { lumivane::PauseStage(*session_); }

void TMainForm::ActiveOptionsClick() { CALLMessagedlg(*session_, kApplicationTitle, kActiveOptionsMessage); }

void TMainForm::RefreshActiveOptions() {
  for (int i = 0; i < kActiveOptionCount && i < ActiveOptions->count(); ++i)
    ActiveOptions->item(i)->setCheckState(session_->ActiveOptions[static_cast<size_t>(i)] ? Qt::Checked : Qt::Unchecked);
}

void TMainForm::FillAbout() {
  Memo1->clear();
  for (const auto& line : AboutLines(platform::OperatingSystemLine(), platform::ReadMemoryStatus()))
    Memo1->appendPlainText(QString::fromStdString(line));
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (!closePending_) {
    const CloseDecision d = FormCloseQuery(*session_);
    if (d.SaveFirst && !running_ && saver_->SaveResult()) {
      // saved: close below
    } else if (!d.Close) {
      event->ignore();  // Cancel, or nothing was saved: the window stays
      return;
    }
  }
  if (running_) {
    // Stop the running stage first; the window closes when it has ended.
    session_->CancelRequested = true;
    closePending_ = true;
    event->ignore();
    return;
  }
  SaveWindowLayout();
  try {
    StoreStartGroups(*session_);
    SaveKeyStore(*session_);
  } catch (const std::exception& e) {
    CALLMessagedlg(*session_, kApplicationTitle, e.what());
  }
  event->accept();
}

}  // namespace lumivane
