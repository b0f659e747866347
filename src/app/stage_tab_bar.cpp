/*
 * A tab bar that lets each tab have its own fill colour and paints the label in black or white,
 * whichever is readable on it. Colours are kept in a vector indexed by tab that grows on demand.
 * Tabs with an invalid or missing colour keep the style's own look.
 */
#include "app/stage_tab_bar.hpp"

#include <QStyleOptionTab>
#include <QStylePainter>

namespace lumivane {

// The packed value has red in the low byte, so 0x0000FF gives pure red and 0xFF0000 pure blue.
QColor ColourFromBgr(unsigned bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

StageTabBar::StageTabBar(QWidget* parent) : QTabBar(parent) {}

void StageTabBar::SetTabColour(int index, QColor colour) {
  if (index < 0) return;
  // Growing the vector fills skipped indices with invalid colours, which paint as uncoloured.
  if (colours_.size() <= index) colours_.resize(index + 1);
  colours_[index] = colour;
  update();
}

QColor StageTabBar::TabColour(int index) const { return index >= 0 && index < colours_.size() ? colours_[index] : QColor(); }

void StageTabBar::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  for (int i = 0; i < count(); ++i) {
    QStyleOptionTab option;
    initStyleOption(&option, i);
    if (i < colours_.size() && colours_[i].isValid()) {
      painter.fillRect(option.rect.adjusted(1, 1, -1, 0), colours_[i]);
      // The label stays readable on the tab's colour whatever the palette.
      const QColor text = colours_[i].lightness() > 128 ? Qt::black : Qt::white;
      for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        option.palette.setColor(group, QPalette::WindowText, group == QPalette::Disabled ? text.lighter(160) : text);
      option.palette.setColor(QPalette::ButtonText, text);
    }
    painter.drawControl(QStyle::CE_TabBarTabLabel, option);
  }
}

}  // namespace lumivane
