// The window's own keys, the View menu's zoom commands and the F12 screenshot.
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>

#include "app/image_view.hpp"
#include "app/main_form.hpp"
#include "app/points_controller.hpp"
#include "app/qt_host.hpp"
#include "session/session.hpp"
#include "session/stage_tabs.hpp"

namespace lumivane {

void TMainForm::BuildKeys() {
  auto key = [this](const QKeySequence& k, std::function<void()> fn) {
    auto* sc = new QShortcut(k, this);
    connect(sc, &QShortcut::activated, this, std::move(fn));
  };
  // Alt+D: the next video opens through the indexed reader.
  key(QKeySequence(Qt::ALT | Qt::Key_D), [this] {
    Controls& c = session_->Controls;
    c.SetChecked("ForceExtendedVideo", !c.Checked("ForceExtendedVideo"), Origin::User);
    host_->ShowInfoPanel(1, c.Checked("ForceExtendedVideo") ? "Extended video forced" : "Extended video not forced", 2);
  });
  // Ctrl+X on the align page with a recording open: remove all alignment points.
  key(QKeySequence(Qt::CTRL | Qt::Key_X), [this] {
    if (running_ || session_->AlignState < AlignStage::Opened || PageControl1->currentIndex() != kTabAlign) return;
    points_->ClearAllPoints();
  });
  // Alt+A: the gamma masking marker.
  key(QKeySequence(Qt::ALT | Qt::Key_A), [this] {
    session_->Finishing.GammaMaskMarker = session_->Finishing.GammaMaskMarker == 1001 ? 1000 : 1001;
    if (auto* label = findChild<QLabel*>("GammaMasked")) label->setVisible(session_->Finishing.GammaMaskMarker == 1001);
  });
  // Ctrl+Shift+A: the developer controls.
  key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), [this] {
    if (auto* label = findChild<QLabel*>("Developersmode")) label->setVisible(label->isHidden());
  });
  // The picture of the page shown: fit, 100 %, zoom in and out (View menu).
  QMenu* view = findChild<QMenu*>("ViewMenu");
  view->addSeparator();
  auto zoom = [this, view](const char* text, QList<QKeySequence> keys, const char* name, void (*act)(ImageView&)) {
    QAction* a = view->addAction(text, this, [this, act] {
      if (ImageView* v = CurrentView(); v && v->HasImage()) act(*v);
    });
    a->setShortcuts(keys);
    a->setObjectName(name);
  };
  zoom("Fit to window", {QKeySequence(Qt::CTRL | Qt::Key_0)}, "ZoomFit", [](ImageView& v) { v.FitToWindow(); });
  zoom("Actual size (100 %)", {QKeySequence(Qt::CTRL | Qt::Key_1)}, "ZoomActual", [](ImageView& v) { v.SetScale(1.0); });
  zoom("Zoom in", {QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)}, "ZoomIn", [](ImageView& v) { v.ZoomIn(); });
  zoom("Zoom out", {QKeySequence::ZoomOut}, "ZoomOut", [](ImageView& v) { v.ZoomOut(); });
  // F12: a screenshot, saved or put on the clipboard.
  key(QKeySequence(Qt::Key_F12), [this] { Screenshot(); });
}

void TMainForm::Screenshot() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QPixmap shot = screen->grabWindow(0);
  const QStringList filters = {"JPG(RGB) (*.JPG *.jpg)", "BMP (RGB) (*.BMP *.bmp)", "PNG  (16 bit RGB) (*.png)", "CLIPBOARD (*)"};
  QFileDialog dialog(this, "Screenshot");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters(filters);
  if (dialog.exec() != QDialog::Accepted) return;
  const int entry = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
  if (entry == 3) {
    QGuiApplication::clipboard()->setPixmap(shot);
    return;
  }
  QString file = dialog.selectedFiles().value(0);
  const char* formats[] = {"JPG", "BMP", "PNG"};
  if (!file.isEmpty() && !shot.save(file, formats[entry < 0 ? 2 : entry]))
    CALLMessagedlg(*session_, kApplicationTitle, "The screenshot could not be saved: " + file.toStdString());
}

}  // namespace lumivane
