// The window's languages: translation files "lumivane_<code>.qm" in the "languages" folder
// beside the program (Qt's translation system), English being the texts as written.
// Widgets keep their English text; switching walks the window and shows each text in the
// chosen language, so the switch takes effect at once.
#pragma once
#include <QCoreApplication>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QTranslator;
class QWidget;

namespace lumivane {

// A text of the window in the current language (context "Lumivane").
inline QString Tr(const char* english) { return QCoreApplication::translate("Lumivane", english); }

// A widget whose text the program writes as it goes (read-outs, counts): left out of the
// switch; the program writes it through Tr() itself.
void MarkProgramText(QWidget* w);

// Sets a button's caption or a widget's tooltip that the program changes as it goes, in
// the current language, so that a later switch still knows its English text.
void SetTranslatedText(QAbstractButton* b, const QString& english);
void SetTranslatedTip(QWidget* w, const QString& english);

// The "languages" folder: beside the program, or in its share folder once installed.
QString LanguagesFolder();
// Language codes with a translation file there, "en" first.
QStringList AvailableLanguages(const QString& folder);
// "English", "Deutsch", ...
QString LanguageName(const QString& code);

class WindowLanguage {
 public:
  explicit WindowLanguage(QString folder);
  ~WindowLanguage();

  // Loads `code` ("en" for the texts as written) and shows every text below `root` in it.
  // False when its file cannot be loaded (the language stays as it was).
  bool Switch(const QString& code, QWidget* root);
  const QString& Current() const { return current_; }
  // Every English text below `root` that the window shows (for completeness checks).
  static QStringList SourceTexts(QWidget* root);

 private:
  QString folder_;
  QString current_ = "en";
  QTranslator* own_ = nullptr;
  QTranslator* qt_ = nullptr;  // Qt's own dialogs and buttons
};

}  // namespace lumivane
