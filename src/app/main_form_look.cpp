// The window's language and colours: chosen on the About page or in the View menu, kept
// per user in the key store (section "Window").
#include <QActionGroup>
#include <QComboBox>
#include <QMenu>
#include <QScrollArea>

#include "app/language.hpp"
#include "app/main_form.hpp"
#include "app/theme.hpp"
#include "session/key_store.hpp"

namespace lumivane {

namespace {
// The position in this list is the Theme value that SetTheme casts an index to. The combo box and
// the menu are both filled in this order, so combo index, action data and Theme agree.
const char* const kThemeNames[] = {"Desktop colours", "Dark", "Red night vision"};
}

void TMainForm::BuildLookControls(QMenu* viewMenu, QComboBox* languages, QComboBox* themes) {
  language_ = std::make_unique<WindowLanguage>(LanguagesFolder());
  Languagelist = languages;
  ThemeList = themes;
  for (const QString& code : AvailableLanguages(LanguagesFolder())) languages->addItem(LanguageName(code), code);
  for (const char* name : kThemeNames) themes->addItem(name);
  // activated is emitted only for a user's choice, not for setCurrentIndex. The handlers therefore
  // call setCurrentIndex without starting a loop.
  connect(languages, &QComboBox::activated, this, [this](int i) { LanguagelistClick(Languagelist->itemData(i).toString()); });
  connect(themes, &QComboBox::activated, this, [this](int i) { SetTheme(i); });

  auto* languageMenu = viewMenu->addMenu("Language");
  languageMenu->setObjectName("LanguageMenu");
  auto* languageGroup = new QActionGroup(languageMenu);
  // The menu is built from the combo box's entries, so both list the same languages, with the
  // language code kept as item data.
  for (int i = 0; i < languages->count(); ++i) {
    const QString code = languages->itemData(i).toString();
    QAction* a = languageMenu->addAction(languages->itemText(i), this, [this, code] { LanguagelistClick(code); });
    a->setCheckable(true);
    a->setData(code);
    languageGroup->addAction(a);
  }
  auto* themeMenu = viewMenu->addMenu("Colours");
  themeMenu->setObjectName("ThemeMenu");
  auto* themeGroup = new QActionGroup(themeMenu);
  // Three, the number of entries in kThemeNames.
  for (int i = 0; i < 3; ++i) {
    QAction* a = themeMenu->addAction(kThemeNames[i], this, [this, i] { SetTheme(i); });
    a->setCheckable(true);
    a->setData(i);
    themeGroup->addAction(a);
  }
  // first is the language menu and second the colours menu. The handlers below tick the matching
  // action through this pair.
  lookMenus_ = {languageMenu, themeMenu};
}

void TMainForm::LanguagelistClick(const QString& code) {
  // When the switch fails, nothing is stored and both lists keep their previous choice.
  if (!language_->Switch(code, this)) {
    CALLMessagedlg(*session_, kApplicationTitle, "The language file cannot be loaded: " + code.toStdString());
    return;
  }
  session_->KeyStore.Set("Window", "Language", code.toStdString());
  Languagelist->setCurrentIndex(Languagelist->findData(code));
  for (QAction* a : lookMenus_.first->actions()) a->setChecked(a->data().toString() == code);
  RetranslateDynamicTexts();
  // Translated texts change the width the side columns need, so every column marked lvSideColumn
  // is fitted again.
  for (QScrollArea* column : findChildren<QScrollArea*>())
    if (column->property("lvSideColumn").toBool()) FitSideColumn(column);
}

void TMainForm::SetTheme(int theme) {
  ApplyTheme(static_cast<Theme>(theme));
  session_->KeyStore.Set("Window", "Theme", ThemeKey(static_cast<Theme>(theme)).toStdString());
  ThemeList->setCurrentIndex(theme);
  for (QAction* a : lookMenus_.second->actions()) a->setChecked(a->data().toInt() == theme);
}

void TMainForm::RestoreLook() {
  // The theme is restored first. "desktop" is the key used when none has been stored.
  SetTheme(static_cast<int>(ThemeFromKey(QString::fromStdString(session_->KeyStore.Get("Window", "Theme", "desktop")))));
  const QString code = QString::fromStdString(session_->KeyStore.Get("Window", "Language", "en"));
  // English is loaded directly when it is the stored language, and also as the fallback when the
  // stored language cannot be loaded.
  if (code == "en" || !language_->Switch(code, this)) language_->Switch("en", this);
  // findData gives -1 for a code that is not listed; std::max then selects the first entry.
  Languagelist->setCurrentIndex(std::max(0, Languagelist->findData(language_->Current())));
  for (QAction* a : lookMenus_.first->actions()) a->setChecked(a->data().toString() == language_->Current());
}

}  // namespace lumivane
