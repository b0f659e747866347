// The window, driven as a user would drive it (offscreen).
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QClipboard>
#include <QGuiApplication>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSpinBox>
#include <QDoubleSpinBox>
#include <cmath>
#include <functional>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QTemporaryDir>
#include <QtTest>
#include <thread>

#include "app/control_binder.hpp"
#include "app/frame_list_controller.hpp"
#include "app/geometry_tools.hpp"
#include "app/inspection_windows.hpp"
#include "app/mask_window.hpp"
#include "app/batch_window.hpp"
#include "app/export_controller.hpp"
#include "avi_writer.hpp"
#include "codecs/ser_writer.hpp"
#include "app/settings_files.hpp"
#include "wavelet/scheme_file.hpp"
#include "finish/inspection_views.hpp"
#include "app/point_graph_view.hpp"
#include "app/registration_graph_view.hpp"
#include "app/main_form.hpp"
#include "app/image_view.hpp"
#include "app/preview_view.hpp"
#include "app/qt_host.hpp"
#include "app/save_controller.hpp"
#include "app/stage_tab_bar.hpp"
#include "codecs/bmp_writer.hpp"
#include "session/frame_jobs.hpp"
#include "session/session.hpp"
#include "stack/stacking.hpp"
#include "support/colour_planet.hpp"
#include "support/test_stack.hpp"
#include "wavelet/wavelet_stage.hpp"

using namespace lumivane;

namespace {

// A stage that works through `frames` frames on the worker pool, slowly.
void SlowStage(Session& s, int frames, int msPerFrame) {
  // Job works through its own FirstFrame..LastFrame range, sleeping ms_ per frame and reporting
  // each frame with FrameDone, so progress rises in steps the window can show. It checks
  // CancelRequested before every frame, so a cancel stops it within one sleep.
  class Job : public FrameJob {
   public:
    // The range, index and interval go to FrameJob unchanged; only the per-frame delay is kept
    // here.
    Job(Session& s, JobRange r, int i, int interval, int ms) : FrameJob(s, r, i, interval), ms_(ms) {}
    void Execute() override {
      for (int f = FirstFrame; f <= LastFrame; ++f) {
        // Returning here leaves the rest of the range unreported, which is how the tests see
        // Progress.Done() stay below the total after a cancel.
        if (CancelRequested()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms_));
        FrameDone(f);
      }
    }
    int ms_;
  };
  // Start sets the total that the progress reports count towards, before any job runs. At 400
  // frames and 5 ms each, one worker alone needs two seconds, long enough to check the window
  // while the stage is still running.
  s.Progress.Start(ProgressKind::Align, frames);
  // RunFrameJobs hands the lambda one range at a time, and each call adds one Job over that range,
  // carrying the per-frame delay.
  RunFrameJobs(frames, 2, [&](WorkerPool& pool, JobRange r, int i, int interval) {
    pool.Add<Job>(s, r, i, interval, msPerFrame);
  });
}

// Drag takes image coordinates and converts both ends with ToWidget, so callers name pixels of the
// picture whatever the view's scale or scroll position.
void Drag(ImageView* view, QPointF from, QPointF to) {
  const QPointF a = view->ToWidget(from), b = view->ToWidget(to);
  // The press has the left button both as its cause and as held. The single move has no cause
  // button but left held, which is how Qt reports a drag. The release then lets go.
  QMouseEvent press(QEvent::MouseButtonPress, a, view->mapToGlobal(a), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent move(QEvent::MouseMove, b, view->mapToGlobal(b), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, b, view->mapToGlobal(b), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  // sendEvent delivers synchronously, so the view has handled the whole gesture when Drag returns
  // and callers can check the result at once. With one move the view sees a single jump, and equal
  // ends make a click.
  QApplication::sendEvent(view, &press);
  QApplication::sendEvent(view, &move);
  QApplication::sendEvent(view, &release);
}

// The window grabbed into the file named by `variable` (at LUMIVANE_SCREENSHOT_SIZE) when set.
void Screenshot(TMainForm& form, const char* variable) {
  // An unset or empty variable means no screenshot, so ordinary runs skip both the resize and the
  // wait.
  const QString shot = QString::fromLocal8Bit(qgetenv(variable));
  if (shot.isEmpty()) return;
  // The size is read as WIDTHxHEIGHT. Anything that does not split into exactly two parts leaves
  // the window's size alone.
  const QStringList size = QString::fromLocal8Bit(qgetenv("LUMIVANE_SCREENSHOT_SIZE")).split('x');
  if (size.size() == 2) form.resize(size[0].toInt(), size[1].toInt());
  // The wait lets the resized window lay itself out and repaint before grab reads it.
  QTest::qWait(200);
  QVERIFY(form.grab().save(shot));
}

}  // namespace

// Qt Test runs the private slots in declaration order, in one process. Every window therefore
// starts from whatever settings earlier windows saved under home_, such as the Cores value written
// by dockPanelsComeBackWhereTheyWere.
class MainFormTest : public QObject {
  Q_OBJECT
  QTemporaryDir home_;
 private slots:
  // Settings, key store and layouts go to a folder of the test's own.
  void initTestCase() {
    // Every later path depends on this folder. A failure in initTestCase stops all the tests of
    // the class.
    QVERIFY(home_.isValid());
    // On desktop Linux, QStandardPaths takes the configuration location from XDG_CONFIG_HOME, so
    // the window's settings and layouts land in home_/config. dockPanelsComeBackWhereTheyWere
    // looks for its files there.
    qputenv("XDG_CONFIG_HOME", (home_.path() + "/config").toLocal8Bit());
    // With the current folder also inside home_, a file written to a relative path shows up
    // directly in home_.path(). dockPanelsComeBackWhereTheyWere checks that the settings file is
    // not there.
    QDir::setCurrent(home_.path());
  }
  void dockPanelsComeBackWhereTheyWere();
  void namedWidgetsAreBoundToControls();
  void stageTabsAreGatedAndColoured();
  void toolTogglesShowTheirPanelsOnTheWaveletTab();
  void stageRunsOffTheWindowThreadWithProgressAndCancel();
  void closingDuringAStageCancelsThenCloses();
  void messageBoxCarriesTheCheckBox();
  void infoPanelShowsForItsSeconds();
  void openingShowsFrameZeroAndTheSliderStepsThroughFrames();
  void pointsArePlacedEditedAndListed();
  void alignAndLimitOpenTheStackPage();
  void finishingPanelsChangeThePictureAtOnce();
  void geometryToolsTurnCropAndResize();
  void theRgbEstimateRunsAsAStageOverTheAreaTheUserMoves();
  void maskWindowBuildsAndShowsTheMask();
  void inspectionViewsReadWithoutChangingThePicture();
  void schemesPresetsAndTheSummaryName();
  void aProjectKeepsTheAlignmentForTheNextWindow();
  void theRegisteredAndIntegratedSequencesAreWrittenAsStages();
  void anOlderProjectOnTheCommandLineOpensItsRecordingAligned();
  void theBatchWindowRunsAMacroOverRecordings();
  void frameListTicksTagsSavesAndOpensFrames();
  void aLoadedReferenceIsWhatTheFramesAreAlignedTo();
  void aFrameTaggedInTheQualityOrderIsStackedInItsChannel();
  void alignLimitAndStackEndsOnTheWaveletPage();
  void theGradientPrefilterShowsStrongEdgesBrightest();
  void aStillOpenedOrPastedIsSharpenedOnTheWaveletPage();
  void openingSavingAndLayerOptionsHaveTheirWidgets();
  void keepSerBitsKeepsTheDepthOfATwelveBitStack();
  void autodetectedColourOpensWithoutAQuestion();
  void showRoiShowsAndHidesTheRegion();
  void severalVideosOpenAndSortByDateOrName();
  // screenshot only opens a window unless the LUMIVANE_SCREENSHOT variables are set. It is
  // declared last, so it runs after every other slot.
  void screenshot();
};

void MainFormTest::namedWidgetsAreBoundToControls() {
  TMainForm form;
  // Widgets are found by objectName, the same name the control carries in Controls.
  auto* cores = form.findChild<QSpinBox*>("Cores");
  QVERIFY(cores);
  QCOMPARE(cores->maximum(), 8);
  // The start value is compared with the control rather than a fixed number, because an earlier
  // slot may have saved a different Cores value.
  QCOMPARE(cores->value(), form.session().Controls.Int("Cores"));
  // setValue emits valueChanged at once, so the control already holds 3 on the next line without
  // waiting.
  cores->setValue(3);  // the user edits
  QCOMPARE(form.session().Controls.Int("Cores"), 3);
  // In the other direction, a change made to Controls on the window thread reaches the check box
  // before the next line.
  form.session().Controls.SetChecked("ShowAlign", true);  // the program updates
  QVERIFY(form.findChild<QCheckBox*>("ShowAlign")->isChecked());
  // A change from another thread arrives through the event loop.
  std::thread([&] { form.session().Controls.SetInt("Cores", 5); }).join();
  // A SetInt from a worker thread reaches the widget only when the event loop runs, so the value
  // is polled with QTRY_COMPARE instead of read once.
  QTRY_COMPARE(cores->value(), 5);
  // Describe replaces the check box's text with the given caption, and the widget shows it at
  // once.
  form.session().Controls.Describe("Colourstack", "Colour(Debayer_Active)", "");  // as a Bayer SER does
  QCOMPARE(form.findChild<QCheckBox*>("Colourstack")->text(), QString("Colour(Debayer_Active)"));
  // These two names are asked of the binder itself rather than found with findChild, so the check
  // is that the binder holds a widget for each.
  QVERIFY(form.binder().WidgetFor("Avi_processing_mode"));
  QVERIFY(form.binder().WidgetFor("Processarea"));
}

void MainFormTest::stageTabsAreGatedAndColoured() {
  TMainForm form;
  form.show();
  // ViewState is set first, so the refused tab change below can be seen to leave it untouched.
  form.session().ViewState = PreviewShows::Limited;
  // StageReached is still at its start, so the Wavelet tab is not open. The request is turned back
  // to the Align tab on both the tab bar and the page stack.
  form.stageTabs().setCurrentIndex(kTabWavelet);  // before stacking
  QCOMPARE(form.stageTabs().currentIndex(), int(kTabAlign));
  QCOMPARE(form.pages().currentIndex(), int(kTabAlign));
  QCOMPARE(form.session().ViewState, PreviewShows::Limited);
  // TabColour is read by tab index. Tabs 0 and 2 differ before stacking, and tab 0's colour
  // changes once every stage is open.
  QCOMPARE(form.stageTabs().TabColour(0), QColor(166, 202, 240));
  QCOMPARE(form.stageTabs().TabColour(2), QColor(192, 192, 192));
  // The wavelet tools stay hidden over the align page.
  form.session().Controls.SetChecked("Waveletfilterspeedbutton", true);
  QApplication::processEvents();
  QVERIFY(form.findChild<QDockWidget*>("WaveletFilter_Panel")->isHidden());

  // UpToStack opens the Stack page but not the Wavelet page. Asking the page stack for Wavelet
  // therefore lands on Stack, and the preview switches to the stack view.
  form.session().StageReached = StagesOpen::UpToStack;  // after the limit stage
  form.pages().setCurrentIndex(kTabWavelet);
  QCOMPARE(form.stageTabs().currentIndex(), int(kTabStack));
  QCOMPARE(form.session().ViewState, PreviewShows::Stack);
  // With every stage open the same request is granted, and the wavelet docks held back above come
  // into view.
  form.session().StageReached = StagesOpen::All;
  form.stageTabs().setCurrentIndex(kTabWavelet);
  QCOMPARE(form.pages().currentIndex(), int(kTabWavelet));
  QCOMPARE(form.session().ViewState, PreviewShows::Wavelet);
  QCOMPARE(form.stageTabs().TabColour(0), QColor(192, 220, 192));
  QVERIFY(!form.findChild<QDockWidget*>("WaveletFilter_Panel")->isHidden());
  QVERIFY(!form.findChild<QDockWidget*>("WaveletSection_panel")->isHidden());
}

void MainFormTest::toolTogglesShowTheirPanelsOnTheWaveletTab() {
  TMainForm form;
  form.show();
  form.session().StageReached = StagesOpen::All;
  form.stageTabs().setCurrentIndex(kTabWavelet);
  // The button, held here as zoom, opens the layer 1 filter dock.
  auto* zoom = form.findChild<QToolButton*>("Denoiselayer1");
  auto* panel = form.findChild<QDockWidget*>("Layer1Filterpanel");
  QVERIFY(panel->isHidden());
  zoom->click();
  // The dock is shown on a later turn of the event loop, hence QTRY_VERIFY.
  QTRY_VERIFY(!panel->isHidden());
  // Leaving the Wavelet tab hides the dock at once, without waiting.
  form.stageTabs().setCurrentIndex(kTabAlign);
  QVERIFY(panel->isHidden());
  auto* process = form.findChild<QPushButton*>("ProcessButton");
  QVERIFY(process->isEnabled());
  // Ticking Autoprocessbox on the Align tab takes effect once the Wavelet tab shows again: the
  // Process button is then disabled.
  form.findChild<QCheckBox*>("Autoprocessbox")->click();
  form.stageTabs().setCurrentIndex(kTabWavelet);
  QVERIFY(!process->isEnabled());
}

void MainFormTest::stageRunsOffTheWindowThreadWithProgressAndCancel() {
  TMainForm form;
  form.show();
  // timerTicks counts timeouts of a 10 ms timer on the window thread. It can only rise while that
  // thread keeps serving its event loop during the stage.
  int timerTicks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++timerTicks; });
  ticker.start(10);
  QSignalSpy finished(&form, &TMainForm::StageFinished);
  // RunStage returns true when the stage has started. The slow stage reports 400 frames at 5 ms
  // each.
  QVERIFY(form.RunStage("Align", [](Session& s) { SlowStage(s, 400, 5); }));
  // A second RunStage while one is running is refused with false.
  QVERIFY(!form.RunStage("Stack", [](Session&) {}));  // one stage at a time
  // The stage tabs are locked while a stage runs and unlocked after it finishes, as the check
  // after the cancel shows.
  QVERIFY(!form.stageTabs().isEnabled());
  auto* status = form.findChild<QLabel*>("Statusbartext4");
  // Up to 5 s is allowed for the status label to show the time used.
  QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith("Time used: "), 5000);
  // The window title names the running stage. After the stage ends it goes back to
  // kApplicationTitle.
  QVERIFY(form.windowTitle().startsWith("L 6:Align "));
  QTRY_VERIFY_WITH_TIMEOUT(timerTicks > 3, 3000);  // the window keeps serving events
  // This check follows the tick wait, so the window was serving events before the stage could have
  // ended.
  QVERIFY(form.session().Progress.Done() < 400);    // while the stage still runs
  // Progress reaches the status bar's bar through the event loop, hence the polling.
  QTRY_VERIFY_WITH_TIMEOUT(form.findChild<QProgressBar*>("StatusBar_ProgressBar")->value() > 0, 3000);

  // The responder answers in place of real message boxes. The "Cancelling ..." question gets Yes,
  // so the cancel goes ahead; any other message gets OK.
  form.host().SetResponder([](const Message& m) {
    return MessageAnswer{m.Title == "Cancelling ..." ? kResultYes : kResultOK, false};
  });
  // Cancel goes through the confirmation above. The stage then stops at its next CancelRequested
  // check, and StageFinished is emitted once.
  form.findChild<QPushButton*>("CancelButton")->click();
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
  // Done still below 400 shows that the stage was stopped, not run to its end.
  QVERIFY(form.session().Progress.Done() < 400);
  QVERIFY(form.stageTabs().isEnabled());
  QCOMPARE(form.windowTitle(), QString(kApplicationTitle));
}

void MainFormTest::closingDuringAStageCancelsThenCloses() {
  TMainForm form;
  form.show();
  QSignalSpy finished(&form, &TMainForm::StageFinished);
  // 100000 frames at 1 ms each would take over a minute and a half. A finish within the 5 s
  // allowed below can only come from the close cancelling the stage.
  QVERIFY(form.RunStage("Stack", [](Session& s) { SlowStage(s, 100000, 1); }));
  // The short wait lets the workers start before the window is closed.
  QTest::qWait(50);
  form.close();
  QVERIFY(form.isVisible());  // not yet: the stage stops first
  // Once the stage reports finished, the held-back close goes through and the window hides by
  // itself.
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
  QTRY_VERIFY(!form.isVisible());
}

void MainFormTest::messageBoxCarriesTheCheckBox() {
  TMainForm form;
  form.show();
  // CancelButtonClick shows a modal box and blocks in that box's own event loop, so the answer is
  // scheduled before the call. The single-shot timer fires inside that loop after 100 ms.
  QTimer::singleShot(100, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    QVERIFY(box);
    // The box carries a custom check box named chkCustom beside its buttons.
    auto* check = box->findChild<QCheckBox*>("chkCustom");
    QVERIFY(check);
    QCOMPARE(check->text(), QString("Restart Lumivane V6 "));
    // Answering No leaves the session without a cancel request, which is checked after
    // CancelButtonClick returns.
    box->button(QMessageBox::No)->click();
  });
  form.CancelButtonClick();
  QVERIFY(!form.session().CancelRequested);
}

void MainFormTest::infoPanelShowsForItsSeconds() {
  TMainForm form;
  form.show();
  // Panel 1 is shown for 1 second. It is visible at once and hidden after the second passes.
  form.host().ShowInfoPanel(1, "Stack saved", 1);
  // The panel's object name ends in its number: IAsemipanel1 for panel 1, IAsemipanel3 for panel
  // 3.
  auto* panel = form.findChild<QLabel*>("IAsemipanel1");
  QVERIFY(panel);
  QVERIFY(panel->isVisible());
  QCOMPARE(panel->pos(), QPoint(0, 0));
  // The expected width is 8 pixels per character of the 11-character text "Stack saved" plus 20,
  // which is 108.
  QCOMPARE(panel->width(), 11 * 8 + 20);
  // The 3 s timeout covers the 1 s display time plus delay in the event loop.
  QTRY_VERIFY_WITH_TIMEOUT(!panel->isVisible(), 3000);
  form.host().ShowInfoPanel(3, "Wait", 0);  // no seconds: stays
  QTest::qWait(50);
  QVERIFY(form.findChild<QLabel*>("IAsemipanel3")->isVisible());
}

void MainFormTest::openingShowsFrameZeroAndTheSliderStepsThroughFrames() {
  // The process id in the folder name keeps test runs in parallel from sharing files.
  const QString dir = QDir::tempPath() + "/lv_gui_open_" + QString::number(QCoreApplication::applicationPid());
  QDir().mkpath(dir);
  QStringList files;
  // Frame i's grey level is 60*i + x. At x = 0 that gives 0, 60 and 120 for the three frames, and
  // the largest value, 120 + 39 = 159, still fits a byte.
  for (int i = 0; i < 3; ++i) {
    Bitmap24 b(40, 30);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) b.Pixel(x, y)[0] = b.Pixel(x, y)[1] = b.Pixel(x, y)[2] = std::uint8_t(60 * i + x);
    files << dir + QString("/f%1.bmp").arg(i);
    codecs::WriteBMP(files.back().toStdString(), b);
  }
  TMainForm form;
  form.show();
  QSignalSpy finished(&form, &TMainForm::StageFinished);
  // Opening runs as a stage. One StageFinished means all three frames are in.
  form.OpenFiles(files, 0);
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
  // Three frames give the slider the range 0..2.
  QTRY_COMPARE(form.findChild<QSlider*>("PreviewSlider")->maximum(), 2);
  QVERIFY(form.windowTitle().startsWith("Lumivane processing BMP: "));
  QVERIFY(form.findChild<PreviewView*>("Loaded_Image")->HasPicture());
  // The label shows one more than the slider position, so position 0 reads "Frame (1): 1/3".
  QCOMPARE(form.findChild<QLabel*>("FrameLabel")->text(), QString("Frame (1): 1/3"));
  // Moving the slider loads that frame into Work.Bitmap before setValue returns. Frame 2 at (0, 0)
  // is 60*2 + 0 = 120.
  form.findChild<QSlider*>("PreviewSlider")->setValue(2);  // as the user drags it
  QCOMPARE(form.session().Work.Bitmap.Pixel(0, 0)[0], 120);
  QCOMPARE(form.findChild<QLabel*>("FrameLabel")->text(), QString("Frame (3): 3/3"));
  QDir(dir).removeRecursively();
}

namespace {
// Accepts every message box that comes up while it lives and keeps its text.
struct MessageAnswerer {
  // Said keeps each box's text in the order answered, so tests can check how many boxes came up
  // and what the last one said.
  QStringList Said;
  QTimer Timer;
  MessageAnswerer() {
    // The slot polls the active modal widget every 20 ms. A modal box runs its own event loop and
    // the timer still fires inside it, so a blocking question is answered without a user.
    QObject::connect(&Timer, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        Said << box->text();
        // accept() closes the box with its accept result. Modal widgets that are not a QMessageBox
        // are left alone.
        box->accept();
      }
    });
    // The timer is a member, so it stops when the answerer goes out of scope, and boxes after that
    // are no longer answered.
    Timer.start(20);
  }
};

// Three cross junctions (2 x 2 checkers of 16-pixel cells) of different contrast (times
// `gain`), moved right by `shift` pixels, saved as a BMP.
QString CrossFrame(const QString& dir, int shift, double gain = 1.0) {
  // The frame is 240x160 with three crosses centred at x = 50, 120 and 190 on row 80. Centres 70
  // apart and cells reaching 16 from a centre keep the crosses apart. At shift 3 the rightmost lit
  // pixel is 190 + 3 + 15 = 208, inside the width.
  Bitmap24 b(240, 160);
  // amp gives each cross's extra brightness over the grey 60 at gain 1: the left cross is
  // brightest and the right one faintest.
  const int cx[] = {50, 120, 190}, amp[] = {150, 120, 90};
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 240; ++x) {
      int v = 60;
      for (int k = 0; k < 3; ++k) {
        const int dx = x - cx[k] - shift, dy = y - 80;
        // A pixel is lit when dx and dy are both negative or both non-negative, which is the
        // top-left and bottom-right 16x16 cells of the 32x32 square. Example: gain 0.7 on the left
        // cross adds lround(105) = 105, so its cells are 165. Gain 1 gives 210, still inside a
        // byte.
        if (dx >= -16 && dx < 16 && dy >= -16 && dy < 16 && ((dx < 0) == (dy < 0))) v += int(std::lround(amp[k] * gain));
      }
      // The same value goes to all three channels, so every frame is grey.
      b.Pixel(x, y)[0] = b.Pixel(x, y)[1] = b.Pixel(x, y)[2] = std::uint8_t(v);
    }
  // The name carries the shift, so shifts 0..3 give cross0.bmp to cross3.bmp. A later call with
  // the same folder and shift overwrites the file.
  const QString file = dir + QString("/cross%1.bmp").arg(shift);
  codecs::WriteBMP(file.toStdString(), b);
  return file;
}

// Four cross frames, each moved 1 pixel further right, in a folder of the test's own.
QStringList CrossFrames(const char* test) {
  // The test's name and the process id give each test's frames a folder of their own.
  const QString dir = QDir::tempPath() + "/lv_gui_" + test + "_" + QString::number(QCoreApplication::applicationPid());
  QDir().mkpath(dir);
  QStringList files;
  // Frame n's crosses sit n pixels right of frame 0's. That is why aligned results show a ShiftX
  // equal to the frame number, measured against frame 0.
  for (int shift = 0; shift < 4; ++shift) files << CrossFrame(dir, shift);
  return files;
}

// Opens `files` in the window and places points with "Estimate", every point used; two
// stages reported to `finished`.
void OpenAndEstimatePoints(TMainForm& form, QSignalSpy& finished, const QStringList& files) {
  form.OpenFiles(files, 0);
  // finished counts from the spy's creation, so callers pass a fresh spy. The counts 1 and 2 are
  // the open and the estimate.
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
  form.findChild<QPushButton*>("NewestimateAlignpoints")->click();
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 5000);
  // Setting NoAlignpoints to PlacedCount with Origin::User makes every placed point count. Callers
  // then wait for the Align button to become enabled.
  form.session().Controls.SetInt("NoAlignpoints", form.session().AlignPoints.PlacedCount, Origin::User);
}
}  // namespace

void MainFormTest::alignAndLimitOpenTheStackPage() {
  const QStringList files = CrossFrames("align");
  // The frames' folder also receives the saved pictures, and the whole folder is removed at the
  // end.
  const QString dir = QFileInfo(files.front()).absolutePath();
  TMainForm form;
  form.show();
  QSignalSpy finished(&form, &TMainForm::StageFinished);
  form.OpenFiles(files, 0);
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
  Session& s = form.session();
  auto* align = form.findChild<QPushButton*>("AlignButton");
  // Align needs placed points, so before the estimate the button is off.
  QVERIFY(!align->isEnabled());  // no points yet
  form.findChild<QPushButton*>("NewestimateAlignpoints")->click();
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 5000);
  s.Controls.SetInt("NoAlignpoints", s.AlignPoints.PlacedCount, Origin::User);
  QTRY_VERIFY(align->isEnabled());
  // Limit needs an alignment, so it stays off until Align has run.
  QVERIFY(!form.findChild<QPushButton*>("SetLimitButton")->isEnabled());
  align->click();
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 3, 10000);
  QCOMPARE(s.AlignState, AlignStage::Aligned);
  // Frame 3's crosses are 3 pixels right of frame 0's, so point 1's shift in frame 3 comes out as
  // exactly 3.
  QCOMPARE(s.Alignment.FramePointResults(3, 1).ShiftX, 3);
  // After alignment the frame label adds a quality note.
  QVERIFY(form.findChild<QLabel*>("FrameLabel")->text().contains(" [Low quality "));
  // The alignment data overlay is drawn over the frame shown while its box is ticked.
  auto* preview = form.findChild<PreviewView*>("Loaded_Image");
  // Picture() is copied before the tick. The comparisons then show that the overlay changed pixels
  // and that unticking gives back the exact image.
  const QImage plain = preview->Picture();
  s.Controls.SetChecked("ShowAlignData", true, Origin::User);
  QVERIFY(preview->Picture() != plain);
  s.Controls.SetChecked("ShowAlignData", false, Origin::User);
  QCOMPARE(preview->Picture(), plain);
  // The registration graph: every frame by quality, the best at 1.
  s.Controls.SetChecked("ShowGraphbox1", true, Origin::User);
  auto* graph = form.findChild<RegistrationGraphView*>("AlignPage_chart");
  QTRY_VERIFY(graph->isVisible());
  // Four frames give four quality values, best first, with the best scaled to 1.0.
  QCOMPARE(graph->Series().Quality.size(), size_t(4));
  QCOMPARE(graph->Series().Quality.front(), 1.0);
  auto* limit = form.findChild<QPushButton*>("SetLimitButton");
  QTRY_VERIFY(limit->isEnabled());
  limit->click();
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 4, 5000);
  // Limit opens every stage up to Stack and switches the tabs there.
  QVERIFY(s.StageReached == StagesOpen::UpToStack);
  QCOMPARE(form.stageTabs().currentIndex(), int(kTabStack));
  // The limit closes alignment until it is re-activated.
  QVERIFY(!align->isEnabled());
  QCOMPARE(align->toolTip(), QString("After pressing limit this function is disabled, please load a set of images"));
  auto* reactivate = form.findChild<QPushButton*>("ReactivateAlignEstimate");
  QVERIFY(reactivate->isEnabled());
  // Reactivating turns Align on again and turns its own button off.
  reactivate->click();
  QVERIFY(align->isEnabled());
  QVERIFY(!reactivate->isEnabled());
  // The stacking page's panels: every point in the check list, the limit's frames, and one
  // point's graph holding that point's values with its own sliders.
  auto* pointList = form.findChild<QListWidget*>("Alignmentpointlist");
  // The check list has one row per align point, numbered from 1.
  QTRY_COMPARE(pointList->count(), s.AlignPoints.AlignPointCount);
  QCOMPARE(pointList->item(0)->text(), QString("Point 1"));
  QCOMPARE(form.findChild<QListWidget*>("StackFramesList")->count(), int(s.Frames.StackFramesList.size()));
  s.Controls.SetChecked("Showstackgraph", true, Origin::User);
  QTRY_VERIFY(form.findChild<QDockWidget*>("Stackgraphs_Panel")->isVisible());
  // Multi_Alignpt_graph picks the point that chart10 shows. Its values must equal
  // MakePointStackGraph computed for that same point.
  s.Controls.SetInt("Multi_Alignpt_graph", 2, Origin::User);
  auto* pointGraph = form.findChild<PointGraphView*>("chart10");
  QTRY_COMPARE(pointGraph->Graph().Point, 2);
  QCOMPARE(pointGraph->Graph().Quality, stack::MakePointStackGraph(s, 2).Quality);
  QVERIFY(!pointGraph->Graph().Quality.empty());
  // The quality slider at 0 sets point 2's quality limit to the first value of the graph, and the
  // label switches to the per-point stack size.
  form.findChild<QSlider*>("Multi_QualSlider")->setValue(0);
  QTRY_VERIFY(form.findChild<QLabel*>("Stackframelabel")->text().startsWith("Alignpoint Stacksize:"));
  QCOMPARE(s.Alignment.PointLimits[2].PointQualityLimit, float(pointGraph->Graph().Quality.front()));
  // The difference slider at 1000 gives point 2 a difference cut of 0, and the label goes back to
  // the frame count.
  form.findChild<QSlider*>("New_Multi_Difslider")->setValue(1000);
  QTRY_COMPARE(s.Alignment.PointLimits[2].PointDifferenceCut, 0);
  QVERIFY(form.findChild<QLabel*>("Stackframelabel")->text().startsWith("Frames to stack:"));
  // Unticking point 2 leaves it out of the stack and says so over its graph.
  pointList->item(1)->setCheckState(Qt::Unchecked);
  QCOMPARE(int(s.AlignPoints.Enabled[2]), 0);
  QTRY_VERIFY(form.findChild<QLabel*>("DisabledApoint")->isVisible());
  // Before stacking the point is ticked again and the difference slider set back to 0.
  pointList->item(1)->setCheckState(Qt::Checked);
  form.findChild<QSlider*>("New_Multi_Difslider")->setValue(0);
  // Stack: the picture appears on the Stack page and the Wavelet tab opens up.
  auto* stackButton = form.findChild<QPushButton*>("Stack_Button");
  QTRY_VERIFY(stackButton->isEnabled());
  // The stack is the fifth stage on this spy: open, estimate, Align, Limit, Stack.
  stackButton->click();
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 5, 10000);
  QCOMPARE(s.AlignState, AlignStage::Stacked);
  QVERIFY(s.StageReached == StagesOpen::All);
  QVERIFY(form.findChild<ImageView*>("Stack_Image")->HasImage());
  // The stack goes through the wavelet stage at once: the picture is there, unchanged at
  // weight 1; a layer slider sharpens it; Do All covers the whole image.
  QVERIFY(form.findChild<ImageView*>("Process_Image")->HasImage());
  QCOMPARE(s.Finishing.ProcessedImage.DisplayBitmap, s.Stack.StackImage.Display);
  // Slider position 60 shows as "6.0" on the layer button, a tenth of the position.
  form.findChild<QSlider*>("Layer1Slider")->setValue(60);
  QTRY_COMPARE(form.findChild<QPushButton*>("Layer1button")->text(), QString("6.0"));
  QVERIFY(s.Finishing.ProcessedImage.DisplayBitmap != s.Stack.StackImage.Display);
  // Holding a layer button shows that layer (no blue anywhere); letting go brings the
  // picture back.
  auto* layerButton = form.findChild<QPushButton*>("Layer1button");
  const Bitmap24 sharpened = s.Finishing.ProcessedImage.DisplayBitmap;
  // While the button is held the display shows that layer alone. After release the bitmap is
  // compared with the sharpened copy taken before the press.
  QTest::mousePress(layerButton, Qt::LeftButton);
  QCOMPARE(s.Finishing.ProcessedImage.DisplayBitmap.Pixel(50, 50)[0], 0);
  QTest::mouseRelease(layerButton, Qt::LeftButton);
  QCOMPARE(s.Finishing.ProcessedImage.DisplayBitmap, sharpened);
  // Do All runs as the sixth stage and marks the result FullyProcessed.
  form.findChild<QPushButton*>("DoAll")->click();
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 6, 10000);
  QVERIFY(s.Finishing.ProcessedImage.FullyProcessed);
  QCOMPARE(form.findChild<QLabel*>("StatusBartext2")->text(), QString("Do All done"));
  // Saving through the save commands of both pages.
  QVERIFY(!s.ResultSaved);
  // A name without a known extension gets the chosen type's; a known one wins over the type.
  QVERIFY(form.saver().SaveWaveletAs(dir + "/sharp.xyz", 5));
  QVERIFY(QFileInfo::exists(dir + "/sharp.xyz.png"));
  // A successful save sets ResultSaved.
  QVERIFY(s.ResultSaved);
  QVERIFY(form.saver().SaveWaveletAs(dir + "/typed.png", 1));
  QVERIFY(QFileInfo::exists(dir + "/typed.png"));
  QVERIFY(!QFileInfo::exists(dir + "/typed.bmp"));
  // The status line names the file, the depth and the size. Its end is matched against " × " and
  // the stack height, built with QString::fromUtf8 so the multiplication sign compares correctly.
  const QString said = form.findChild<QLabel*>("StatusBartext2")->text();
  QVERIFY2(said.startsWith("Saved " + dir + "/typed.png (16-bit PNG, ") && said.endsWith(QString::fromUtf8(" \u00d7 ") +
                                                                                             QString::number(s.Data.StackSizeH) + ")"),
           qPrintable(said));
  // SaveStackAs with type 1 adds ".bmp" to a name that has no extension.
  QVERIFY(form.saver().SaveStackAs(dir + "/stack", 1));
  QVERIFY(QFileInfo::exists(dir + "/stack.bmp"));
  // "Realign_with Processed" aligns again against the sharpened stack, which stands for
  // frame 0, with new points placed on it.
  auto* realign = form.findChild<QPushButton*>("RestartAlign");
  QTRY_VERIFY(realign->isEnabled());
  // Realigning is the seventh stage. It ends on the Align tab with state Opened and the sharpened
  // display stored as the reference image.
  realign->click();
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 7, 10000);
  QCOMPARE(s.AlignState, AlignStage::Opened);
  QVERIFY(s.UseReferenceActive);
  QCOMPARE(s.Unfiltered_Reference_Image, s.Finishing.ProcessedImage.DisplayBitmap);
  QVERIFY(s.AlignPoints.PlacedCount > 0);
  QCOMPARE(form.stageTabs().currentIndex(), int(kTabAlign));
  QTRY_VERIFY(align->isEnabled());
  // "No alignment" stacks every frame unshifted.
  form.findChild<QPushButton*>("NoALignButton")->click();
  // The eighth stage stacks all 4 frames without alignment, so Outcome.Done is 4 and NoAlignment
  // is set.
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 8, 10000);
  QCOMPARE(s.AlignState, AlignStage::Stacked);
  QVERIFY(s.NoAlignment);
  QCOMPARE(s.Stack.Outcome.Done, 4);
  // removeRecursively deletes the frames together with the pictures saved above.
  QDir(dir).removeRecursively();
}

void MainFormTest::frameListTicksTagsSavesAndOpensFrames() {
  const QStringList files = CrossFrames("list");
  const QString dir = QFileInfo(files.front()).absolutePath();
  TMainForm form;
  form.show();
  QSignalSpy finished(&form, &TMainForm::StageFinished);
  form.OpenFiles(files, 0);
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
  Session& s = form.session();
  // The frame list dock appears once ShowFramelist1 is ticked, hence the wait for the list to
  // become visible.
  s.Controls.SetChecked("ShowFramelist1", true, Origin::User);
  auto* list = form.findChild<QListView*>("Selected_FramesChecklist");
  // The helpers read row i of the list's model: its text and its check state as an int.
  auto row = [list](int i) { return list->model()->index(i, 0); };
  auto text = [&](int i) { return row(i).data().toString(); };
  auto checked = [&](int i) { return row(i).data(Qt::CheckStateRole).toInt(); };
  QTRY_VERIFY(list->isVisible());
  QCOMPARE(list->model()->rowCount(), 4);
  QCOMPARE(text(1), QString("cross1.bmp"));
  // Setting the check state through the model is what a user's tick does. The session entry and
  // the count label follow before the next line.
  list->model()->setData(row(1), Qt::Unchecked, Qt::CheckStateRole);  // the user unticks frame 1
  QVERIFY(s.Frames.Entries[1].Excluded);
  // With frame 1 out of 4, the label reads "3 of 4 frames used".
  QCOMPARE(form.findChild<QLabel*>("FramelistCount")->text(), QString("3 of 4 frames used"));
  // R on the selected item tags it red.
  list->setCurrentIndex(row(2));
  // The key acts on the current row, so row 2 is made current first.
  QTest::keyClick(list, Qt::Key_R);
  QCOMPARE(text(2), QString("*R*cross2.bmp"));
  QCOMPARE(int(s.Frames.FrameChannelTag[2]), 0);
  QTest::keyClick(list, Qt::Key_X);  // and X takes it off again (a tagged set reads as colour)
  QCOMPARE(text(2), QString("cross2.bmp"));
  // Space on the preview slider leaves out the frame shown (frame 0).
  auto* slider = form.findChild<QSlider*>("PreviewSlider");
  slider->setFocus();
  // Space needs keyboard focus on the slider. It excludes the frame shown, position 0, and the
  // list row follows.
  QTest::keyClick(slider, Qt::Key_Space);
  QVERIFY(s.Frames.Entries[0].Excluded);
  QCOMPARE(checked(0), int(Qt::Unchecked));
  auto* sign = form.findChild<QToolButton*>("UseFramesign");
  QVERIFY(sign->styleSheet().contains("#00ff00"));  // frame 0 stands for the scan's best until a scan
  slider->setValue(1);  // frame 1, unticked above
  // Frame 1 was unticked in the list above, so showing it turns the sign red.
  QVERIFY(sign->styleSheet().contains("#ff0000"));
  sign->click();  // copies the picture shown
  // The clipboard receives the whole 240x160 frame.
  QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(240, 160));
  // ">>" plays to the last frame and stops.
  auto* play = form.findChild<QToolButton*>("Play_sequence");
  // The click starts playback and turns the button's text to "=". Play runs from frame 1 to the
  // last frame, 3, then unchecks the button and shows ">>" again.
  play->click();
  QCOMPARE(play->text(), QString("="));
  QTRY_COMPARE(slider->value(), 3);
  QTRY_COMPARE(play->text(), QString(">>"));
  QVERIFY(!play->isChecked());
  // Alt+R goes back to the frame scan's best frame once a scan has been made.
  s.Alignment.ScanArea.Exists = true;
  s.ScanBestFrame = 1;
  QTest::keyClick(slider, Qt::Key_R, Qt::AltModifier);
  QCOMPARE(slider->value(), 1);
  s.Alignment.ScanArea.Exists = false;
  // The region of interest: dragging inside it moves it, dragging its side resizes it, and a
  // click inside it still places a point.
  auto* preview = form.findChild<PreviewView*>("Loaded_Image");
  s.Controls.SetChecked("SetRegionofInterestbutton1", true, Origin::User);
  // Turning the region on places it at Left 60 on this 240x160 frame. The drag below leaves Top 30
  // and Right 200, so it started at Top 40 and Right 180.
  QTRY_COMPARE(s.Alignment.RegionOfInterest.Left, 60);
  Drag(preview, {120, 80}, {140, 70});  // inside: moved by (20, -10)
  QCOMPARE(s.Alignment.RegionOfInterest.Left, 80);
  QCOMPARE(s.Alignment.RegionOfInterest.Top, 30);
  QCOMPARE(s.Alignment.RegionOfInterest.Right, 200);
  Drag(preview, {200, 80}, {230, 80});  // the right side
  // Dragging the right side moves only Right; Left stays at 80.
  QCOMPARE(s.Alignment.RegionOfInterest.Right, 230);
  QCOMPARE(s.Alignment.RegionOfInterest.Left, 80);
  const int points = s.AlignPoints.PlacedCount;
  Drag(preview, {150, 70}, {150, 70});  // a click
  // A press and release at the same place inside the region is not a move. It adds one point,
  // which is polled for.
  QTRY_COMPARE(s.AlignPoints.PlacedCount, points + 1);
  s.Controls.SetChecked("SetRegionofInterestbutton1", false, Origin::User);

  // The used frames saved as a list open again as a recording of two frames.
  FrameListController* controller = form.findChild<FrameListController*>();
  QVERIFY(controller);
  // Only used frames are saved. Frames 0 and 1 were excluded above, so the list holds frames 2 and
  // 3, and opening it gives two frames starting with cross2.bmp.
  QVERIFY(controller->SaveList(dir + "/two.lfl"));
  form.OpenFiles({dir + "/two.lfl"}, 0);
  // This open is the second stage reported on the spy.
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 5000);
  QCOMPARE(s.Frames.FrameCount, 2);
  QTRY_COMPARE(list->model()->rowCount(), 2);
  QCOMPARE(text(0), QString("cross2.bmp"));
  // "Set none" unticks every row, so row 1 reads unchecked.
  form.findChild<QPushButton*>("Setnoneframelistbutton")->click();
  QCOMPARE(checked(1), int(Qt::Unchecked));
  // "Empty List" closes every frame of the set: nothing to align or show.
  form.findChild<QPushButton*>("Emptyframelistbutton")->click();
  QCOMPARE(list->model()->rowCount(), 0);
  QCOMPARE(s.AlignState, AlignStage::Closed);
  QVERIFY(!form.findChild<PreviewView*>("Loaded_Image")->HasPicture());
  QVERIFY(!form.findChild<QPushButton*>("AlignButton")->isEnabled());
  QVERIFY(form.findChild<QPushButton*>("Addframelistbutton")->isVisible());
  // The grab is done here rather than through Screenshot because a check state is set between the
  // resize and the grab.
  const QString shot = QString::fromLocal8Bit(qgetenv("LUMIVANE_SCREENSHOT_FRAMELIST"));
  if (!shot.isEmpty()) {
    const QStringList size = QString::fromLocal8Bit(qgetenv("LUMIVANE_SCREENSHOT_SIZE")).split('x');
    if (size.size() == 2) form.resize(size[0].toInt(), size[1].toInt());
    list->model()->setData(row(0), Qt::Checked, Qt::CheckStateRole);
    QTest::qWait(200);
    QVERIFY(form.grab().save(shot));
  }
  QDir(dir).removeRecursively();
}

void MainFormTest::aLoadedReferenceIsWhatTheFramesAreAlignedTo() {
  const QStringList files = CrossFrames("reference");
  TMainForm form;
  form.show();
  QSignalSpy finished(&form, &TMainForm::StageFinished);
  form.OpenFiles(files, 0);
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
  Session& s = form.session();
  // The last frame as the reference: position 0 shows it, and alignment follows every frame
  // against it.
  QVERIFY(form.LoadReferenceFile(files.back()));
  auto* use = form.findChild<QAction*>("UseReference");
  QVERIFY(use->isChecked());
  QCOMPARE(use->text(), QString("Reference:cross3.bmp"));
  QCOMPARE(form.findChild<QLabel*>("StatusBartext2")->text(), QString("REFERENCEFRAME"));
  form.findChild<QPushButton*>("NewestimateAlignpoints")->click();
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 5000);
  s.Controls.SetInt("NoAlignpoints", s.AlignPoints.PlacedCount, Origin::User);
  auto* align = form.findChild<QPushButton*>("AlignButton");
  QTRY_VERIFY(align->isEnabled());
  align->click();
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 3, 10000);
  // Against cross3, frame 3 itself shifts 0 and frame 0 shifts -3: the same 3 pixels as before,
  // with the opposite sign.
  QCOMPARE(s.Alignment.FramePointResults(3, 1).ShiftX, 0);
  QCOMPARE(s.Alignment.FramePointResults(0, 1).ShiftX, -3);
  // Switched off, position 0 is frame 0 again.
  use->trigger();
  QVERIFY(!s.UseReferenceActive);
  QDir(QFileInfo(files.front()).absolutePath()).removeRecursively();
}

void MainFormTest::aFrameTaggedInTheQualityOrderIsStackedInItsChannel() {
  // Four frames of rising contrast: the quality order is not the frames' order, and each
  // frame's brightest cells (60 + 150 x gain) tell it apart in a stack.
  const QString dir = QDir::tempPath() + "/lv_gui_tags_" + QString::number(QCoreApplication::applicationPid());
  QDir().mkpath(dir);
  // Rising gains give rising contrast, so the quality order need not follow the frame order. The
  // left cross's cells come out at 60 + 150 x gain: 165, 180, 195 and 210.
  const double gains[] = {0.7, 0.8, 0.9, 1.0};
  QStringList files;
  for (int f = 0; f < 4; ++f) files << CrossFrame(dir, f, gains[f]);
  TMainForm form;
  form.show();
  QSignalSpy finished(&form, &TMainForm::StageFinished);
  OpenAndEstimatePoints(form, finished, files);
  Session& s = form.session();
  auto* align = form.findChild<QPushButton*>("AlignButton");
  QTRY_VERIFY(align->isEnabled());
  align->click();
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 3, 10000);
  // After alignment the frames are listed in quality order, best first.
  QVERIFY(s.Alignment.QualitySortedView);
  // The first row of the list (best first) that does not show the frame of its number.
  s.Controls.SetChecked("ShowFramelist1", true, Origin::User);
  auto* list = form.findChild<QListView*>("Selected_FramesChecklist");
  QTRY_VERIFY(list->isVisible());
  int row = 0;
  while (row < 4 && s.Frames.QualityOrder[size_t(row)].Frame == row) ++row;
  QVERIFY(row < 3);
  const int frame = s.Frames.QualityOrder[size_t(row)].Frame;
  list->setCurrentIndex(list->model()->index(row, 0));
  // R tags the frame shown in the row, not the frame whose number equals the row. The two tag
  // checks below tell these apart.
  QTest::keyClick(list, Qt::Key_R);
  QCOMPARE(list->model()->index(row, 0).data().toString(), "*R*" + QFileInfo(files[frame]).fileName());
  QCOMPARE(int(s.Frames.FrameChannelTag[size_t(frame)]), int(kTagRed));
  QCOMPARE(int(s.Frames.FrameChannelTag[size_t(row)]), int(kTagNone));
  // Limit and stack: the red channel holds the tagged frame alone.
  form.findChild<QPushButton*>("SetLimitButton")->click();
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 4, 5000);
  // The tagged frame is still in the set after the limit.
  QVERIFY(!s.Frames.Entries[size_t(frame)].Excluded);
  auto* stack = form.findChild<QPushButton*>("Stack_Button");
  QTRY_VERIFY(stack->isEnabled());
  stack->click();
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 5, 10000);
  QCOMPARE(s.AlignState, AlignStage::Stacked);
  // Stack16 holds values scaled by 255. The brightest red divided by 255 therefore gives back the
  // tagged frame's brightest cell within 5, for example 210 for the gain 1.0 frame.
  const Image16& stacked = s.Data.Stack16;
  int brightest[3] = {0, 0, 0};
  for (int y = 0; y < stacked.Height(); ++y)
    for (int x = 0; x < stacked.Width(); ++x)
      for (int c = 0; c < 3; ++c) brightest[c] = std::max(brightest[c], int(stacked.Pixel(x, y)[c]));
  const double red = brightest[0] / 255.0;
  QVERIFY2(std::abs(red - (60 + 150 * gains[frame])) < 5,
           qPrintable(QString("red %1, frame %2 has %3").arg(red).arg(frame).arg(60 + 150 * gains[frame])));
  QDir(dir).removeRecursively();
}

void MainFormTest::alignLimitAndStackEndsOnTheWaveletPage() {
  const QStringList files = CrossFrames("follow_on");
  TMainForm form;
  form.show();
  QSignalSpy finished(&form, &TMainForm::StageFinished);
  OpenAndEstimatePoints(form, finished, files);
  Session& s = form.session();
  auto* box = form.findChild<QCheckBox*>("AligntoWavelet1");
  QVERIFY(box);
  // Ticking AligntoWavelet1 makes Align carry on through Limit and Stack and end on the Wavelet
  // page.
  box->setChecked(true);
  QVERIFY(s.Controls.Checked("AligntoWavelet1"));
  auto* align = form.findChild<QPushButton*>("AlignButton");
  QTRY_VERIFY(align->isEnabled());
  align->click();
  // Align, then the limit and the stack it went on to.
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 5, 10000);
  // Entries 0 and 1 are the open and the estimate from OpenAndEstimatePoints. Argument 0 of each
  // signal is the stage's name.
  QCOMPARE(finished.at(2).at(0).toString(), QString("Align"));
  QCOMPARE(finished.at(3).at(0).toString(), QString("Limit"));
  QCOMPARE(finished.at(4).at(0).toString(), QString("Stack"));
  QCOMPARE(s.AlignState, AlignStage::Stacked);
  QVERIFY(s.StageReached == StagesOpen::All);
  // Done equals FramesToStack's count, so every frame the limit kept was stacked.
  QCOMPARE(s.Stack.Outcome.Done, int(stack::FramesToStack(s).size()));
  QVERIFY(form.findChild<ImageView*>("Stack_Image")->HasImage());
  QCOMPARE(form.stageTabs().currentIndex(), int(kTabWavelet));
  QCOMPARE(form.pages().currentIndex(), int(kTabWavelet));
  QVERIFY(form.findChild<ImageView*>("Process_Image")->HasImage());
  QCOMPARE(s.Finishing.ProcessedImage.DisplayBitmap, s.Stack.StackImage.Display);
  // ResultSaved stops the window from asking about unsaved work when it closes at the end of the
  // test.
  s.ResultSaved = true;
  QDir(QFileInfo(files.front()).absolutePath()).removeRecursively();
}

// A picture made elsewhere, opened alone or pasted, is the stack: the window ends on the
// Wavelet page with it, and a layer slider sharpens it.
void MainFormTest::aStillOpenedOrPastedIsSharpenedOnTheWaveletPage() {
  const QString dir = QDir::tempPath() + "/lv_gui_still_" + QString::number(QCoreApplication::applicationPid());
  QDir().mkpath(dir);
  const QString file = CrossFrame(dir, 0);
  // Each pass builds its own window, so the pasted still starts from a fresh session.
  for (const bool paste : {false, true}) {
    TMainForm form;
    form.show();
    QSignalSpy finished(&form, &TMainForm::StageFinished);
    if (paste) {
      // The clipboard gets the same BMP read as a QImage. ClipboardFrontClick then takes it in,
      // and it ends like the opened file.
      QGuiApplication::clipboard()->setImage(QImage(file));
      form.ClipboardFrontClick();
    } else {
      form.OpenFiles({file}, 0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 5000);  // Open, and the Stack it was taken as
    QCOMPARE(finished.at(1).at(0).toString(), QString("Stack"));
    Session& s = form.session();
    QVERIFY2(s.AlignState == AlignStage::Stacked, paste ? "pasted" : "opened");
    QCOMPARE(form.stageTabs().currentIndex(), int(kTabWavelet));
    QCOMPARE(form.pages().currentIndex(), int(kTabWavelet));
    QVERIFY(form.findChild<ImageView*>("Process_Image")->HasImage());
    QCOMPARE(s.Finishing.ProcessedImage.DisplayBitmap, s.Stack.StackImage.Display);
    // The slider is set through Controls, not the widget. The processed display then differs from
    // the stack once processing has run.
    s.Controls.SetInt("Layer1Slider", 60, Origin::User);
    QTRY_VERIFY(s.Finishing.ProcessedImage.DisplayBitmap != s.Stack.StackImage.Display);
    if (!paste) Screenshot(form, "LUMIVANE_SCREENSHOT_STILL");
    s.ResultSaved = true;
  }
  QDir(dir).removeRecursively();
}

void MainFormTest::theGradientPrefilterShowsStrongEdgesBrightest() {
  // The crosses' edges rise 90, 120 and 150 grey levels; with the smallest divider every one
  // passes 255, and the preview shows the stronger edge never darker than the weaker one.
  const QString dir = QDir::tempPath() + "/lv_gui_gradient_" + QString::number(QCoreApplication::applicationPid());
  QDir().mkpath(dir);
  const QString file = CrossFrame(dir, 0);
  TMainForm form;
  form.show();
  QSignalSpy finished(&form, &TMainForm::StageFinished);
  form.OpenFiles({file}, 0);
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 5000);  // a single still: Open, and its Stack
  Session& s = form.session();
  // The method and divider are set before PreGradient is ticked, so the first rendering with the
  // pre-filter already uses them.
  s.Controls.SetInt("Gradientmeth", 3, Origin::User);
  s.Controls.SetInt("GradientSpin", 1, Origin::User);
  s.Controls.SetChecked("PreGradient", true, Origin::User);
  auto* view = form.findChild<PreviewView*>("Loaded_Image");
  // Just right of each cross's lower right cell (x = centre + 16, y = 88): seven of the
  // sixteen ring pixels lie on the cell.
  const int centres[] = {190, 120, 50};  // weakest first
  // Waiting on the weakest cross first makes sure the new rendering has arrived before the loop
  // reads all three.
  QTRY_COMPARE(view->Picture().pixelColor(centres[0] + 16, 88).red(), 255);  // cut at 255
  int previous = 0;
  for (int cx : centres) {
    const QColor c = view->Picture().pixelColor(cx + 16, 88);
    QCOMPARE(c.red(), 255);
    // Green may not fall from one cross to the next stronger one, and the strongest ends at 255.
    QVERIFY2(c.green() >= previous, qPrintable(QString("edge at %1: %2 after %3").arg(cx).arg(c.green()).arg(previous)));
    previous = c.green();
  }
  QCOMPARE(previous, 255);
  s.ResultSaved = true;
  QDir(dir).removeRecursively();
}

void MainFormTest::pointsArePlacedEditedAndListed() {
  const QString dir = QDir::tempPath() + "/lv_gui_points_" + QString::number(QCoreApplication::applicationPid());
  QDir().mkpath(dir);
  const QString file = CrossFrame(dir, 0);
  TMainForm form;
  form.resize(1200, 800);
  form.show();
  QSignalSpy finished(&form, &TMainForm::StageFinished);
  form.OpenFiles({file}, 0);
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 5000);  // a single still: Open, and its Stack
  // A single still opens on the Wavelet page. Tab_pagesChange brings back the Align page so points
  // can be placed on the preview.
  form.Tab_pagesChange(kTabAlign);  // back from the Wavelet page a still opens on
  Session& s = form.session();
  s.Controls.SetChecked("ShowAPwindow", true, Origin::User);
  form.findChild<QPushButton*>("NewestimateAlignpoints")->click();
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 3, 5000);
  auto* grid = form.findChild<QTableWidget*>("Alignmentpoints_Sgrid");
  // The estimate places 3 points on this frame, and the grid lists one row for each.
  QCOMPARE(s.AlignPoints.PlacedCount, 3);
  QCOMPARE(grid->rowCount(), 3);
  // Grid rows count from 0 and points from 1, so row 1 lists point 2. Its X is shown rounded.
  QCOMPARE(grid->item(1, 0)->text(), QString::number(std::lround(s.AlignPoints[2].X)));

  // A left click adds a point where it lands; a right click within 20 pixels deletes it.
  auto* view = form.findChild<PreviewView*>("Loaded_Image");
  const QPoint at = view->ToWidget(QPointF(100, 40)).toPoint();
  // A left click at image (100, 40) adds point 4 within one pixel of there. It also adds a grid
  // row and raises NoAlignpoints to 4.
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at);
  QCOMPARE(s.AlignPoints.PlacedCount, 4);
  QVERIFY(std::abs(s.AlignPoints[4].X - 100) <= 1 && std::abs(s.AlignPoints[4].Y - 40) <= 1);
  QCOMPARE(grid->rowCount(), 4);
  QCOMPARE(s.Controls.Int("NoAlignpoints"), 4);
  // (104, 44) is about 5.7 pixels from (100, 40), within the 20-pixel reach, so the point just
  // added is deleted.
  QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, view->ToWidget(QPointF(104, 44)).toPoint());
  QCOMPARE(s.AlignPoints.PlacedCount, 3);
  // Delete on the list removes the selected row; Ctrl+X removes every point.
  grid->setCurrentCell(0, 0);
  // Delete removes the current row, row 0, and its point.
  QTest::keyClick(grid, Qt::Key_Delete);
  QCOMPARE(s.AlignPoints.PlacedCount, 2);
  QCOMPARE(grid->rowCount(), 2);
  // The window is activated and waited on before Ctrl+X is sent to the grid.
  form.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  QTest::keyClick(grid, Qt::Key_X, Qt::ControlModifier);
  QCOMPARE(s.AlignPoints.PlacedCount, 0);
  // With no points left, SavePoints is disabled.
  QVERIFY(!form.findChild<QWidget*>("SavePoints")->isEnabled());

  // A pre-filter switch re-renders the preview at once.
  const int before = view->Picture().pixelColor(0, 0).red();
  s.Controls.SetChecked("negative", true, Origin::User);
  QTRY_COMPARE(view->Picture().pixelColor(0, 0).red(), 255 - before);
  QCOMPARE(s.Controls.Info("Show_Prefilter").Caption, std::string("Prefilter Active"));
  s.Controls.SetChecked("negative", false, Origin::User);
  s.ResultSaved = true;
  QDir(dir).removeRecursively();
}

void MainFormTest::dockPanelsComeBackWhereTheyWere() {
  {
    // The first window lives in its own block, so it is closed and destroyed before the second
    // window reads the settings.
    TMainForm form;
    form.show();
    form.session().StageReached = StagesOpen::All;
    form.stageTabs().setCurrentIndex(kTabWavelet);
    auto* dock = form.findChild<QDockWidget*>("WaveletSection_panel");
    QVERIFY(!dock->isHidden());
    // addDockWidget moves the already docked panel to the left area, as a user's drag would.
    form.addDockWidget(Qt::LeftDockWidgetArea, dock);  // the user moves it
    form.session().Controls.SetInt("Cores", 3);
    form.session().ResultSaved = true;  // no closing question
    form.close();
  }
  // Closing writes the layout file and the settings file into XDG_CONFIG_HOME's lumivane folder.
  QVERIFY(QFile::exists(home_.path() + "/config/lumivane/Lumivane_Layout6.ini"));
  QVERIFY(QFile::exists(home_.path() + "/config/lumivane/lumivane6.ini"));
  QVERIFY(!QFile::exists(home_.path() + "/lumivane6.ini"));  // not the current folder
  TMainForm again;
  again.show();
  // The second window restores both the dock's area and Cores from those files.
  QCOMPARE(again.dockWidgetArea(again.findChild<QDockWidget*>("WaveletSection_panel")), Qt::LeftDockWidgetArea);
  QCOMPARE(again.session().Controls.Int("Cores"), 3);
  // A named layout brings a panel back to its place.
  QVERIFY(again.SaveLayoutAs("Planets"));
  again.addDockWidget(Qt::RightDockWidgetArea, again.findChild<QDockWidget*>("WaveletSection_panel"));
  QVERIFY(again.LayoutNames().contains("Planets"));
  again.tLayoutsClick("Planets");
  QCOMPARE(again.dockWidgetArea(again.findChild<QDockWidget*>("WaveletSection_panel")), Qt::LeftDockWidgetArea);
}

namespace {

// A w x h colour stack whose channel c (0 red) at (x, y) is value(c, x, y), as stacking would
// leave it, shown on the Wavelet page; by default one with a cast and detail.
void ShowColourStack(TMainForm& form, int w = 160, int h = 120, const std::function<float(int, int, int)>& value = {}) {
  Session& s = form.session();
  // By default green is 60 + 40 sin(0.2x) cos(0.15y) + x/2, red is 0.8 of it and blue 0.6. At (0,
  // 0) that gives red 48, green 60, blue 36. A value passed by the caller replaces this.
  test::SetStackPlanes(s, w, h, true, value ? value : [](int c, int x, int y) {
    return static_cast<float>((60 + 40 * std::sin(x * 0.2) * std::cos(y * 0.15) + x / 2.0) * (c == 1 ? 1.0 : c == 0 ? 0.8 : 0.6));
  });
  // Colour processing is ticked, so the three planes are handled as a colour picture.
  s.Controls.SetChecked("Colourprocess2", true);
  s.Wavelet.AreaSize = 256;  // one area over the whole picture (up to 256 x 256)
  // The layer set is sized for the same 256 as the area.
  s.Wavelet.LayerSet.Allocate(256);
  // The area covers the whole w x h picture, starting at (0, 0).
  s.Wavelet.Area = {0, 0, w, h};
  s.StageReached = StagesOpen::All;
  // LayersDirty asks for the layers to be built anew on the next processing.
  s.Wavelet.LayersDirty = true;
  emit form.StageFinished("Stack", true);  // the picture is processed and shown
  // The Wavelet page is then shown directly, without going through the tab gate's stages.
  form.Tab_pagesChange(kTabWavelet);
}

}  // namespace

void MainFormTest::geometryToolsTurnCropAndResize() {
  TMainForm form;
  form.resize(1400, 900);
  form.show();
  ShowColourStack(form);
  Session& s = form.session();
  auto* view = form.findChild<ImageView*>("Process_Image");
  // The stack size is read back from the session: 160x120 with ShowColourStack's defaults.
  const int w = s.Data.StackSizeW, h = s.Data.StackSizeH;
  // The rotation panel: its marker sits in the middle and is dragged to another point, which
  // a turn then brings into the middle.
  form.findChild<QToolButton*>("FlipandRotateButton")->click();
  QTRY_VERIFY(!form.findChild<QDockWidget*>("FlipandRotate")->isHidden());
  // The scale is fixed at 1 before dragging, so image and widget distances agree.
  view->SetScale(1.0);
  // The marker starts at the picture's middle, (79.5, 59.5) for 160x120, and is dragged 10 left
  // and 6 down. The stored centre X is round(69.5) = 70.
  Drag(view, {(w - 1) / 2.0, (h - 1) / 2.0}, {(w - 1) / 2.0 - 10, (h - 1) / 2.0 + 6});
  QCOMPARE(s.Finishing.RotationCentreX, std::round((w - 1) / 2.0 - 10));
  const QImage straight = view->Image().copy();
  // A 90-degree turn changes the image shown, which is polled for.
  form.findChild<QDoubleSpinBox*>("RxSpinEdit4")->setValue(90);
  QTRY_VERIFY(view->Image() != straight);
  // Four quarter turns by the list bring the picture back.
  form.findChild<QComboBox*>("ComboBox2")->setCurrentIndex(24);  // 360
  // The list's choice writes 360 into the spin control. The spin is then set to 0 so later steps
  // see an unturned picture.
  QTRY_COMPARE(s.Controls.Double("RxSpinEdit4"), 360.0);
  form.findChild<QDoubleSpinBox*>("RxSpinEdit4")->setValue(0);
  // The crop rectangle moved by a drag inside it.
  s.Finishing.CropRect = {40, 30, 120, 90};
  form.findChild<QCheckBox*>("ShowCropArea")->setChecked(true);
  const CropRect before = s.Finishing.CropRect;
  // A drag inside from (60, 50) to (65, 47) moves the rectangle by (+5, -3) and keeps its width.
  Drag(view, {before.Left + 20.0, before.Top + 20.0}, {before.Left + 25.0, before.Top + 17.0});
  QCOMPARE(s.Finishing.CropRect.Left, before.Left + 5);
  QCOMPARE(s.Finishing.CropRect.Top, before.Top - 3);
  QCOMPARE(s.Finishing.CropRect.Right - s.Finishing.CropRect.Left, before.Right - before.Left);
  // The resize window: half the size by the ratio, shown and saved.
  form.findChild<QToolButton*>("Resizebutton")->click();
  QTRY_VERIFY(!form.findChild<QDockWidget*>("ResizeImage_Panel")->isHidden());
  // Ratio 50 and the apply button make ResizeImage (w + 1) / 2 wide, 80 for 160. The size label
  // shows both sides.
  form.findChild<QSpinBox*>("ResizeRatio")->setValue(50);
  form.findChild<QPushButton*>("SpTBXButton3")->click();
  QCOMPARE(s.Finishing.ResizeImage.Width(), (w + 1) / 2);
  QCOMPARE(form.findChild<QLabel*>("Imagesize")->text(), QString("Imagesize: %1x%2").arg(s.Finishing.ResizeImage.Width()).arg(s.Finishing.ResizeImage.Height()));
  QTemporaryDir dir;
  // Type 3 with a ".png" name writes exactly that file.
  QVERIFY(form.findChild<GeometryTools*>()->SaveResized(dir.path() + "/half.png", 3));
  QVERIFY(QFileInfo::exists(dir.path() + "/half.png"));
  if (!qgetenv("LUMIVANE_SCREENSHOT_GEOMETRY").isEmpty()) {
    form.findChild<QToolButton*>("FlipandRotateButton")->click();
    form.findChild<QToolButton*>("FlipandRotateButton")->click();
  }
  Screenshot(form, "LUMIVANE_SCREENSHOT_GEOMETRY");
}

// The RGB alignment's area dragged into place and sized on the picture; "Estimate" then
// runs as a stage that finds the planet's dispersion (red 1.7 to the right, blue 1.2 to the
// left, red brighter and blue softer than green), and one cancelled while paused changes nothing.
void MainFormTest::theRgbEstimateRunsAsAStageOverTheAreaTheUserMoves() {
  TMainForm form;
  form.resize(1400, 900);
  form.show();
  Session& s = form.session();
  const test::ColourPlanet planet;
  // planet.Render gives an OpenCV BGR float image. Channel c is read at index 2 - c, so c = 0
  // takes red, and values are scaled by 255 for the stack planes.
  const cv::Mat bgr = planet.Render();
  QSignalSpy finished(&form, &TMainForm::StageFinished);
  ShowColourStack(form, planet.Width, planet.Height, [&](int c, int x, int y) { return 255 * bgr.at<cv::Vec3f>(y, x)[2 - c]; });
  auto* view = form.findChild<ImageView*>("Process_Image");
  QTRY_VERIFY(view->HasImage());
  view->SetScale(1.0);
  form.findChild<QToolButton*>("RGBAlignButton")->click();
  QTRY_VERIFY(!form.findChild<QDockWidget*>("RGBAlign_Panel")->isHidden());
  QCoreApplication::processEvents();  // the tool places its area around the points
  form.findChild<QCheckBox*>("SHOW_RGBALIGN_AREA")->setChecked(true);
  QCoreApplication::processEvents();
  // Moved by a drag inside it, then its right side dragged in.
  RgbAlignArea& area = s.Finishing.RgbAlignment.RGBAlignRect;
  // The area is set directly to (60, 40)-(120, 100). A drag by (40, 40) from inside it moves it to
  // (100, 80)-(160, 140).
  area = {60, 40, 120, 100};
  Drag(view, {80.0, 60.0}, {120.0, 100.0});
  QCOMPARE(area.Left, 100);
  QCOMPARE(area.Top, 80);
  QCOMPARE(area.Right, 160);
  QCOMPARE(area.Bottom, 140);
  // A drag starting on the right side at x = 160 moves only Right, to 140.
  Drag(view, {160.0, 110.0}, {140.0, 110.0});
  QCOMPARE(area.Right, 140);
  QCOMPARE(area.Left, 100);

  // The count is taken before starting, so both waits below are measured from here.
  const int before = int(finished.count());
  form.findChild<QPushButton*>("RGBshifter")->click();
  QTRY_COMPARE_WITH_TIMEOUT(int(finished.count()), before + 1, 10000);
  QCOMPARE(finished.last().at(0).toString(), QString("RGB Align"));
  // The spin boxes show the opposite sign of the stored shift: RDXSpin -2 for RedShift.dx 2, and
  // BDXspin 1 for BlueShift.dx -1.
  QTRY_COMPARE(form.findChild<QSpinBox*>("RDXSpin")->value(), -2);
  QCOMPARE(form.findChild<QSpinBox*>("RdySpin")->value(), 0);
  QCOMPARE(form.findChild<QSpinBox*>("BDXspin")->value(), 1);
  QCOMPARE(form.findChild<QSpinBox*>("BDYSpin")->value(), 0);
  QCOMPARE(s.Finishing.RgbAlignment.RedShift.dx, 2);
  QCOMPARE(s.Finishing.RgbAlignment.BlueShift.dx, -1);

  // Paused before its first report, then cancelled: the shifts stay as they were.
  form.findChild<QPushButton*>("SpTBXItem17")->click();  // Reset
  QTRY_COMPARE(form.findChild<QSpinBox*>("RDXSpin")->value(), 0);
  form.host().SetResponder([](const Message& m) {
    return MessageAnswer{m.Title == "Cancelling ..." ? kResultYes : kResultOK, false};
  });
  // Paused before it starts, the stage cannot report, so the Cancel finds it still running. It is
  // unpaused only after the cancelled stage has finished.
  s.Progress.SetPaused(true);
  form.findChild<QPushButton*>("RGBshifter")->click();
  QVERIFY(form.StageRunning());
  form.findChild<QPushButton*>("CancelButton")->click();
  QTRY_COMPARE_WITH_TIMEOUT(int(finished.count()), before + 2, 10000);
  s.Progress.SetPaused(false);
  // Nothing from the cancelled run reaches the stored shift or the spin box.
  QCOMPARE(s.Finishing.RgbAlignment.RedShift.dx, 0);
  QCOMPARE(form.findChild<QSpinBox*>("RDXSpin")->value(), 0);
  QTRY_COMPARE(form.findChild<QLabel*>("StatusBartext2")->text(), QString("RGB alignment cancelled"));
}

void MainFormTest::maskWindowBuildsAndShowsTheMask() {
  TMainForm form;
  form.resize(1400, 900);
  form.show();
  ShowColourStack(form);
  Session& s = form.session();
  auto* view = form.findChild<ImageView*>("Process_Image");
  // The copy shows later that the mask overlay is drawn in the view only, not into the display
  // bitmap.
  const Bitmap24 shownBefore = s.Finishing.ProcessedImage.DisplayBitmap;
  // Opening: the histogram of the green plane, a mask of ones shown in red over the picture.
  form.findChild<QToolButton*>("CreateMask")->click();
  QTRY_VERIFY(!form.findChild<QDockWidget*>("Create_Mask_Panel")->isHidden());
  int counted = 0;
  // The histogram bins add up to 160 x 120 = 19200, one count per pixel.
  for (int n : s.Finishing.MaskHistogram) counted += n;
  QCOMPARE(counted, 160 * 120);
  QVERIFY(s.Finishing.MaskSourceMax > 0);
  // The mask starts as all ones, and its red overlay makes (30, 40) fully red.
  QTRY_COMPARE(qRed(view->Image().pixel(30, 40)), 255);
  QVERIFY(s.Finishing.ProcessedImage.DisplayBitmap == shownBefore);  // the overlay is the view's only
  // A low clip in the middle: the darker parts leave the mask.
  form.findChild<QSpinBox*>("LoClip")->setValue(140);
  float lowest = 1;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) lowest = std::min(lowest, s.Data.AuxPlane(x, y));
  QCOMPARE(lowest, 0.0f);
  QTRY_VERIFY(qRed(view->Image().pixel(30, 40)) != 255 || qRed(view->Image().pixel(100, 100)) != 255);
  // The high marker dragged on the chart writes the high clip.
  auto* chart = form.findChild<MaskChart*>("Chart3");
  // The press 7 pixels in from the chart's right edge grabs the high marker. Releasing at the
  // chart's middle writes HiClip as 128 within 2.
  QTest::mousePress(chart, Qt::LeftButton, {}, QPoint(chart->width() - 7, chart->height() / 2));
  QTest::mouseMove(chart, QPoint(chart->width() / 2, chart->height() / 2));
  QTest::mouseRelease(chart, Qt::LeftButton, {}, QPoint(chart->width() / 2, chart->height() / 2));
  QVERIFY(std::abs(s.Controls.Int("HiClip") - 128) <= 2);
  // "Wavelets": the picture itself; the list item tells whether the mask is used.
  form.findChild<QPushButton*>("SpTBXButton22")->click();
  QCOMPARE(s.Controls.Index("MaskMethod"), 1);
  form.findChild<QPushButton*>("MaskUsed")->click();
  QCOMPARE(QString::fromStdString(s.Controls.Items("MaskMethod")[1]), QString("Wavelets (Mask ON)"));
  QTRY_COMPARE(form.findChild<QComboBox*>("MaskMethod")->itemText(1), QString("Wavelets (Mask ON)"));
  QVERIFY(!form.findChild<QCheckBox*>("UseLoadedMask")->isEnabled());  // nothing loaded yet
  form.findChild<QPushButton*>("SpTBXButton22")->click();
  Screenshot(form, "LUMIVANE_SCREENSHOT_MASK");
  // Closed: the picture without the overlay.
  form.findChild<QToolButton*>("CreateMask")->click();
  QTRY_VERIFY(form.findChild<QDockWidget*>("Create_Mask_Panel")->isHidden());
  // With the panel closed, the view's red at (30, 40) equals byte 2 of the display bitmap's pixel.
  // That byte is not 255, so the overlay is gone.
  QTRY_COMPARE(qRed(view->Image().pixel(30, 40)), int(s.Finishing.ProcessedImage.DisplayBitmap.Pixel(30, 40)[2]));
  QVERIFY(s.Finishing.ProcessedImage.DisplayBitmap.Pixel(30, 40)[2] != 255);
}

void MainFormTest::inspectionViewsReadWithoutChangingThePicture() {
  TMainForm form;
  form.resize(1400, 900);
  form.show();
  ShowColourStack(form);
  Session& s = form.session();
  auto* view = form.findChild<ImageView*>("Process_Image");
  // shown and deep are copies taken before any tool opens. The last two checks compare against
  // them to show nothing was changed.
  const Bitmap24 shown = s.Finishing.ProcessedImage.DisplayBitmap;
  const Image16 deep = s.Data.Processed16;
  // The line graph: two ends 30 pixels apart, the stack's values along them.
  form.findChild<QToolButton*>("LineGraphButton")->click();
  QTRY_VERIFY(!form.findChild<QDockWidget*>("Linegraphpanel")->isHidden());
  auto* inspection = form.findChild<InspectionWindows*>();
  // The line starts 30 pixels long, so its profile holds 31 samples, both ends included.
  QTRY_COMPARE(inspection->Line().X2 - inspection->Line().X1, 30);
  QVERIFY(!form.findChild<QCheckBox*>("ProcessViewfull")->isEnabled());
  auto* chart = form.findChild<ProfileChart*>("Chartpixelprofile");
  QCOMPARE(chart->Series(0).size(), size_t(31));
  // The red end dragged elsewhere: one profile of the new line.
  const finish::LineEnds line = inspection->Line();
  // The press lands half a pixel inside the red end, and the release lands on the other end plus
  // 20 down, so the red end moves there. The profile is then computed for the new line.
  Drag(view, QPointF(line.X2 + 0.5, line.Y2 + 0.5), QPointF(line.X1 + 0.5, line.Y1 + 20.5));
  QCOMPARE(inspection->Line().X2, line.X1);
  QCOMPARE(inspection->Line().Y2, line.Y1 + 20);
  QCOMPARE(chart->Series(0), finish::LineProfile(s, inspection->Line(), finish::ProfileOrigin::Stack));
  // There is one series until Update is pressed.
  QVERIFY(chart->Series(1).empty());
  // Origin index 2 followed by Update fills the second series with the screen's values.
  form.findChild<QComboBox*>("Linegraphorigin")->setCurrentIndex(2);
  form.findChild<QPushButton*>("SpTBXItem13")->click();  // Update: the screen's values beside
  QCOMPARE(chart->Series(1), finish::LineProfile(s, inspection->Line(), finish::ProfileOrigin::Screen));
  // The zoom follows Ctrl with the mouse; the comparison strip shows the same place.
  form.findChild<QToolButton*>("ZoomWaveletbutton")->click();
  form.findChild<QToolButton*>("Showcomparingpanel")->click();
  QTRY_VERIFY(!form.findChild<QLabel*>("Zoomimage2")->pixmap().isNull());
  // A plain move with Ctrl and no button sets the zoom centre. 50.5 and 60.5 give the centre (50,
  // 60).
  const QPointF at = view->ToWidget(QPointF(50.5, 60.5));
  QMouseEvent hover(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::ControlModifier);
  QApplication::sendEvent(view, &hover);
  QCOMPARE(s.Finishing.ZoomCentreX, 50);
  QCOMPARE(s.Finishing.ZoomCentreY, 60);
  QCOMPARE(form.findChild<QLabel*>("Zoomimage2")->pixmap().size(), QSize(250, 250));
  // The comparison strip is 250 wide and 375 tall, three bands of 125 rows.
  QTRY_COMPARE(form.findChild<QLabel*>("Compare_top")->pixmap().size(), QSize(250, 375));
  // Identical slots: a black difference.
  form.findChild<QComboBox*>("CompareSelector")->setCurrentIndex(1);
  // Rows 15, 140 and 265 lie in the first, second and third bands. With identical slots the first
  // two agree, and the third, their difference, is 0.
  QTRY_VERIFY(s.Finishing.CompareStrip.Pixel(100, 140)[1] == s.Finishing.CompareStrip.Pixel(100, 15)[1]);
  QCOMPARE(s.Finishing.CompareStrip.Pixel(100, 265)[1], 0);
  Screenshot(form, "LUMIVANE_SCREENSHOT_INSPECTION");
  // Each dock is raised and grabbed only when its own variable is set.
  for (auto [dock, variable] : {std::pair{"Linegraphpanel", "LUMIVANE_SCREENSHOT_LINEGRAPH"}, std::pair{"Zoom_Panel", "LUMIVANE_SCREENSHOT_ZOOM"}})
    if (!qgetenv(variable).isEmpty()) {
      form.findChild<QDockWidget*>(dock)->raise();
      Screenshot(form, variable);
    }
  QVERIFY(s.Finishing.ProcessedImage.DisplayBitmap == shown);
  QVERIFY(s.Data.Processed16 == deep);
}

void MainFormTest::schemesPresetsAndTheSummaryName() {
  QTemporaryDir dir;
  // The second argument makes dir the window's working folder, where schemes and presets are
  // listed and written.
  TMainForm form(nullptr, dir.path());
  form.show();
  Session& s = form.session();
  auto* files = form.findChild<SettingsFiles*>();
  // A scheme saved into the working folder is listed; choosing it applies it.
  s.Controls.SetSliderPosition("Layer2slider", 33, Origin::User);
  wavelet::SaveWaveletScheme(s, (dir.path() + "/Jupiter.lwv").toStdString());
  files->FillSchemeList();
  auto* choice = form.findChild<QComboBox*>("WaveletChoice");
  QCOMPARE(choice->count(), 1);
  QCOMPARE(choice->itemText(0), QString("Jupiter.lwv"));
  s.Controls.SetSliderPosition("Layer2slider", 10, Origin::User);
  // activated is emitted directly, the signal a user's choice sends; setCurrentIndex would not
  // send it.
  emit choice->activated(0);
  QCOMPARE(s.Controls.Slider("Layer2slider").Position, 33);
  // A preset saved by name appears in its list, chosen.
  QVERIFY(files->SavePresetNamed("WAVELETSTORAGE", "Jupiter sharp"));
  // Saving selects the new name in WAVELETNAME. The file is named "wavelet-" plus the name plus
  // ".ini".
  QTRY_COMPARE(form.findChild<QComboBox*>("WAVELETNAME")->currentText(), QString("Jupiter sharp"));
  QVERIFY(QFileInfo::exists(dir.path() + "/wavelet-Jupiter sharp.ini"));
  QString said;
  // A zero-delay timer fires inside the modal box's event loop, so the refusal's text is read and
  // the box accepted.
  QTimer::singleShot(0, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      said = box->text();
      box->accept();
    }
  });
  // A name with a path part is refused, and the box says it cannot be a preset name.
  QVERIFY(!files->SavePresetNamed("WAVELETSTORAGE", "../elsewhere"));
  QVERIFY(said.contains("cannot be a preset name"));
  // The summary follows the options.
  s.Controls.SetText("Objectnameedit", "Jupiter");
  // The object name and Showgamma shape the summary in Memo3: it begins with the object name and
  // ends with "_GA100".
  s.Controls.SetChecked("Showgamma", true, Origin::User);
  QTRY_VERIFY(form.findChild<QLabel*>("Memo3")->text().startsWith("Jupiter_"));
  QVERIFY(form.findChild<QLabel*>("Memo3")->text().endsWith("_GA100"));
}

void MainFormTest::aProjectKeepsTheAlignmentForTheNextWindow() {
  const QStringList files = CrossFrames("project");
  const QString project = QFileInfo(files.front()).absolutePath() + "/kept";
  // kept outlives the first window, so the reloaded results can be compared with it.
  FramePointResults kept;
  {
    TMainForm form;
    form.show();
    QSignalSpy finished(&form, &TMainForm::StageFinished);
    form.OpenFiles(files, 0);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
    auto* save = form.findChild<QAction*>("ProjectSave");
    // The menu's aboutToShow refreshes the action's enabled state, so it is emitted before each
    // check of ProjectSave.
    emit form.findChild<QMenu*>("ProjectMenu")->aboutToShow();
    QVERIFY(!save->isEnabled());  // nothing aligned yet
    form.findChild<QPushButton*>("NewestimateAlignpoints")->click();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 5000);
    form.session().Controls.SetInt("NoAlignpoints", form.session().AlignPoints.PlacedCount, Origin::User);
    form.findChild<QPushButton*>("AlignButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 3, 10000);
    emit form.findChild<QMenu*>("ProjectMenu")->aboutToShow();
    QVERIFY(save->isEnabled());
    // SaveProjectAs writes the project under the given name. It is reopened below as project +
    // ".L5P".
    QVERIFY(form.findChild<SettingsFiles*>()->SaveProjectAs(project));
    kept = form.session().Alignment.FramePointResults;
  }
  TMainForm form;
  form.show();
  QSignalSpy finished(&form, &TMainForm::StageFinished);
  form.OpenFiles(files, 0);
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
  // Loading runs as the second stage after the open and leaves the frames aligned with the saved
  // shifts and qualities.
  form.findChild<SettingsFiles*>()->LoadProjectAs(project + ".L5P");
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 5000);
  Session& s = form.session();
  QCOMPARE(s.AlignState, AlignStage::Aligned);
  QCOMPARE(s.Alignment.FramePointResults(3, 1).ShiftX, kept(3, 1).ShiftX);
  QCOMPARE(s.Alignment.FramePointResults(2, 1).Quality, kept(2, 1).Quality);
  QTRY_VERIFY(form.findChild<QPushButton*>("SetLimitButton")->isEnabled());
}

void MainFormTest::theRegisteredAndIntegratedSequencesAreWrittenAsStages() {
  const QStringList files = CrossFrames("export");
  const QString folder = QFileInfo(files.front()).absolutePath();
  TMainForm form;
  form.show();
  QSignalSpy finished(&form, &TMainForm::StageFinished);
  form.OpenFiles(files, 0);
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
  auto* exporter = form.findChild<ExportController*>();
  QVERIFY(exporter);
  // Messages (nothing aligned yet; not every frame in the limit's share) are answered.
  MessageAnswerer answerer;
  const QStringList& said = answerer.Said;
  // Exporting before alignment is refused, with exactly one message.
  QVERIFY(!exporter->RegisterAVIAs(folder + "/early.avi"));
  QCOMPARE(said.size(), 1);
  form.findChild<QPushButton*>("NewestimateAlignpoints")->click();
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 5000);
  form.findChild<QPushButton*>("AlignButton")->click();
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 3, 10000);
  // After alignment the codec choice lists four entries.
  QCOMPARE(form.findChild<QComboBox*>("FourCCCombo")->count(), 4);
  // Exporting the registered frames runs as a stage named "Export" and writes the .ser file.
  QVERIFY(exporter->RegisterAVIAs(folder + "/registered.ser"));
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 4, 10000);
  QCOMPARE(finished.last().at(0).toString(), QString("Export"));
  QVERIFY(QFileInfo::exists(folder + "/registered.ser"));
  form.findChild<QPushButton*>("SetLimitButton")->click();
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 5, 10000);
  // Integratestep 3 is set before the integrated video is written. That write is the sixth stage,
  // given up to 20 s, and the last message warns that not all frames are available.
  form.session().Controls.SetInt("Integratestep", 3, Origin::User);
  QVERIFY(exporter->IntegratedAs(folder + "/integrated.avi"));
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 6, 20000);
  QVERIFY(QFileInfo(folder + "/integrated.avi").size() > 0);
  QVERIFY(said.last().startsWith("Not all frames are available"));
}

void MainFormTest::anOlderProjectOnTheCommandLineOpensItsRecordingAligned() {
  const QStringList files = CrossFrames("lsp");
  const QString project = QFileInfo(files.front()).absolutePath() + "/old.lsp";
  {
    QFile f(project);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QTextStream out(&f);
    // The project lists the four frames by file name under [Input]. [Shifts] gives frame i the
    // shift X = i, Y = 0, and [Info] gives it quality 10 - i.
    out << "[Input]\nfiletype=PNG\nprogstatus=2\nsequencelength=" << files.size() << "\nhotx=60\nhoty=60\n";
    for (int i = 0; i < files.size(); ++i) out << "im" << i << "=" << QFileInfo(files[i]).fileName() << "\n";
    out << "[Shifts]\n";
    for (int i = 0; i < files.size(); ++i) out << "X" << i << "=" << i << "\nY" << i << "=0\n";
    out << "[Info]\n";
    for (int i = 0; i < files.size(); ++i) out << "Q" << i << "=" << 10 - i << "\nD" << i << "=1\n";
  }
  TMainForm form;
  form.show();
  QSignalSpy finished(&form, &TMainForm::StageFinished);
  // OpenCommandLineFiles opens the recording the project names, already aligned, in one stage.
  // Frame 2's shift reads back as the 2 written above.
  form.OpenCommandLineFiles({project});
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
  QCOMPARE(form.session().Frames.FrameCount, int(files.size()));
  QCOMPARE(form.session().AlignState, AlignStage::Aligned);
  QCOMPARE(form.session().Alignment.FramePointResults(2, 1).ShiftX, 2);
  QTRY_VERIFY(form.findChild<QPushButton*>("SetLimitButton")->isEnabled());
}

void MainFormTest::theBatchWindowRunsAMacroOverRecordings() {
  // Two SER recordings of the cross frames, and one that is not a recording.
  const QString dir = QFileInfo(CrossFrames("batch").front()).absolutePath();
  QStringList recordings;
  for (int r = 0; r < 2; ++r) {
    recordings << dir + QString("/night%1.ser").arg(r);
    // Each SER is 240x160 with 8 bits per sample.
    codecs::SerWriter ser(recordings.back().toStdString(), {240, 160, false, 8, "", "", ""});
    for (int shift = 0; shift < 4; ++shift) {
      const std::string bytes = [&] {
        std::string grey;
        // Recording r starts at frame r: night0 holds shifts 0, 1, 2, 3 and night1 holds 1, 2, 3,
        // 0.
        QImage frame(dir + QString("/cross%1.bmp").arg((shift + r) % 4));
        for (int y = 0; y < 160; ++y)
          for (int x = 0; x < 240; ++x) grey.push_back(char(qGray(frame.pixel(x, y))));
        return grey;
      }();
      ser.Add(bytes.data());
    }
    ser.Finish();
  }
  // The six-byte file goes between the two recordings, so the batch meets a failure in the middle
  // and still processes the third file.
  recordings.insert(1, dir + "/broken.ser");
  QFile broken(recordings[1]);
  QVERIFY(broken.open(QIODevice::WriteOnly));
  broken.write("broken");
  broken.close();

  TMainForm form;
  form.show();
  form.findChild<QToolButton*>("BatchButton")->click();
  QVERIFY(form.findChild<QDockWidget*>("ProgramSettings")->isVisible());
  auto* batch = form.findChild<BatchController*>();
  QVERIFY(batch);
  // The macro from the ">>" items and by hand.
  form.session().Controls.SetText("STACKSAVENAME", "S_", Origin::User);
  // Each button adds a macro line in turn. The check covers the first line, a Stack0 line, and the
  // SaveStack line that carries the STACKSAVENAME prefix.
  form.findChild<QPushButton*>("SpTBXItem24")->click();
  form.findChild<QPushButton*>("SpTBXItem26")->click();
  form.findChild<QPushButton*>("SpTBXItem25")->click();
  form.findChild<QPushButton*>("SpTBXItem28")->click();
  form.findChild<QPushButton*>("SpTBXItem30")->click();
  const QString macro = form.findChild<QPlainTextEdit*>("MacroListBox")->toPlainText();
  QVERIFY2(macro.startsWith("Estimate-") && macro.contains("\nStack0-") && macro.endsWith("SaveStack-S_"), qPrintable(macro));
  batch->SetFiles(recordings);
  MessageAnswerer answerer;
  const QStringList& said = answerer.Said;
  QSignalSpy finished(&form, &TMainForm::StageFinished);
  // Run starts the batch. The window sends StageFinished "Batch" when it ends, waited for up to 30
  // s.
  QVERIFY(batch->Run());
  QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty() && finished.last().at(0).toString() == "Batch", 30000);
  auto* progress = form.findChild<QProgressBar*>("MacroProgress");
  QTRY_COMPARE(progress->value(), 3);
  QCOMPARE(progress->text(), QString("Processed 3/3 files"));
  // Each output is named with the prefix plus the recording's base name, as a .png.
  QVERIFY(QFileInfo::exists(dir + "/S_night0.png"));
  QVERIFY(QFileInfo::exists(dir + "/S_night1.png"));
  // The broken file is the only failure, and the closing message reports 1 of 3.
  QCOMPARE(batch->Failures().size(), 1);
  QVERIFY(batch->Failures().front().contains("broken.ser"));
  QTRY_VERIFY(!said.isEmpty() && said.last().contains("1 of 3 recordings failed"));
}

void MainFormTest::finishingPanelsChangeThePictureAtOnce() {
  TMainForm form;
  form.resize(1400, 900);
  form.show();
  ShowColourStack(form);
  Session& s = form.session();
  auto* view = form.findChild<ImageView*>("Process_Image");
  QVERIFY(view->HasImage());
  // last is a copy, so a later change made in place to the view's image still shows as different.
  QImage last = view->Image().copy();
  // The picture shown differs from the one before (in the event loop's time).
#define EXPECT_REPAINT()                   \
  do {                                     \
    QTRY_VERIFY(view->Image() != last);    \
    last = view->Image().copy();           \
  } while (false)
  // Each tool button opens its panel; a control in it changes the picture.
  struct Tool {
    const char* button;
    const char* panel;
  };
  // Five tools, each with a button that opens its own dock.
  for (const Tool& t : {Tool{"Gammaspeedbutton1", "Gamma_Panel"}, Tool{"Histogramspeedbutton1", "Histogram_Panel"},
                        Tool{"RGBbalancespeedbutton", "HistoRGB_Panel"}, Tool{"RGBAlignButton", "RGBAlign_Panel"},
                        Tool{"LRGBMixing", "LRGBMix_panel1"}}) {
    form.findChild<QToolButton*>(t.button)->click();
    QTRY_VERIFY2(!form.findChild<QDockWidget*>(t.panel)->isHidden(), t.panel);
  }
  // Gamma 2.0 repaints the picture and sets entry 16250 of table 1 to 0.5 within 1e-3.
  form.findChild<QDoubleSpinBox*>("Gamma1spin")->setValue(2.0);
  EXPECT_REPAINT();
  QVERIFY(std::fabs(s.Finishing.GammaLUT[1][16250] - 0.5) < 1e-3);
  // A knot dragged in the graph: the tables follow when it is let go.
  auto* graph = form.findChild<QWidget*>("GammaSplineGraph");
  // The press at (132, 132) picks knot 2, and the release 52 pixels higher sets its Y to 76. The
  // tables follow on release.
  QTest::mousePress(graph, Qt::LeftButton, {}, QPoint(132, 132));
  QTest::mouseMove(graph, QPoint(132, 80));
  QTest::mouseRelease(graph, Qt::LeftButton, {}, QPoint(132, 80));
  QCOMPARE(s.Finishing.Curve.Point(2).Y, 76.0f);
  QVERIFY(s.Finishing.GammaLUT[1][32500] > 0.65);
  EXPECT_REPAINT();
  form.findChild<QPushButton*>("SpTBXItem18")->click();  // the gamma reset
  EXPECT_REPAINT();
  // The low 20 and high 200 apply when the stretch button is pressed, and StretchLow for channel 1
  // becomes 20.
  form.findChild<QSpinBox*>("LovalSpin")->setValue(20);
  form.findChild<QSpinBox*>("Hivalspin")->setValue(200);
  form.findChild<QPushButton*>("stretchbutton")->click();
  QCOMPARE(s.Finishing.StretchBounds.StretchLow[1], 20.0f);
  EXPECT_REPAINT();
  form.findChild<QPushButton*>("ResetHisto")->click();
  EXPECT_REPAINT();
  // The default stack's blue is 0.6 of green, so balancing lifts blue by about 1 / 0.6 ≈ 1.67,
  // above the 1.3 checked.
  form.findChild<QPushButton*>("Autobalancebutton")->click();
  QVERIFY(s.Controls.Double("Bbalance") > 1.3);  // blue was weak
  EXPECT_REPAINT();
  // RDXSpin -1 goes with RedShift.dx 1: the spin and the stored shift have opposite signs.
  form.findChild<QToolButton*>("ltl")->click();  // red one pixel to the left
  QCOMPARE(s.Controls.Int("RDXSpin"), -1);
  QCOMPARE(s.Finishing.RgbAlignment.RedShift.dx, 1);
  EXPECT_REPAINT();
  form.findChild<QSlider*>("RedLRGBSlider")->setValue(800);
  QTRY_VERIFY(form.findChild<QCheckBox*>("Showred")->text().startsWith("Red"));
  // The Finalize page shows the same picture with its own controls.
  form.findChild<QToolButton*>("FinalizeButton")->click();
  // Finalize shows the same image as Process_Image, which is compared after the contrast change.
  auto* finalView = form.findChild<ImageView*>("Final_Image");
  QVERIFY(finalView->HasImage());
  // Contrast slider 500 shows as 200 in its spin box.
  form.findChild<QSlider*>("ContrastSlider")->setValue(500);
  QTRY_COMPARE(form.findChild<QSpinBox*>("Contrastlevel")->value(), 200);
  EXPECT_REPAINT();
  QCOMPARE(finalView->Image(), view->Image());
  QVERIFY(!form.findChild<QCheckBox*>("Colourizing")->isEnabled());  // a colour picture
  form.findChild<QSlider*>("HueSlider")->setValue(30);
  QTRY_COMPARE(form.findChild<QLabel*>("Huelabel")->text(), QString("Hue :30"));
  EXPECT_REPAINT();
  // SpTBXButton2 puts the hue slider back to 0.
  form.findChild<QPushButton*>("SpTBXButton2")->click();
  QCOMPARE(s.Controls.Slider("HueSlider").Position, 0);
  // Clicking Colourprocess2 off makes the picture monochrome. Colourizing becomes enabled and
  // Colourstack unticks.
  form.findChild<QCheckBox*>("Colourprocess2")->click();  // monochrome: colourising possible
  QTRY_VERIFY(form.findChild<QCheckBox*>("Colourizing")->isEnabled());
  QVERIFY(!form.findChild<QCheckBox*>("Colourstack")->isChecked());
  const QString out = QString::fromLocal8Bit(qgetenv("LUMIVANE_SCREENSHOT_FINALIZE"));
  if (!out.isEmpty()) {
    // For the screenshots, colour processing is turned back on first.
    form.findChild<QCheckBox*>("Colourprocess2")->click();
    const QStringList size = QString::fromLocal8Bit(qgetenv("LUMIVANE_SCREENSHOT_SIZE")).split('x');
    if (size.size() == 2) form.resize(size[0].toInt(), size[1].toInt());
    form.Tab_pagesChange(kTabWavelet);
    QTest::qWait(200);
    QVERIFY(form.grab().save(out + "-wavelet.png"));
    for (const char* panel : {"Gamma_Panel", "Histogram_Panel", "HistoRGB_Panel", "RGBAlign_Panel"}) {
      form.findChild<QDockWidget*>(panel)->raise();
      QTest::qWait(100);
      QVERIFY(form.findChild<QDockWidget*>(panel)->grab().save(out + "-" + panel + ".png"));
    }
    form.findChild<QToolButton*>("FinalizeButton")->click();
    QTest::qWait(200);
    QVERIFY(form.grab().save(out + "-finalize.png"));
  }
}

#undef EXPECT_REPAINT

void MainFormTest::openingSavingAndLayerOptionsHaveTheirWidgets() {
  // Each option is checked in both directions by its widget kind: a check box is clicked, a combo
  // box is given an index, and a line edit gets typed text.
  enum Kind { Box, Choice, Text };
  const struct {
    const char* name;
    Kind kind;
  } options[] = {
      {"KeepSerBits", Box},    {"Fittifstretch", Choice},  {"AutoDetectColour", Box}, {"MultipleAVIsortontime", Box},
      {"AviSortRecord", Box},  {"HoldWavelets", Box},      {"Objectnameedit", Text},  {"Datetimeedit", Text},
      {"ShowROI", Box},
  };
  TMainForm form;
  form.show();
  Controls& c = form.session().Controls;
  c.SetChecked("SetRegionofInterestbutton1", true, Origin::User);  // "Show ROI" is for a region
  for (const auto& o : options) {
    auto* w = form.findChild<QWidget*>(o.name);
    QVERIFY2(w, o.name);
    // QTRY because enabling can arrive through the event loop, after the region switch above.
    QTRY_VERIFY2(w->isEnabled(), o.name);
    if (o.kind == Box) {
      auto* box = qobject_cast<QCheckBox*>(w);
      QVERIFY2(box, o.name);
      // The box is clicked and checked against Controls. The old state is then restored through
      // Controls to test the other direction.
      const bool before = c.Checked(o.name);
      box->click();
      QVERIFY2(c.Checked(o.name) == !before, o.name);
      c.SetChecked(o.name, before);
      QVERIFY2(box->isChecked() == before, o.name);
    } else if (o.kind == Choice) {
      auto* combo = qobject_cast<QComboBox*>(w);
      QVERIFY2(combo && combo->count() == 3, o.name);
      // Fittifstretch is the only Choice entry. Index 2 reaches the control and its
      // RecFITTIFSTRETCH copy, and setting index 1 through Controls moves the combo box.
      combo->setCurrentIndex(2);
      QCOMPARE(c.Index(o.name), 2);
      QCOMPARE(c.Index("RecFITTIFSTRETCH"), 2);  // the copy the settings file keeps
      c.SetIndex(o.name, 1);
      QCOMPARE(combo->currentIndex(), 1);
    } else {
      auto* edit = qobject_cast<QLineEdit*>(w);
      QVERIFY2(edit, o.name);
      edit->clear();
      // Typing followed by Return commits the text. SetText then writes back into the edit.
      QTest::keyClicks(edit, "M42");
      QTest::keyClick(edit, Qt::Key_Return);
      QCOMPARE(c.Text(o.name), std::string("M42"));
      c.SetText(o.name, "20261214_021500");
      QCOMPARE(edit->text(), QString("20261214_021500"));
    }
  }
  // The object name names the saved pictures.
  c.SetChecked("ActiveImageinfo", true, Origin::User);
  form.findChild<QLineEdit*>("Objectnameedit")->clear();
  QTest::keyClicks(form.findChild<QLineEdit*>("Objectnameedit"), "Saturn");
  QTest::keyClick(form.findChild<QLineEdit*>("Objectnameedit"), Qt::Key_Return);
  QTRY_VERIFY(form.findChild<QLabel*>("Memo3")->text().startsWith("Saturn_20261214_021500"));
  // The program never looks for updates, so nothing offers it.
  QVERIFY(!form.findChild<QWidget*>("Checkupdates"));
}

namespace {
// `files` opened in the window, every question answered; the questions asked.
QStringList OpenAnswering(TMainForm& form, const QStringList& files) {
  // The answerer lives through the whole open and answers every question it brings up.
  MessageAnswerer answerer;
  QSignalSpy finished(&form, &TMainForm::StageFinished);
  form.OpenFiles(files, 0);
  // QTRY macros return from the enclosing function on failure, which needs a void function. The
  // lambda gives them one inside this function that returns a QStringList.
  [&] { QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000); }();
  // Said is copied out before the answerer is destroyed.
  return answerer.Said;
}
}  // namespace

void MainFormTest::keepSerBitsKeepsTheDepthOfATwelveBitStack() {
  // The cross frames as a 12-bit SER whose brightest sample, 840, is far below 4095.
  const QStringList crosses = CrossFrames("keep_ser_bits");
  const QString dir = QFileInfo(crosses.front()).absolutePath();
  const QString ser = dir + "/deep.ser";
  {
    codecs::SerWriter writer(ser.toStdString(), {240, 160, false, 12, "", "", ""});
    for (const QString& file : crosses) {
      const QImage frame(file);
      std::vector<std::uint16_t> samples;
      for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 240; ++x) samples.push_back(std::uint16_t(4 * qGray(frame.pixel(x, y))));
      writer.Add(samples.data());
    }
    writer.Finish();
  }
  for (const bool keep : {false, true}) {
    TMainForm form;
    form.show();
    Session& s = form.session();
    auto* keepBox = form.findChild<QCheckBox*>("KeepSerBits");
    QVERIFY(keepBox);
    // The box is clicked only when its state differs, so each pass runs with the wanted setting.
    if (keep != keepBox->isChecked()) keepBox->click();
    QCOMPARE(s.Controls.Checked("KeepSerBits"), keep);
    // AligntoWavelet1 carries Align on to Limit and Stack, so the spy below sees four stages: the
    // estimate, Align, Limit and Stack.
    form.findChild<QCheckBox*>("AligntoWavelet1")->setChecked(true);
    // OpenAnswering uses its own spy, so the spy below counts only from after the open.
    OpenAnswering(form, {ser});
    QSignalSpy finished(&form, &TMainForm::StageFinished);
    form.findChild<QPushButton*>("NewestimateAlignpoints")->click();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
    s.Controls.SetInt("NoAlignpoints", s.AlignPoints.PlacedCount, Origin::User);
    auto* align = form.findChild<QPushButton*>("AlignButton");
    QTRY_VERIFY(align->isEnabled());
    align->click();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 4, 10000);
    QCOMPARE(s.AlignState, AlignStage::Stacked);
    // Kept, the stack's range is the file's 12 bits; else it is fitted to the brightest value.
    if (keep) QCOMPARE(s.Stack.StackImage.StackHigh, 4096.0f);
    else QVERIFY2(s.Stack.StackImage.StackHigh <= 1024.0f, qPrintable(QString::number(s.Stack.StackImage.StackHigh)));
    s.ResultSaved = true;
  }
  QDir(dir).removeRecursively();
}

void MainFormTest::autodetectedColourOpensWithoutAQuestion() {
  const QString dir = QDir::tempPath() + "/lv_gui_autocolour_" + QString::number(QCoreApplication::applicationPid());
  QDir().mkpath(dir);
  // Two frames of one picture: red and blue halves, or grey.
  auto still = [&](bool colour) {
    QStringList files;
    for (int i = 0; i < 2; ++i) {
      Bitmap24 b(64, 48);
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
          std::uint8_t* p = b.Pixel(x, y);
          // Grey starts at 80 + x. In colour frames the left half gets byte 2 at 230 and the right
          // half byte 0 at 230, with byte 1 at 20.
          p[0] = p[1] = p[2] = std::uint8_t(80 + x);
          if (colour) p[x < 32 ? 2 : 0] = 230, p[1] = 20;
        }
      files << dir + QString("/%1%2.bmp").arg(colour ? "colour" : "grey").arg(i);
      codecs::WriteBMP(files.back().toStdString(), b);
    }
    return files;
  };
  // Each case sets the autodetect box and the colour box before opening. It says whether a
  // question is expected, and if not, the colour setting afterwards.
  const struct {
    bool autodetect, colour, colourBefore, colourAfter, asked;
  } cases[] = {
      {true, true, false, true, false},   // ticked: a colour set opens in colour
      {true, false, true, false, false},  // ticked: a grey set opens in black and white
      {false, true, false, false, true},  // unticked: the user is asked
  };
  for (const auto& c : cases) {
    TMainForm form;
    form.show();
    Controls& controls = form.session().Controls;
    auto* autodetect = form.findChild<QCheckBox*>("AutoDetectColour");
    QVERIFY(autodetect);
    // Each box is clicked only when it differs from the case.
    if (autodetect->isChecked() != c.autodetect) autodetect->click();
    auto* colour = form.findChild<QCheckBox*>("Colourstack");
    if (colour->isChecked() != c.colourBefore) colour->click();
    const QStringList said = OpenAnswering(form, still(c.colour));
    // A non-empty Said means a question came up.
    QCOMPARE(!said.isEmpty(), c.asked);
    if (!c.asked) QCOMPARE(controls.Checked("Colourstack"), c.colourAfter);
    // In every case the box ends up matching the control.
    QTRY_COMPARE(colour->isChecked(), controls.Checked("Colourstack"));
  }
  QDir(dir).removeRecursively();
}

void MainFormTest::showRoiShowsAndHidesTheRegion() {
  const QStringList files = CrossFrames("show_roi");
  TMainForm form;
  form.resize(900, 600);
  form.show();
  Session& s = form.session();
  OpenAnswering(form, files);
  auto* preview = form.findChild<PreviewView*>("Loaded_Image");
  // The region's frame is the only yellow over the grey crosses.
  auto yellow = [&] {
    const QImage shot = preview->grab().toImage();
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) {
        const QColor p = shot.pixelColor(x, y);
        n += p.red() > 200 && p.green() > 200 && p.blue() < 80;
      }
    return n;
  };
  QCOMPARE(yellow(), 0);
  auto* show = form.findChild<QCheckBox*>("ShowROI");
  QVERIFY(show);
  // Clicking the region button switches a region on, and ShowROI becomes enabled and ticked.
  form.findChild<QPushButton*>("SetRegionofInterestbutton1")->click();
  QTRY_VERIFY(show->isEnabled());
  QVERIFY(show->isChecked());  // switched on, the region shows
  QTRY_VERIFY(yellow() > 0);
  show->click();
  QVERIFY(!s.Controls.Checked("ShowROI"));
  QTRY_COMPARE(yellow(), 0);
  // Hidden, it is not dragged; it still limits the points.
  const RegionOfInterest before = s.Alignment.RegionOfInterest;
  // The same drag that moved a shown region in frameListTicksTagsSavesAndOpensFrames leaves a
  // hidden one where it was.
  Drag(preview, {120, 80}, {140, 70});
  QCOMPARE(s.Alignment.RegionOfInterest.Left, before.Left);
  QVERIFY(s.Controls.Checked("SetRegionofInterestbutton1"));
  show->click();
  QTRY_VERIFY(yellow() > 0);
  s.Controls.SetChecked("ShowAPwindow", true, Origin::User);
  Screenshot(form, "LUMIVANE_SCREENSHOT_ROI");
  // Turning the region off disables ShowROI and removes its frame from the preview.
  form.findChild<QPushButton*>("SetRegionofInterestbutton1")->click();  // off: nothing to show
  QTRY_VERIFY(!show->isEnabled());
  QTRY_COMPARE(yellow(), 0);
  QDir(QFileInfo(files.front()).absolutePath()).removeRecursively();
}

void MainFormTest::severalVideosOpenAndSortByDateOrName() {
  const QString dir = QDir::tempPath() + "/lv_gui_avis_" + QString::number(QCoreApplication::applicationPid());
  QDir().mkpath(dir);
  // a.avi (3 frames of 100, 101, 102) is newer than b.avi (2 frames of 50, 51).
  auto avi = [&](const char* name, int frames, int base, long date) {
    simulate::AviContent c;
    c.Width = 8;
    c.Height = 6;
    c.BitCount = 8;
    for (int i = 0; i < 256; ++i) c.Palette.insert(c.Palette.end(), {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0});
    for (int f = 0; f < frames; ++f) c.Frames.emplace_back(size_t(8 * 6), std::uint8_t(base + f));
    const QString path = dir + "/" + name;
    simulate::WriteAviFile(path.toStdString(), c);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::fromSecsSinceEpoch(date), QFileDevice::FileModificationTime));
  };
  avi("a.avi", 3, 100, 2000000);
  avi("b.avi", 2, 50, 1000000);
  TMainForm form;
  form.show();
  Session& s = form.session();
  auto* byDate = form.findChild<QCheckBox*>("MultipleAVIsortontime");
  QVERIFY(byDate);
  byDate->click();  // by date: b, then a
  OpenAnswering(form, {dir + "/a.avi", dir + "/b.avi"});
  // Both videos join into one recording of 3 + 2 = 5 frames, b first, so frame 0 shows 50.
  QCOMPARE(s.Frames.FrameCount, 5);
  QCOMPARE(QFileInfo(QString::fromStdString(s.Frames.AviFiles[0].FileName)).fileName(), QString("b.avi"));
  QCOMPARE(s.Work.Bitmap.Pixel(0, 0)[0], 50);
  auto* names = form.findChild<QListWidget*>("avifilenamelist");
  QTRY_COMPARE(names->count(), 2);
  QCOMPARE(names->item(0)->text(), QString("b.avi"));
  s.Controls.SetChecked("ShowFramelist1", true, Origin::User);
  Screenshot(form, "LUMIVANE_SCREENSHOT_VIDEOS");
  auto* sort = form.findChild<QPushButton*>("AviSort");
  QVERIFY(!sort->isHidden() && sort->isEnabled());
  // "Sort AVIs" unticked: by name again, and the frames follow.
  QVERIFY(!form.findChild<QCheckBox*>("AviSortRecord")->isChecked());
  // Sorting by name puts a first. b's frames now start at 3, frame 0 shows 100, and frame 3 shows
  // b's first frame, 50.
  sort->click();
  QCOMPARE(names->item(0)->text(), QString("a.avi"));
  QCOMPARE(s.Frames.AviFiles[1].FirstFrame, 3);
  QCOMPARE(s.Work.Bitmap.Pixel(0, 0)[0], 100);
  form.findChild<QSlider*>("PreviewSlider")->setValue(3);
  QCOMPARE(s.Work.Bitmap.Pixel(0, 0)[0], 50);
  // One video alone has nothing to sort.
  OpenAnswering(form, {dir + "/a.avi"});
  QTRY_VERIFY(sort->isHidden());
  QVERIFY(names->isHidden());
  QDir(dir).removeRecursively();
}

void MainFormTest::screenshot() {
  TMainForm form;
  // LUMIVANE_SCREENSHOT_SIZE=1024x640 and the like.
  const QStringList size = QString::fromLocal8Bit(qgetenv("LUMIVANE_SCREENSHOT_SIZE")).split('x');
  if (size.size() == 2) form.resize(size[0].toInt(), size[1].toInt());
  else form.resize(1200, 800);
  // LUMIVANE_SCREENSHOT_LOOK=de,2: the language and the colours.
  const QStringList look = QString::fromLocal8Bit(qgetenv("LUMIVANE_SCREENSHOT_LOOK")).split(',');
  // A look of exactly two comma-separated parts sets the language and the theme number before the
  // window is shown.
  if (look.size() == 2) {
    form.LanguagelistClick(look[0]);
    form.SetTheme(look[1].toInt());
  }
  form.show();
  // Waiting for the window to be exposed makes the first grab show a painted window.
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  // Without LUMIVANE_TESTDATA no recording is opened, and the grabs show the empty window.
  const QString data = QString::fromLocal8Bit(qgetenv("LUMIVANE_TESTDATA"));
  if (!data.isEmpty()) {
    QSignalSpy finished(&form, &TMainForm::StageFinished);
    // The recording is read from the data folder's recordings subfolder. The open, the estimate
    // and Align are stages 1 to 3 on this spy.
    form.OpenFiles({data + "/recordings/moon_crop256_y800_ffmpeg.avi"}, 0);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
    // The points panel and the triangles over a real frame.
    form.session().Controls.SetChecked("ShowAPwindow", true, Origin::User);
    form.session().Controls.SetChecked("Alignsections", true, Origin::User);
    form.findChild<QPushButton*>("NewestimateAlignpoints")->click();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 5000);
    QVERIFY(form.session().AlignPoints.PlacedCount > 0);
    // Aligned: the preview walks the frames in quality order.
    form.session().Controls.SetChecked("AlignAdvancedControls", true, Origin::User);
    QTRY_VERIFY(form.findChild<QPushButton*>("AlignButton")->isEnabled());
    form.findChild<QPushButton*>("AlignButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 3, 20000);
    QCOMPARE(form.session().AlignState, AlignStage::Aligned);
    form.session().Controls.SetChecked("ShowGraphbox1", true, Origin::User);
    form.session().Controls.SetChecked("ShowFramelist1", true, Origin::User);
    QTest::qWait(100);
    form.findChild<QDockWidget*>("Registergraph_Panel")->raise();
    // ResultSaved is set so that closing asks nothing.
    form.session().ResultSaved = true;
  }
  const QString out = QString::fromLocal8Bit(qgetenv("LUMIVANE_SCREENSHOT"));
  if (!out.isEmpty()) QVERIFY(form.grab().save(out));
  // The alignment data over the frame shown.
  const QString alignData = QString::fromLocal8Bit(qgetenv("LUMIVANE_SCREENSHOT_ALIGNDATA"));
  // The align-data grab needs both a recording and its own variable.
  if (!data.isEmpty() && !alignData.isEmpty()) {
    form.session().Controls.SetChecked("ShowAlignData", true, Origin::User);
    QVERIFY(form.grab().save(alignData));
    form.session().Controls.SetChecked("ShowAlignData", false, Origin::User);
  }
  // The About page with its language and colour choices.
  // LUMIVANE_SCREENSHOT_BATCH=FILE: the macro/batch window with a macro in it.
  const QString batchOut = QString::fromLocal8Bit(qgetenv("LUMIVANE_SCREENSHOT_BATCH"));
  if (!batchOut.isEmpty()) {
    // The batch dock is opened, given a macro text and two file names only for the picture, and
    // hidden after the grab.
    form.findChild<QToolButton*>("BatchButton")->click();
    auto* dock = form.findChild<QDockWidget*>("ProgramSettings");
    form.findChild<QPlainTextEdit*>("MacroListBox")->setPlainText("Estimate-default\nAlign-default\nLimit0-default\nStack0-default\nSaveStack-Stack_");
    form.findChild<BatchController*>()->SetFiles({"/data/night/mars1.ser", "/data/night/mars2.ser"});
    QTest::qWait(200);
    QVERIFY(dock->grab().save(batchOut));
    dock->hide();
  }
  const QString aboutOut = QString::fromLocal8Bit(qgetenv("LUMIVANE_SCREENSHOT_ABOUT"));
  if (!aboutOut.isEmpty()) {
    form.findChild<QToolButton*>("AboutButton")->click();
    QVERIFY(form.grab().save(aboutOut));
    // After the About page, the Align page is shown again.
    form.Tab_pagesChange(kTabAlign);
  }
  // The Stack page after limit and stack, when a second file is asked for.
  const QString stackOut = QString::fromLocal8Bit(qgetenv("LUMIVANE_SCREENSHOT_STACK"));
  // The Stack page needs the aligned recording from above. A new spy counts Limit and Stack as 1
  // and 2.
  if (!data.isEmpty() && !stackOut.isEmpty()) {
    QSignalSpy finished(&form, &TMainForm::StageFinished);
    form.findChild<QPushButton*>("SetLimitButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
    form.findChild<QPushButton*>("Stack_Button")->click();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 20000);
    form.session().Controls.SetChecked("Showstackgraph", true, Origin::User);
    form.session().Controls.SetInt("Multi_Alignpt_graph", 2, Origin::User);
    QTest::qWait(300);
    QVERIFY(form.grab().save(stackOut));
    // The Wavelet page with its layers panel, sharpened.
    const QString waveletOut = QString::fromLocal8Bit(qgetenv("LUMIVANE_SCREENSHOT_WAVELET"));
    if (!waveletOut.isEmpty()) {
      // The Wavelet grab sits inside the stack branch, so a stack exists before the page is
      // sharpened.
      form.Tab_pagesChange(kTabWavelet);
      form.session().Controls.SetChecked("Showprocessingarea", true, Origin::User);
      form.findChild<QSlider*>("Layer1Slider")->setValue(80);
      form.findChild<QSlider*>("Layer2slider")->setValue(30);
      QTest::qWait(200);
      QVERIFY(form.grab().save(waveletOut));
    }
  }
}

// QTEST_MAIN builds the application object and runs MainFormTest's slots. The .moc include brings
// in the meta-object code for the Q_OBJECT class defined in this .cpp.
QTEST_MAIN(MainFormTest)
#include "main_form_test.moc"
