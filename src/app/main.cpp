// lumivane: the desktop window.
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include "app/main_form.hpp"

namespace {

// A short fade-in while the window is made; skipped without a real display.
QLabel* ShowSplash() {
  const QString platform = QGuiApplication::platformName();
  if (platform == "offscreen" || platform == "minimal") return nullptr;
  auto* splash = new QLabel(QString("<div style='padding:40px'><h1>%1</h1><p>Sharp images from telescope videos</p></div>")
                                .arg(lumivane::kApplicationTitle));
  splash->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  splash->setStyleSheet("background: #101828; color: #e0e8f0;");
  splash->setWindowOpacity(0.0);
  splash->show();
  for (int alpha = 5; alpha <= 255; alpha += 10) {  // 26 steps
    splash->setWindowOpacity(alpha / 255.0);
    QCoreApplication::processEvents();
    QThread::msleep(8);
  }
  return splash;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("lumivane");
  // --appdir DIR names the working folder; every other argument is a file to open.
  QStringList files;
  QString appDir;
  const QStringList args = QCoreApplication::arguments().mid(1);
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == "--appdir" && i + 1 < args.size()) appDir = args[++i];
    else files << args[i];
  }
  QLabel* splash = ShowSplash();
  lumivane::TMainForm form(nullptr, appDir);
  form.show();
  QTimer::singleShot(0, &form, [&form, files] { form.OpenCommandLineFiles(files); });
  if (splash) QTimer::singleShot(3000, splash, [splash] { splash->deleteLater(); });
  return app.exec();
}
