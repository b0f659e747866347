/*
 * Switches the interface language at run time and translates widgets that already exist. Collect
 * walks a root widget and all its descendants. For each translatable text it hands a visitor a
 * getter and a setter: tooltips, button and label texts, titles, tab, list item and header texts,
 * and action texts. Each text keeps two dynamic properties, its English source and the text last
 * shown. Switch uses them to tell a text the program replaced from one that Switch set itself.
 * SetTranslatedText and SetTranslatedTip store both properties whenever the program sets a text.
 */
#include "app/language.hpp"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QTabBar>
#include <QTableWidget>
#include <QTranslator>
#include <functional>

#include "app/image_view.hpp"

namespace lumivane {

namespace {

// A widget whose property is true is skipped by Collect. Its children are still visited, since
// they appear separately in the list.
const char* const kProgramText = "lvProgramText";

// One translatable text of a widget: how to read it and how to set it.
struct TextSlot {
  // The object that holds the remembered properties: the widget, or the action for action texts.
  QObject* Owner;
  QString Key;  // property names that keep the English text and the text last shown
  std::function<QString()> Get;
  std::function<void(const QString&)> Set;
};

void Collect(QWidget* root, const std::function<void(TextSlot)>& visit) {
  auto texts = [&](QObject* o, const QString& key, std::function<QString()> get, std::function<void(const QString&)> set) {
    visit({o, key, std::move(get), std::move(set)});
  };
  // findChildren searches recursively. The root is put in front so its own texts are included.
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  widgets.prepend(root);
  for (QWidget* w : widgets) {
    if (w->property(kProgramText).toBool()) continue;
    texts(w, "tip", [w] { return w->toolTip(); }, [w](const QString& t) { w->setToolTip(t); });
    if (auto* b = qobject_cast<QAbstractButton*>(w)) texts(w, "text", [b] { return b->text(); }, [b](const QString& t) { b->setText(t); });
    if (auto* l = qobject_cast<QLabel*>(w)) texts(w, "text", [l] { return l->text(); }, [l](const QString& t) { l->setText(t); });
    if (auto* g = qobject_cast<QGroupBox*>(w)) texts(w, "title", [g] { return g->title(); }, [g](const QString& t) { g->setTitle(t); });
    if (auto* d = qobject_cast<QDockWidget*>(w))
      texts(w, "title", [d] { return d->windowTitle(); }, [d](const QString& t) { d->setWindowTitle(t); });
    if (auto* m = qobject_cast<QMenu*>(w)) texts(w, "title", [m] { return m->title(); }, [m](const QString& t) { m->setTitle(t); });
    if (auto* v = qobject_cast<ImageView*>(w))
      texts(w, "placeholder", [v] { return v->Placeholder(); }, [v](const QString& t) { v->SetPlaceholder(t); });
    if (auto* bar = qobject_cast<QTabBar*>(w))
      for (int i = 0; i < bar->count(); ++i)
        texts(w, "tab" + QString::number(i), [bar, i] { return bar->tabText(i); }, [bar, i](const QString& t) { bar->setTabText(i, t); });
    if (auto* list = qobject_cast<QListWidget*>(w))
      for (int i = 0; i < list->count(); ++i)
        texts(w, "item" + QString::number(i), [list, i] { return list->item(i)->text(); },
              [list, i](const QString& t) { list->item(i)->setText(t); });
    if (auto* table = qobject_cast<QTableWidget*>(w))
      for (int i = 0; i < table->columnCount(); ++i)
        if (table->horizontalHeaderItem(i))
          texts(w, "col" + QString::number(i), [table, i] { return table->horizontalHeaderItem(i)->text(); },
                [table, i](const QString& t) { table->horizontalHeaderItem(i)->setText(t); });
    for (QAction* a : w->actions()) {
      if (a->isSeparator()) continue;
      texts(a, "text", [a] { return a->text(); }, [a](const QString& t) { a->setText(t); });
      // An action tooltip equal to the action's text reads as empty and is left alone. The setter
      // ignores empty text, so such a tooltip is never cleared.
      texts(a, "tip", [a] { return a->toolTip() == a->text() ? QString() : a->toolTip(); }, [a](const QString& t) {
        if (!t.isEmpty()) a->setToolTip(t);
      });
    }
  }
}

// A text worth translating: has a letter.
bool Wordy(const QString& t) {
  // One letter is enough. A text such as "100 %" is kept unchanged.
  for (QChar c : t)
    if (c.isLetter()) return true;
  return false;
}

const char* const kSource = "lvSource_";
const char* const kShown = "lvShown_";

}  // namespace

void MarkProgramText(QWidget* w) { w->setProperty(kProgramText, true); }

namespace {
// Property names are the prefix plus the key, for example lvSource_text and lvShown_text.
void Remember(QObject* o, const char* key, const QString& english, const QString& shown) {
  o->setProperty((QByteArray(kSource) + key).constData(), english);
  o->setProperty((QByteArray(kShown) + key).constData(), shown);
}
}  // namespace

void SetTranslatedText(QAbstractButton* b, const QString& english) {
  // Both properties are stored, so a later Switch treats the shown text as its own and translates
  // again from english.
  const QString shown = Tr(english.toUtf8().constData());
  Remember(b, "text", english, shown);
  if (b->text() != shown) b->setText(shown);
}

void SetTranslatedTip(QWidget* w, const QString& english) {
  const QString shown = Tr(english.toUtf8().constData());
  Remember(w, "tip", english, shown);
  if (w->toolTip() != shown) w->setToolTip(shown);
}

QString LanguagesFolder() {
  const QString bin = QCoreApplication::applicationDirPath();
  const QString beside = bin + "/languages";
  // A languages folder beside the executable is preferred. Otherwise the installed share folder
  // relative to it is used.
  return QDir(beside).exists() ? beside : bin + "/../share/lumivane/languages";
}

QStringList AvailableLanguages(const QString& folder) {
  // English comes first because it needs no file. A file named for en is not listed twice.
  QStringList codes{"en"};
  for (const QString& f : QDir(folder).entryList({"lumivane_*.qm"}, QDir::Files, QDir::Name)) {
    // The code is the part between the 9-character "lumivane_" prefix and the 3-character ".qm"
    // extension: lumivane_de.qm gives de.
    const QString code = f.mid(9, f.size() - 9 - 3);
    if (!codes.contains(code)) codes << code;
  }
  return codes;
}

QString LanguageName(const QString& code) {
  if (code == "en") return "English";
  const QString name = QLocale(code).nativeLanguageName();
  // The native name with its first letter capitalised. When the locale gives no name, the code
  // itself is used.
  return name.isEmpty() ? code : name.left(1).toUpper() + name.mid(1);
}

WindowLanguage::WindowLanguage(QString folder) : folder_(std::move(folder)) {}

WindowLanguage::~WindowLanguage() {
  for (QTranslator* t : {own_, qt_})
    if (t) {
      QCoreApplication::removeTranslator(t);
      delete t;
    }
}

bool WindowLanguage::Switch(const QString& code, QWidget* root) {
  // Both new translators are loaded before the old ones are removed, so a failed load leaves the
  // current language in place.
  auto* own = new QTranslator;
  auto* qt = new QTranslator;
  if (code != "en") {
    if (!own->load("lumivane_" + code, folder_)) {
      delete own;
      delete qt;
      return false;
    }
    // A missing Qt translation is not an error. Only the program's own file must load.
    if (!qt->load("qtbase_" + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      delete qt;
      qt = nullptr;
    }
  }
  for (QTranslator* t : {own_, qt_})
    if (t) {
      QCoreApplication::removeTranslator(t);
      delete t;
    }
  // For English the new translators are deleted unused and none is installed.
  own_ = code == "en" ? (delete own, nullptr) : own;
  qt_ = code == "en" ? (delete qt, nullptr) : qt;
  if (own_) QCoreApplication::installTranslator(own_);
  if (qt_) QCoreApplication::installTranslator(qt_);
  current_ = code;
  // A text the program changed since it was last translated is left to the program.
  Collect(root, [](const TextSlot& slot) {
    const QByteArray source = (kSource + slot.Key).toUtf8(), shown = (kShown + slot.Key).toUtf8();
    const QString now = slot.Get();
    QVariant english = slot.Owner->property(source.constData());
    // The source is taken again from the widget when none is stored, or when the text now shown
    // differs from the one last set. A label the program set to a new text after the last switch
    // thus gets that text as its source.
    if (!english.isValid() || now != slot.Owner->property(shown.constData()).toString()) {
      english = now;
      slot.Owner->setProperty(source.constData(), now);
    }
    const QString text = english.toString();
    // Texts without a letter are kept as they are.
    const QString translated = Wordy(text) ? Tr(text.toUtf8().constData()) : text;
    // The text is set only when it differs. The shown property is stored either way for the next
    // switch.
    if (translated != now) slot.Set(translated);
    slot.Owner->setProperty(shown.constData(), translated);
  });
  return true;
}

QStringList WindowLanguage::SourceTexts(QWidget* root) {
  QStringList texts;
  // Each distinct text is listed once. The remembered English is preferred over the text shown,
  // which may be a translation.
  Collect(root, [&](const TextSlot& slot) {
    const QVariant english = slot.Owner->property((kSource + slot.Key).toUtf8().constData());
    const QString t = english.isValid() ? english.toString() : slot.Get();
    if (Wordy(t) && !texts.contains(t)) texts << t;
  });
  return texts;
}

}  // namespace lumivane
