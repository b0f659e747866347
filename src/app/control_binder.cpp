/*
 * Keeps Qt widgets and the named values of a Controls object in step both ways. BindTree binds
 * each widget whose object name Controls knows, under its canonical name. Bind copies range, step
 * and hint from the control's info and connects the widget's change signal to the matching
 * Controls setter with Origin::User. The observer registered in the constructor routes every
 * change of a bound control to ShowValue, which writes with signals blocked so a shown value is
 * not sent back as a user edit; the destructor unregisters that observer.
 */
#include "app/control_binder.hpp"

#include "app/language.hpp"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QThread>

#include "session/controls.hpp"

namespace lumivane {

namespace {
// Only direct child radio buttons count, and their order among the children is the index sent to
// SetIndex.
QList<QRadioButton*> RadiosOf(QGroupBox* g) { return g->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly); }
}  // namespace

ControlBinder::ControlBinder(Controls& controls, QObject* parent) : QObject(parent), controls_(controls) {
  // The observer can be called from any thread, while widgets must be touched on the binder's
  // thread, so calls from elsewhere are queued, with the name captured by value. The Origin is
  // ignored, so even the binder's own changes are shown again.
  observer_ = controls_.Observe([this](const std::string& name, Origin) {
    if (!widgets_.count(name)) return;
    if (QThread::currentThread() == thread()) ShowValue(name);
    else QMetaObject::invokeMethod(this, [this, name] { ShowValue(name); }, Qt::QueuedConnection);
  });
}

ControlBinder::~ControlBinder() { controls_.Unobserve(observer_); }

// Returns the number of widgets newly bound, and the root itself is checked too. The first widget
// found for a canonical name wins; an entry whose widget pointer has gone null is bound again.
int ControlBinder::BindTree(QWidget* root) {
  int bound = 0;
  QList<QWidget*> all = root->findChildren<QWidget*>();
  all.prepend(root);
  for (QWidget* w : all) {
    const std::string name = w->objectName().toStdString();
    if (name.empty() || !controls_.Has(name)) continue;
    const std::string canonical = controls_.CanonicalName(name);
    if (widgets_.count(canonical) && widgets_[canonical]) continue;
    Bind(w, canonical);
    ++bound;
  }
  return bound;
}

// Any alias that Controls resolves to the same canonical name finds the widget; returns null when
// the name is unbound or its widget is gone.
QWidget* ControlBinder::WidgetFor(const std::string& controlName) const {
  auto it = widgets_.find(controls_.CanonicalName(controlName));
  return it == widgets_.end() ? nullptr : it->second.data();
}

void ControlBinder::Bind(QWidget* w, const std::string& name) {
  widgets_[name] = w;
  const ControlInfo info = controls_.Info(name);
  if (!info.Hint.empty() && w->toolTip().isEmpty()) w->setToolTip(QString::fromStdString(info.Hint));
  // The group box branch comes first and the generic button branch last, because check boxes and
  // radio buttons are also QAbstractButtons. A radio reports only when it turns on, so one click
  // gives one SetIndex.
  if (auto* g = qobject_cast<QGroupBox*>(w)) {
    const auto radios = RadiosOf(g);
    for (int i = 0; i < radios.size(); ++i)
      connect(radios[i], &QRadioButton::toggled, this, [this, name, i](bool on) {
        if (on) controls_.SetIndex(name, i, Origin::User);
      });
  } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
    // ControlInfo holds doubles; for a QSpinBox they are truncated to int.
    spin->setRange(static_cast<int>(info.Min), static_cast<int>(info.Max));
    spin->setSingleStep(static_cast<int>(info.Step));
    connect(spin, &QSpinBox::valueChanged, this, [this, name](int v) { controls_.SetInt(name, v, Origin::User); });
  } else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(w)) {
    dspin->setDecimals(info.Decimals);
    dspin->setRange(info.Min, info.Max);
    dspin->setSingleStep(info.Step);
    connect(dspin, &QDoubleSpinBox::valueChanged, this,
            [this, name](double v) { controls_.SetDouble(name, v, Origin::User); });
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    connect(combo, &QComboBox::currentIndexChanged, this,
            [this, name](int i) { controls_.SetIndex(name, i, Origin::User); });
  } else if (auto* slider = qobject_cast<QSlider*>(w)) {
    connect(slider, &QSlider::valueChanged, this,
            [this, name](int v) { controls_.SetSliderPosition(name, v, Origin::User); });
  } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    // Only Enter or focus loss sends the text, not each keystroke.
    connect(edit, &QLineEdit::editingFinished, this,
            [this, name, edit] { controls_.SetText(name, edit->text().toStdString(), Origin::User); });
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    button->setCheckable(true);
    connect(button, &QAbstractButton::toggled, this,
            [this, name](bool on) { controls_.SetChecked(name, on, Origin::User); });
  }
  // Loads the current value into the newly connected widget; blocked signals keep it from echoing
  // back.
  ShowValue(name);
}

void ControlBinder::ShowValue(const std::string& name) {
  // operator[] leaves a null entry for a name that was never bound, which then returns at once.
  QWidget* w = widgets_[name];
  if (!w) return;
  // Blocking the group box does not block its radios, hence a blocker for each radio. An index
  // matching no radio unchecks them all.
  QSignalBlocker block(w);
  if (auto* g = qobject_cast<QGroupBox*>(w)) {
    const auto radios = RadiosOf(g);
    const int index = controls_.Index(name);
    for (int i = 0; i < radios.size(); ++i) {
      QSignalBlocker b(radios[i]);
      radios[i]->setChecked(i == index);
    }
  } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
    // The range is read again on each call and set before the value, so a new value is not clamped
    // to old limits.
    const ControlInfo range = controls_.Info(name);
    spin->setRange(static_cast<int>(range.Min), static_cast<int>(range.Max));
    spin->setValue(controls_.Int(name));
  } else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(w)) {
    const ControlInfo range = controls_.Info(name);
    dspin->setRange(range.Min, range.Max);
    dspin->setValue(controls_.Double(name));
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    // A list of a different length is always rebuilt. A same-length list is compared item by item
    // only when its first item carries the core's text under UserRole + 1; if the core renames
    // item 2, the texts differ and the list is refilled.
    const auto items = controls_.Items(name);
    bool same = combo->count() == static_cast<int>(items.size());
    // Lists the binder filled follow the core's texts (an item renamed); lists the page
    // filled keep their own.
    for (int i = 0; same && i < combo->count() && combo->itemData(0, Qt::UserRole + 1).isValid(); ++i)
      same = combo->itemData(i, Qt::UserRole + 1).toString().toStdString() == items[size_t(i)];
    if (!same) {
      combo->clear();
      for (const auto& it : items) {
        combo->addItem(QString::fromStdString(it));
        combo->setItemData(combo->count() - 1, QString::fromStdString(it), Qt::UserRole + 1);  // the core's text
      }
    }
    combo->setCurrentIndex(controls_.Index(name));
  } else if (auto* slider = qobject_cast<QSlider*>(w)) {
    SliderState s = controls_.Slider(name);
    slider->setRange(s.Min, s.Max);
    slider->setValue(s.Position);
  } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    // A new text shows from its start (an object name is often longer than the field).
    if (const QString text = QString::fromStdString(controls_.Text(name)); edit->text() != text) {
      edit->setText(text);
      edit->setCursorPosition(0);
    }
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    button->setChecked(controls_.Checked(name));
  }
  // Check boxes show the caption the core gives them (e.g. "Colour(Debayer_Active)").
  const ControlInfo info = controls_.Info(name);
  // A non-empty hint is applied on every call, whereas Bind set the plain tooltip only on a widget
  // that had none.
  if (auto* check = qobject_cast<QCheckBox*>(w); check && !info.Caption.empty())
    SetTranslatedText(check, QString::fromStdString(info.Caption));
  if (!info.Hint.empty()) SetTranslatedTip(w, QString::fromStdString(info.Hint));
}

}  // namespace lumivane
