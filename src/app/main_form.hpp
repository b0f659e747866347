// The main window: stage tabs over the pages, the status bar with progress and cancel,
// and the binding of controls and handlers to the core. Stages run on an engine thread
// so that the window stays responsive; while one runs, commands that would change or
// free the session's buffers are disabled, and closing cancels it first.
#pragma once
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "session/session.hpp"
#include "session/stage_tabs.hpp"

class QComboBox;
class QDockWidget;
class QMenu;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTabWidget;

namespace lumivane {

class AlignController;
class WaveletController;
class SaveController;
class ControlBinder;
class PointsController;
class PreviewView;
class QtHost;
class StageTabBar;
class WindowLanguage;

inline constexpr const char* kApplicationTitle = "Lumivane V6";

// A page's side column takes the width of what it holds (again after a language switch).
void FitSideColumn(QScrollArea* column);

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  // `appDir`: the working folder of settings files and presets; empty for the user's
  // configuration folder.
  explicit TMainForm(QWidget* parent = nullptr, const QString& appDir = {});
  ~TMainForm() override;

  Session& session() { return *session_; }
  QtHost& host() { return *host_; }
  ControlBinder& binder() { return *binder_; }
  StageTabBar& stageTabs() { return *Tab_pages; }
  QTabWidget& pages() { return *PageControl1; }

  // Runs `stage` on the engine thread; false (and nothing runs) while another stage runs.
  bool RunStage(const QString& name, std::function<void(Session&)> stage);
  bool StageRunning() const { return running_; }
  SaveController& saver() { return *saver_; }
  // After a run that opened and processed recordings itself (a batch): the window shows the
  // last one as if its stages had run here.
  void ShowRecordingOfRun();

 public slots:
  void Tab_pagesChange(int index);
  void PageControl1Change(int index);
  void CancelButtonClick();
  void PauseButtonClick();
  void ActiveOptionsClick();
  // Stores the current dock and toolbar layout under a name the user gives.
  void tLayoutSaveClick();
  bool SaveLayoutAs(const QString& name);
  void tLayoutsClick(const QString& name);
  QStringList LayoutNames() const;
  void STARTFILESELECTION();
  // Opens files as the open dialog would (filter index 0: by extension).
  void OpenFiles(const QStringList& files, int filterIndex);
  void ShowFrame(int n);
  // Shows the working bitmap in the preview with the frame number.
  void ShowPicture();
  // Files named on the command line: opened as soon as the window shows.
  void OpenCommandLineFiles(const QStringList& files);
  // Chosen files by kind: an .lsp project, an .lfl frame list, or a recording.
  void OpenChosenFiles(const QStringList& files, int filterIndex);
  // The picture of the page shown (zoom keys act on it).
  class ImageView* CurrentView() const;
  void ClipboardFrontClick();
  // Load Darkframe / Load Flatfield: the file dialog, then the file into the session.
  void LoadDarkFlatClick(bool dark);
  // A reference image for alignment (BMP, PNG, JPEG of the frames' size); its use switch.
  void LoadReferenceClick();
  bool LoadReferenceFile(const QString& path);
  void UseReferenceClick(bool on);
  // do_noalign on the open recording, then the stack's save dialog: a master dark or flat.
  void CreateDarkFlatClick(bool dark);
  // The dark / flat menu's items and Rawdark as the loaded files and the switches stand.
  void RefreshDarkFlat();
  // Shows the window in the language `code` ("en", "de", ...) and remembers it.
  void LanguagelistClick(const QString& code);
  // 0 the desktop's colours, 1 dark, 2 red night vision; remembered.
  void SetTheme(int theme);

 signals:
  void StageFinished(const QString& name, bool succeeded);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void FitToScreen();
  void ConnectPresetLists();
  void BuildLookControls(QMenu* viewMenu, QComboBox* languages, QComboBox* themes);
  void RestoreLook();
  void RetranslateDynamicTexts();
  void ApplyHints();
  void BuildPages();
  void BuildStatusBar();
  void BuildPanels();
  void ApplyTabOutcome(const TabPagesOutcome& outcome);
  void ApplyPanels(int tab);
  void KeepDocksNarrow();
  void SetBusy(bool busy);
  void StageEnded(const QString& name, bool succeeded);
  void RefreshActiveOptions();
  void FillAbout();
  void RecordingOpened();
  void SaveWindowLayout();
  void BuildKeys();
  void Screenshot();
  void RestoreWindowLayout();
  void RunOpen(std::function<void(Session&)> open);
  QDockWidget* Panel(const char* name) const;

  std::unique_ptr<Session> session_;
  QtHost* host_ = nullptr;
  ControlBinder* binder_ = nullptr;

  // Widgets named as the design names them.
  StageTabBar* Tab_pages = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QLabel* StatusBartext2 = nullptr;
  QLabel* Statusbartext3 = nullptr;
  QLabel* Statusbartext4 = nullptr;
  QLabel* Label22 = nullptr;
  QProgressBar* StatusBar_ProgressBar = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* PauseButton = nullptr;
  QPushButton* ProcessButton = nullptr;
  QListWidget* ActiveOptions = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  PreviewView* Loaded_Image = nullptr;
  PointsController* points_ = nullptr;
  AlignController* align_ = nullptr;
  WaveletController* wavelet_ = nullptr;
  SaveController* saver_ = nullptr;
  QLabel* FrameLabel = nullptr;

  QComboBox* Languagelist = nullptr;
  QComboBox* ThemeList = nullptr;
  std::unique_ptr<WindowLanguage> language_;
  std::pair<QMenu*, QMenu*> lookMenus_{};

  std::map<std::string, QDockWidget*> panels_;
  QString referenceName_;  // the loaded reference's file name, empty when none is loaded
  std::map<std::string, bool> stackPanelsShown_{{"Alignmentpoints_Panel", true}, {"StackList_Panel", true}};
  std::thread engine_;
  std::atomic<bool> running_{false};
  bool closePending_ = false;
  bool placed_ = false;  // the stored window placement was applied
  bool applyingTab_ = false;
  int shownTab_ = -1;
};

}  // namespace lumivane
