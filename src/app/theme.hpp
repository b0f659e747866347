// The window's colours: the desktop's own, a dark palette for night use, or a red one that
// keeps the eyes dark-adapted at the telescope.
#pragma once
#include <QString>

namespace lumivane {

enum class Theme { Desktop = 0, Dark = 1, RedNight = 2 };

// "desktop", "dark", "red"; unknown names read as Desktop.
QString ThemeKey(Theme theme);
Theme ThemeFromKey(const QString& key);

// Applies `theme` to the whole application.
void ApplyTheme(Theme theme);

}  // namespace lumivane
