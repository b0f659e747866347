/*
 * Switches the whole application between the desktop's own style and palette and two Fusion
 * palettes, dark and red. The first ApplyTheme call records the desktop style name and palette in
 * a static, so a later switch back to Desktop restores them.
 */
#include "app/theme.hpp"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace lumivane {

namespace {

// Builds a full palette from five colours. The window colour also fills buttons, alternate rows
// and tooltips, the light and dark shades derive from it, and disabled text uses `disabled`.
QPalette Palette(QColor window, QColor base, QColor text, QColor highlight, QColor disabled) {
  QPalette p;
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::AlternateBase, window);
  p.setColor(QPalette::ToolTipBase, window);
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::PlaceholderText, disabled);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, window);
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::BrightText, highlight.lighter(150));
  p.setColor(QPalette::Link, highlight);
  p.setColor(QPalette::Highlight, highlight);
  // Highlighted text takes the base colour so that it stands out on the highlight.
  p.setColor(QPalette::HighlightedText, base);
  p.setColor(QPalette::Light, window.lighter(150));
  p.setColor(QPalette::Midlight, window.lighter(125));
  p.setColor(QPalette::Mid, window.darker(120));
  p.setColor(QPalette::Dark, window.darker(150));
  p.setColor(QPalette::Shadow, Qt::black);
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, disabled);
  return p;
}

struct DesktopLook {
  QString Style;
  QPalette Colours;
  bool Saved = false;
};

// This function-local static is created on first use, and there is one record for the whole
// process.
DesktopLook& Desktop() {
  static DesktopLook look;
  return look;
}

}  // namespace

QString ThemeKey(Theme theme) {
  switch (theme) {
    case Theme::Dark: return "dark";
    case Theme::RedNight: return "red";
    // Any other value, Desktop included, gives "desktop".
    default: return "desktop";
  }
}

Theme ThemeFromKey(const QString& key) {
  if (key == "dark") return Theme::Dark;
  if (key == "red") return Theme::RedNight;
  return Theme::Desktop;
}

void ApplyTheme(Theme theme) {
  DesktopLook& desktop = Desktop();
  // The desktop look is captured once, before any theme is applied, so later calls never record a
  // theme's own palette as the desktop look.
  if (!desktop.Saved) {
    desktop.Style = QApplication::style()->name();
    desktop.Colours = QApplication::palette();
    desktop.Saved = true;
  }
  if (theme == Theme::Desktop) {
    QApplication::setStyle(QStyleFactory::create(desktop.Style));
    QApplication::setPalette(desktop.Colours);
    return;
  }
  // Every theme other than Desktop uses Fusion, and anything that isn't Dark gets the red palette.
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  if (theme == Theme::Dark)
    QApplication::setPalette(Palette(QColor(45, 45, 48), QColor(30, 30, 32), QColor(220, 220, 220), QColor(70, 130, 200),
                                     QColor(120, 120, 120)));
  else
    QApplication::setPalette(Palette(QColor(20, 0, 0), QColor(8, 0, 0), QColor(200, 30, 30), QColor(120, 0, 0),
                                     QColor(100, 15, 15)));
}

}  // namespace lumivane
