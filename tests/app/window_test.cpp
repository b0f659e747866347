// The window on a small screen, its picture views, where it keeps its files, its command
// line and its languages (offscreen).
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSlider>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTranslator>
#include <QToolButton>
#include <QtTest>

#include "app/control_hints.hpp"
#include "app/image_view.hpp"
#include "app/language.hpp"
#include "app/main_form.hpp"
#include "app/qt_host.hpp"
#include "app/stage_tab_bar.hpp"
#include "pipeline/dark_flat.hpp"
#include "session/session.hpp"
#include "session/stage_tabs.hpp"

using namespace lumivane;

class WindowTest : public QObject {
  Q_OBJECT
  QTemporaryDir home_;

  // A 400 x 300 view of a grey w x h picture.
  static void ShowGrey(ImageView& view, int w, int h) {
    // The view is sized before the picture arrives, so the first fit uses 400 x 300. A 200 x 100
    // picture fits at min(400 / 200, 300 / 100) = 2, and a 1000 x 800 picture at min(0.4, 0.375) =
    // 0.375.
    view.resize(400, 300);
    view.show();
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(Qt::gray);
    view.SetImage(image);
  }

  // Shows the window and opens the sample SER as a file named on the command line; true
  // once the open has ended.
  static bool OpenSampleSer(TMainForm& form, const QString& data, QSignalSpy& finished) {
    form.show();
    form.OpenCommandLineFiles({data + "/recordings/moon_crop256_mono8.ser"});
    // Waits up to ten seconds for exactly one StageFinished and returns false on timeout. Callers
    // pass a fresh spy, so the first emission is the open itself.
    return QTest::qWaitFor([&] { return finished.count() == 1; }, 10000);
  }

  // Whole inside the window and shown.
  static bool Reachable(QWidget* form, QWidget* w) {
    // A hidden or missing widget fails outright. Otherwise its whole rectangle, mapped from its
    // top-left into form coordinates, must lie inside the form, so a partly clipped widget also
    // fails.
    if (!w || !w->isVisibleTo(form)) return false;
    const QRect r(w->mapTo(form, QPoint(0, 0)), w->size());
    return form->rect().contains(r);
  }

 private slots:
  // QtTest runs this before any test slot, so every TMainForm below reads and writes under the
  // temporary home rather than the user's real folders.
  void initTestCase() {
    QVERIFY(home_.isValid());
    // The XDG variables are set before any form exists, because the form's settings and cache
    // paths are derived from them.
    qputenv("XDG_CONFIG_HOME", (home_.path() + "/config").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home_.path() + "/cache").toLocal8Bit());
    QDir().mkpath(home_.path() + "/cwd");
    // The working directory is an empty folder of its own, so settingsLandInTheConfigFolder can
    // prove nothing was written there.
    QDir::setCurrent(home_.path() + "/cwd");
  }
  void everyPageFitsASmallScreen();
  void openingEveryDockKeepsTheWindowSize();
  void zoomMapsClicksToImagePixels();
  void wheelZoomKeepsThePixelUnderTheCursor();
  void settingsLandInTheConfigFolder();
  void aFileOnTheCommandLineOpens();
  void controlsShowTheirHints();
  void darkFlatMenuMakesAndUsesMasters();
  void germanTranslatesEveryTextAndEnglishComesBack();
  void themeIsRemembered();
};

void WindowTest::everyPageFitsASmallScreen() {
  TMainForm form;
  form.resize(1024, 640);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  // With all stages reached, switching tabs must switch the page too; the current index is checked
  // right after each switch.
  form.session().StageReached = StagesOpen::All;  // every stage page open
  const std::pair<int, std::vector<const char*>> pages[] = {
      {kTabAlign, {"PreviewSlider", "FrameLabel", "Cores", "AlignButton", "SetLimitButton"}},
      {kTabStack, {"Stack_Button", "SaveButton", "Stack_Image"}},
      {kTabWavelet, {"ProcessButton", "DoAll", "SaveBMP2Button", "Process_Image"}}};
  for (const auto& [tab, names] : pages) {
    form.stageTabs().setCurrentIndex(tab);
    QApplication::processEvents();
    QCOMPARE(form.pages().currentIndex(), tab);
    // The size must stay 1024 x 640 on every page: a page whose minimum size is too large would
    // grow the window instead of fitting it.
    QCOMPARE(form.size(), QSize(1024, 640));
    // The status bar's progress, pause, cancel and text widgets must be reachable on every page,
    // not only on the page's own controls.
    for (const char* always : {"StatusBar_ProgressBar", "PauseButton", "CancelButton", "StatusBartext2"})
      QVERIFY2(Reachable(&form, form.findChild<QWidget*>(always)), always);
    for (const char* name : names) {
      auto* w = form.findChild<QWidget*>(name);
      QVERIFY2(w, name);
      // A side column scrolls to what it holds.
      for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(p)) {
          // Only the innermost scroll area around the widget is scrolled; widgets outside any
          // scroll area must already be in view.
          scroll->ensureWidgetVisible(w);
          break;
        }
      QApplication::processEvents();
      QVERIFY2(Reachable(&form, w), name);
    }
  }
}

void WindowTest::openingEveryDockKeepsTheWindowSize() {
  TMainForm form;
  form.resize(1024, 640);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  form.session().StageReached = StagesOpen::All;
  for (int tab : {int(kTabAlign), int(kTabWavelet)}) {
    form.stageTabs().setCurrentIndex(tab);
    // Every dock is opened on both the Align and Wavelet tabs. Opening them may not enlarge the
    // window or push the Cancel button out of view.
    for (QDockWidget* dock : form.findChildren<QDockWidget*>()) dock->show();
    QApplication::processEvents();
    QCOMPARE(form.size(), QSize(1024, 640));
    QVERIFY(Reachable(&form, form.findChild<QWidget*>("CancelButton")));
  }
  // No panel is a stand-in that shows only its own name.
  for (QDockWidget* dock : form.findChildren<QDockWidget*>())
    QVERIFY2(dock->widget()->findChildren<QWidget*>().size() > 3, qPrintable(dock->objectName()));
  // Every tool of the Wavelet page has its window, so every toggle is offered.
  for (const char* toggle : {"ZoomWaveletbutton", "Showcomparingpanel", "CreateMask", "LineGraphButton"})
    QVERIFY2(form.findChild<QWidget*>(toggle)->isVisibleTo(&form), toggle);
}

// Pixel (x, y) covers [x, x + 1): a click anywhere inside it reports that pixel.
void WindowTest::zoomMapsClicksToImagePixels() {
  ImageView view;
  ShowGrey(view, 200, 100);
  // The first fit is checked at scale 2, the width-bound case of ShowGrey.
  QVERIFY(view.Fitting());
  QCOMPARE(view.Scale(), 2.0);  // fits the width
  QSignalSpy clicked(&view, &ImageView::LeftClicked);
  for (double scale : {0.25, 1.0, 4.0}) {
    view.FitToWindow();      // pixel (100, 50) at the centre (200, 150)...
    view.SetScale(scale);    // ...stays there: the image's corner is at (200 - 100 s, 150 - 50 s)
    QCOMPARE(view.Scale(), scale);
    for (QPoint at : {QPoint(203, 147), QPoint(180, 160), QPoint(200, 150)}) {
      // The expected pixel is worked out from the corner formula. At scale 4 the corner is at
      // (-200, -50), so a click at (203, 147) gives floor(403 / 4) = 100 and floor(197 / 4) = 49.
      // At scale 0.25 the corner is at (175, 137.5), so a click at (180, 160) gives (20, 90).
      const QPoint pixel(int(std::floor((at.x() - (200 - 100 * scale)) / scale)),
                         int(std::floor((at.y() - (150 - 50 * scale)) / scale)));
      QTest::mouseClick(&view, Qt::LeftButton, {}, at);
      QCOMPARE(clicked.count(), 1);
      // takeFirst empties the spy, so each click must add exactly one signal.
      const QPointF got = clicked.takeFirst().at(0).toPointF();
      QCOMPARE(QPoint(int(std::floor(got.x())), int(std::floor(got.y()))), pixel);
    }
  }
  // A drag pans and is no click.
  view.SetScale(4.0);
  const QPointF before = view.ToWidget({100, 50});
  QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(200, 150));
  // The move carries LeftButton as a held button, so the view sees a drag from (200, 150) to (150,
  // 120) rather than a hover.
  QMouseEvent move(QEvent::MouseMove, QPointF(150, 120), view.mapToGlobal(QPointF(150, 120)), Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(&view, &move);
  QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(150, 120));
  QCOMPARE(clicked.count(), 0);
  // At scale 4 the picture moves by exactly the cursor's offset (-50, -30) in widget pixels, and
  // the release sends no LeftClicked.
  QCOMPARE(view.ToWidget({100, 50}), before + QPointF(-50, -30));
}

void WindowTest::wheelZoomKeepsThePixelUnderTheCursor() {
  ImageView view;
  ShowGrey(view, 1000, 800);
  QCOMPARE(view.Scale(), 0.375);  // 800 rows into 300
  const QPointF cursor(260, 140);
  const QPointF under = view.ToImage(cursor);
  // An angle delta of 240 is two standard wheel notches of 120. Each notch multiplies the scale by
  // 1.25, giving 0.375 × 1.5625 = 0.5859375.
  QWheelEvent wheel(cursor, view.mapToGlobal(cursor), {}, QPoint(0, 240), Qt::NoButton, {}, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&view, &wheel);
  QCOMPARE(view.Scale(), 0.375 * 1.25 * 1.25);
  // The image point under the cursor is measured before and after the zoom and must not move. The
  // zoom is anchored at the cursor, not at the view's centre.
  QVERIFY((view.ToImage(cursor) - under).manhattanLength() < 1e-9);
  view.FitToWindow();
  QCOMPARE(view.Scale(), 0.375);
}

void WindowTest::settingsLandInTheConfigFolder() {
  // The config folder is XDG_CONFIG_HOME plus the program's folder name, here inside the temporary
  // home.
  const QString config = home_.path() + "/config/lumivane";
  {
    TMainForm form;
    QCOMPARE(QString::fromStdString(form.session().AppDir), config);
    // ResultSaved is set before every close in these tests. The form is destroyed at the closing
    // brace, and only then are the settings files checked.
    form.session().ResultSaved = true;
    form.close();
  }
  QVERIFY(QFileInfo::exists(config + "/lumivane6.ini"));
  QVERIFY(QFileInfo::exists(config + "/ALIGN-SETTING.INI"));
  QVERIFY(QFileInfo::exists(config + "/lumivane.ini"));
  // The presets that ship with the program arrive on first start.
  QVERIFY(QFileInfo::exists(config + "/wavelet-moon.ini"));
  QVERIFY(QFileInfo::exists(config + "/stack-quality.ini"));
  // Settings, presets and caches must all stay out of the working directory.
  QVERIFY(QDir(home_.path() + "/cwd").isEmpty());
  {
    // A shipped preset that went missing is back at the next start, and choosing it in its
    // list applies it.
    QFile::remove(config + "/stack-quality.ini");
    TMainForm form;
    auto* stackPresets = form.findChild<QComboBox*>("STACKNAME");
    QVERIFY(stackPresets);
    const int quality = stackPresets->findText("quality");
    QVERIFY(quality >= 0);
    // activated is emitted directly because setCurrentIndex does not emit it. Emitting it also
    // applies the preset when "quality" is already the entry shown.
    emit stackPresets->activated(quality);  // the user picks it (it may be the entry shown)
    QVERIFY(form.session().Controls.Checked("SubpixelStack"));
    QCOMPARE(form.session().Controls.Index("SubpixelInterpolation"), 1);
    // The same preset name must also be offered in the limit list, and picking "quality" in the
    // align list sets both search values to 20.
    QVERIFY(form.findChild<QComboBox*>("LIMITNAME")->findText("quality") >= 0);
    auto* alignPresets = form.findChild<QComboBox*>("AlignName");
    QVERIFY(alignPresets);
    emit alignPresets->activated(alignPresets->findText("quality"));
    QCOMPARE(form.session().Controls.Int("BlockScan1"), 20);
    QCOMPARE(form.session().Controls.Int("MultiScaleSearcharea"), 20);
    form.session().ResultSaved = true;
    form.close();
  }
  // --appdir wins.
  const QString other = home_.path() + "/other";
  QDir().mkpath(other);
  // The second constructor argument overrides the config folder and is used as the app dir
  // unchanged.
  TMainForm form(nullptr, other);
  QCOMPARE(QString::fromStdString(form.session().AppDir), other);
}

void WindowTest::aFileOnTheCommandLineOpens() {
  const QString data = QString::fromLocal8Bit(qgetenv("LUMIVANE_TESTDATA"));
  // Without the sample data the test is reported as skipped, not passed.
  if (data.isEmpty()) QSKIP("LUMIVANE_TESTDATA is not set");
  TMainForm form;
  QSignalSpy finished(&form, &TMainForm::StageFinished);
  QVERIFY(OpenSampleSer(form, data, finished));
  QCOMPARE(form.session().AlignState, AlignStage::Opened);
  QVERIFY2(form.windowTitle().contains("SER: moon_crop256_mono8.ser"), qPrintable(form.windowTitle()));
  auto* view = form.findChild<ImageView*>("Loaded_Image");
  QVERIFY(view->HasImage());
  QVERIFY(view->Fitting());
  // The zoom keys act on the page's picture.
  form.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  // Ctrl+1 gives 100 %, Ctrl++ one zoom step of the same 1.25 factor as a wheel notch, and Ctrl+0
  // fits again. The keys go to the form but act on the loaded page's view.
  QTest::keyClick(&form, Qt::Key_1, Qt::ControlModifier);
  QCOMPARE(view->Scale(), 1.0);
  QTest::keyClick(&form, Qt::Key_Plus, Qt::ControlModifier);
  QCOMPARE(view->Scale(), 1.25);
  QTest::keyClick(&form, Qt::Key_0, Qt::ControlModifier);
  QVERIFY(view->Fitting());
  // A click at 400 % places a point on the frame pixel under the cursor.
  view->SetScale(4.0);
  const QPoint at(view->width() / 2 + 3, view->height() / 2 - 5);
  // The expected image point is read before the click, since placing a point must not move the
  // view.
  const QPointF expected = view->ToImage(at);
  const int before = form.session().AlignPoints.PlacedCount;
  QTest::mouseClick(view, Qt::LeftButton, {}, at);
  const AlignPoints& points = form.session().AlignPoints;
  QCOMPARE(points.PlacedCount, before + 1);
  // After the increment, the newest point sits at index PlacedCount. Its coordinates are the
  // floored image position, as in zoomMapsClicksToImagePixels.
  QCOMPARE(points[points.PlacedCount].X, std::floor(expected.x()));
  QCOMPARE(points[points.PlacedCount].Y, std::floor(expected.y()));
}

// Create Darkframe stacks the open recording unshifted and offers the stack's save dialog;
// a loaded dark enables its switches in the menu, ticked, and ticks the menu.
void WindowTest::darkFlatMenuMakesAndUsesMasters() {
  const QString data = QString::fromLocal8Bit(qgetenv("LUMIVANE_TESTDATA"));
  if (data.isEmpty()) QSKIP("LUMIVANE_TESTDATA is not set");
  TMainForm form;
  QSignalSpy finished(&form, &TMainForm::StageFinished);
  QVERIFY(OpenSampleSer(form, data, finished));
  auto* useDark = form.findChild<QAction*>("UseDarkframeItem");
  auto* rawDark = form.findChild<QAction*>("RawdarkItem");
  auto* menu = form.findChild<QMenu*>("FlatDarkReferenceMenu");
  QVERIFY(useDark && rawDark && menu);
  QVERIFY(!useDark->isEnabled());
  QVERIFY(!menu->menuAction()->isChecked());
  bool saveOffered = false;
  // The save dialog is modal and would block the event loop. This timer polls every 20 ms from
  // inside that loop, records what the dialog offers and rejects it so the test continues.
  QTimer closer;
  connect(&closer, &QTimer::timeout, [&] {
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->objectName() == "StackSaveDialog") {
      // The one type that loads back as the same dark, under a name that says what it is.
      auto* dialog = static_cast<QFileDialog*>(modal);
      // The dialog counts as offered only if the FITL filter is selected and the proposed file
      // ends in master-dark.fitl.
      saveOffered = dialog->selectedNameFilter().contains("fitl", Qt::CaseInsensitive) &&
                    dialog->selectedFiles().value(0).endsWith("master-dark.fitl");
      static_cast<QDialog*>(modal)->reject();
    }
  });
  closer.start(20);
  form.findChild<QAction*>("CreateDarkframe1")->trigger();
  // The first StageFinished came from opening the file, so the second belongs to Create Darkframe.
  // Its first argument is the stage's name.
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 20000);
  QCOMPARE(finished.at(1).at(0).toString(), QString("Create Darkframe"));
  QVERIFY(form.session().NoAlignment);
  // The dark is stacked without alignment from every frame, so the number stacked equals the
  // recording's frame count.
  QCOMPARE(form.session().Stack.Outcome.Done, form.session().Frames.FrameCount);
  QTRY_VERIFY_WITH_TIMEOUT(saveOffered, 5000);
  QTemporaryDir dir;
  const QString dark = dir.filePath("dark.bmp");
  // A 256 x 256 BMP is written and loaded through the pipeline directly. This bypasses the Load
  // Darkframe dialog, so RefreshDarkFlat must be called by hand.
  QImage(256, 256, QImage::Format_RGB888).save(dark);
  QVERIFY(pipeline::LoadDarkFrame(form.session(), dark.toStdString(), pipeline::kDarkFlatBmp));
  form.RefreshDarkFlat();  // as Load Darkframe does after its dialog
  QVERIFY(useDark->isEnabled());
  QVERIFY(useDark->isChecked());
  QVERIFY(menu->menuAction()->isChecked());
  rawDark->trigger();
  // Choosing the raw dark unticks Use Darkframe, possibly after the event loop runs, hence the
  // retrying check.
  QTRY_VERIFY(!useDark->isChecked());
  QVERIFY(form.session().Controls.Checked("Rawdark"));
}

void WindowTest::controlsShowTheirHints() {
  TMainForm form;
  int shown = 0;
  for (const ControlHint& h : ControlHints()) {
    // The Cores control is skipped because its tooltip says more than its hint text.
    if (std::string_view(h.Name) == "Cores") continue;  // says how it compares with the processors
    auto* w = form.findChild<QWidget*>(h.Name);
    // Hints for controls this window lacks are skipped. The count afterwards proves at least one
    // hint was compared.
    if (!w) continue;
    QCOMPARE(w->toolTip(), QString(h.Hint));
    ++shown;
  }
  QVERIFY(shown > 0);
}

void WindowTest::germanTranslatesEveryTextAndEnglishComesBack() {
  TMainForm form;
  auto* list = form.findChild<QComboBox*>("Languagelist");
  QVERIFY(list->findData("de") >= 0);
  // The English texts and a caption are captured before switching, so both can be compared after
  // switching back.
  const QStringList english = WindowLanguage::SourceTexts(&form);
  const QString alignCaption = form.findChild<QPushButton*>("AlignButton")->text();
  form.LanguagelistClick("de");
  QTranslator german;
  // A text counts as untranslated when the German catalogue returns an empty string for it in the
  // "Lumivane" context.
  QVERIFY(german.load("lumivane_de", LanguagesFolder()));
  QStringList missing;
  for (const QString& t : english)
    if (german.translate("Lumivane", t.toUtf8().constData()).isEmpty()) missing << t;
  // The texts the window makes as it goes.
  for (const char* t : {"Alignpoints: %1", "Alignpoints: %1 of %2 placed",
                        "Alignpointfiles: %1", "%1 of %2 frames used", "The graph appears after aligning (3 frames or more)",
                        "frames by quality", "difference", "quality", "Point ", "processed image",
                        "The point's graph appears after the limit", "frames by the point's quality",
                        "After pressing limit this function is disabled, please load a set of images",
                        "Drag the green and red circles on the picture", "Load Mask", "Save Mask",
                        "Pictures (*.bmp *.png *.tif *.tiff *.fit *.fits)", "Load wavelet scheme", "Save wavelet scheme", "Save integrated sequence", "Save registered frames", "Cancelled", "%1 of %2 recordings done",
                        "Load wavelet filter", "Save wavelet filter", "Save preset", "Name of the preset:", "Save project",
                        "Load project"})
    if (german.translate("Lumivane", t).isEmpty()) missing << t;
  // If LUMIVANE_DUMP_TEXTS names a file, the untranslated texts are written there as a JSON array
  // before the test fails on them.
  const QString dump = QString::fromLocal8Bit(qgetenv("LUMIVANE_DUMP_TEXTS"));
  if (!dump.isEmpty()) {
    QFile f(dump);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(QJsonArray::fromStringList(missing)).toJson());
  }
  QVERIFY2(missing.isEmpty(), qPrintable("No German text for:\n" + missing.join('\n')));
  QVERIFY(form.findChild<QPushButton*>("AlignButton")->text() != alignCaption);
  // The core's fixed texts too.
  form.host().SetStatusText(kStatusActivity, "Calculating wavelets done");
  QApplication::processEvents();
  QCOMPARE(form.findChild<QLabel*>("StatusBartext2")->text(), german.translate("Lumivane", "Calculating wavelets done"));
  QCOMPARE(list->currentData().toString(), QString("de"));
  // Switching back must restore both the caption and the full list of source texts unchanged.
  form.LanguagelistClick("en");
  QCOMPARE(form.findChild<QPushButton*>("AlignButton")->text(), alignCaption);
  QCOMPARE(WindowLanguage::SourceTexts(&form), english);
}

void WindowTest::themeIsRemembered() {
  {
    TMainForm form;
    // Theme 1 makes the application palette dark, with window lightness below 80. Closing the form
    // must store that choice in the config folder.
    form.SetTheme(1);
    QVERIFY(QApplication::palette().color(QPalette::Window).lightness() < 80);
    form.session().ResultSaved = true;
    form.close();
  }
  // A new form reads the stored theme, so its theme list starts at index 1. Theme 0 then restores
  // a light palette for later tests.
  TMainForm again;
  QCOMPARE(again.findChild<QComboBox*>("ThemeList")->currentIndex(), 1);
  again.SetTheme(0);
  QVERIFY(QApplication::palette().color(QPalette::Window).lightness() > 80);
  again.session().ResultSaved = true;
  again.close();
}

// QTEST_MAIN creates the application and runs the private slots in the order they are declared,
// starting with initTestCase.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
