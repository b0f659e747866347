// Where the window is and how its panels are laid out: the size that fits the screen, the
// panels' width, the placement and dock state kept per user, and named layouts.
#include <QDockWidget>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <filesystem>

#include "app/main_form.hpp"
#include "session/ini_file.hpp"
#include "session/key_store.hpp"
#include "session/startup.hpp"

namespace lumivane {

// Opens at a size that fits the screen the window is on, leaving room around it.
void TMainForm::FitToScreen() {
  // The screen the window is on is preferred; before the window has one, the primary screen is
  // used, and with neither the size is left as it is.
  QScreen* sc = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!sc) return;
  const QRect a = sc->availableGeometry();
  // Nine tenths of the available area, capped at 1600 by 1000. On a 1920 by 1080 work area this
  // gives min(1728, 1600) by min(972, 1000), that is 1600 by 972.
  resize(std::min(a.width() * 9 / 10, 1600), std::min(a.height() * 9 / 10, 1000));
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // Deferred by a zero timer so that the docks are measured after the main window has laid them
  // out for the new size. Measured now, they would still report their old widths.
  QTimer::singleShot(0, this, [this] { KeepDocksNarrow(); });
}

// Panels docked beside the picture take at most two fifths of the window's width.
void TMainForm::KeepDocksNarrow() {
  for (auto& [name, dock] : panels_) {
    // Hidden, floating and undocked panels take no width from the window, so they are skipped.
    if (dock->isHidden() || dock->isFloating() || dockWidgetArea(dock) == Qt::NoDockWidgetArea) continue;
    const Qt::DockWidgetArea area = dockWidgetArea(dock);
    // Only side docks are limited. One wider than two fifths is set back to three tenths, so in a
    // 1000-pixel window a 450-pixel dock becomes 300, which leaves room before the limit is
    // reached again.
    if ((area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea) && dock->width() > width() * 2 / 5)
      resizeDocks({dock}, {width() * 3 / 10}, Qt::Horizontal);
  }
}

namespace {
std::string LayoutFile() {
  // The layout file sits in the key store's folder, so the dock layouts are kept per user. The
  // window placement below goes to the application folder instead.
  return (std::filesystem::path(KeyStorePath()).parent_path() / "Lumivane_Layout6.ini").string();
}
}  // namespace

void TMainForm::SaveWindowLayout() {
  IniFile layout(LayoutFile());
  // Loaded first so that the named layouts already in the file survive when the LastLayout section
  // is rewritten.
  layout.Load();
  layout.Set("LastLayout", "State", saveState().toBase64().toStdString());
  IniFile form((std::filesystem::path(session_->AppDir) / "lumivane6.ini").string());
  form.Load();
  // normalGeometry is the unmaximized rectangle, so a maximized window still records where it
  // returns to.
  const QRect g = normalGeometry();
  form.Set("Form", "ShowCmd", isMaximized() ? "3" : "1");
  // Stored as left,top,right,bottom with right and bottom exclusive, hence the +1 on Qt's
  // inclusive right() and bottom(). A window at 10,20 of 800 by 600 is written "10,20,810,620".
  form.Set("Form", "Normpos", std::to_string(g.left()) + "," + std::to_string(g.top()) + "," +
                                   std::to_string(g.right() + 1) + "," + std::to_string(g.bottom() + 1));
  try {
    std::error_code ec;
    // The error-code form of create_directories does not throw; only the two Save calls can reach
    // the catch.
    std::filesystem::create_directories(std::filesystem::path(LayoutFile()).parent_path(), ec);
    layout.Save();
    form.Save();
  } catch (const std::exception&) {
    CALLMessagedlg(*session_, kApplicationTitle, "Layout saving failed");
  }
}

void TMainForm::RestoreWindowLayout() {
  IniFile layout(LayoutFile());
  // The dock state is restored only when the file loads and the section exists; otherwise the
  // docks keep the arrangement built in code.
  if (layout.Load())
    if (auto state = layout.Get("LastLayout", "State")) restoreState(QByteArray::fromBase64(QByteArray::fromStdString(*state)));
  IniFile form((std::filesystem::path(session_->AppDir) / "lumivane6.ini").string());
  if (!form.Load()) return;
  // A missing key reads as "0", which matches no show command.
  const std::string showCmd = form.Get("Form", "ShowCmd", "0"), normpos = form.Get("Form", "Normpos", "0");
  QScreen* sc = screen() ? screen() : QGuiApplication::primaryScreen();
  const QRect screen = sc ? sc->availableGeometry() : QRect();
  // StoredWindowPlacement gets the available screen size (0 by 0 without a screen) and yields a
  // rectangle only when it accepts the stored one. placed_ records that the window already has a
  // position.
  if (auto r = StoredWindowPlacement(showCmd, normpos, screen.width(), screen.height())) {
    setGeometry(r->Left, r->Top, r->Width, r->Height);
    placed_ = true;
  }
  // Maximizing depends only on ShowCmd, so it happens even when the stored rectangle was refused.
  if (showCmd == "3") setWindowState(windowState() | Qt::WindowMaximized);
}


bool TMainForm::SaveLayoutAs(const QString& name) {
  // Blank names are refused. The name is trimmed, so " Moon " and "Moon" write the same section.
  if (name.trimmed().isEmpty()) return false;
  IniFile layout(LayoutFile());
  layout.Load();
  // Each named layout is its own section, "Layout <name>", so saving under an existing name
  // replaces it.
  layout.Set("Layout " + name.trimmed().toStdString(), "State", saveState().toBase64().toStdString());
  try {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(LayoutFile()).parent_path(), ec);
    layout.Save();
  } catch (const std::exception&) {
    CALLMessagedlg(*session_, kApplicationTitle, "Layout saving failed");
    return false;
  }
  return true;
}

void TMainForm::tLayoutSaveClick() {
  bool ok = false;
  const QString name = QInputDialog::getText(this, "Save Layout", "Save current layout as:", QLineEdit::Normal, "", &ok);
  // Cancelling leaves ok false and nothing is saved. An empty entry still reaches SaveLayoutAs,
  // which refuses it.
  if (ok) SaveLayoutAs(name);
}

QStringList TMainForm::LayoutNames() const {
  IniFile layout(LayoutFile());
  QStringList names;
  if (!layout.Load()) return names;
  for (const auto& section : layout.Sections())
    if (section.rfind("Layout ", 0) == 0) names << QString::fromStdString(section.substr(7));
  return names;
}

void TMainForm::tLayoutsClick(const QString& name) {
  IniFile layout(LayoutFile());
  if (!layout.Load()) return;
  // An unknown name restores nothing, but the panels are still applied for the selected tab.
  if (auto state = layout.Get("Layout " + name.toStdString(), "State"))
    restoreState(QByteArray::fromBase64(QByteArray::fromStdString(*state)));
  ApplyPanels(session_->SelectedTab);
}

}  // namespace lumivane
