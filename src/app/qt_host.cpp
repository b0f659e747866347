/*
 * Carries out the core's host requests on the window thread, whichever thread makes them. Status
 * text, progress, title, memory text, attention, sound and info panels are posted and return at
 * once. ShowMessage and RunOnMainThread block their caller until the window thread has finished.
 * Info panels are created on first use, one per kind, and hidden by a single-shot timer per kind.
 */
#include "app/qt_host.hpp"

#include "app/language.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QThread>
#include <QTimer>

namespace lumivane {

QtHost::QtHost(QtHostWidgets widgets, QObject* parent) : QObject(parent), w_(widgets) {}

void QtHost::OnWindowThread(std::function<void()> fn) {
  // Off the window thread the call returns before fn runs, so each caller's lambda captures its
  // data by value.
  if (QThread::currentThread() == thread()) fn();
  else QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

MessageAnswer QtHost::ShowMessage(const Message& message) {
  if (QThread::currentThread() == thread()) return AskHere(message);
  MessageAnswer answer;
  // The blocking call keeps answer and message alive until AskHere has returned.
  QMetaObject::invokeMethod(this, [&] { answer = AskHere(message); }, Qt::BlockingQueuedConnection);
  return answer;
}

MessageAnswer QtHost::AskHere(const Message& m) {
  // When responder_ is set, it answers instead of a dialog.
  if (responder_) return responder_(m);
  QMessageBox box(w_.Window);
  box.setWindowTitle(Tr(m.Title.c_str()));
  box.setText(Tr(m.Text.c_str()));
  // The information icon is used only when the buttons are exactly OK.
  box.setIcon(m.Buttons == kButtonsOK ? QMessageBox::Information : QMessageBox::Question);
  QMessageBox::StandardButtons buttons;
  // Bits 1, 2, 4 and 8 select Yes, No, Ok and Cancel: 3 gives Yes and No, and 0 falls back to Ok.
  if (m.Buttons & 1) buttons |= QMessageBox::Yes;
  if (m.Buttons & 2) buttons |= QMessageBox::No;
  if (m.Buttons & 4) buttons |= QMessageBox::Ok;
  if (m.Buttons & 8) buttons |= QMessageBox::Cancel;
  if (!buttons) buttons = QMessageBox::Ok;
  box.setStandardButtons(buttons);
  QCheckBox* check = nullptr;
  if (m.WithCheck) {
    check = new QCheckBox(Tr(m.CheckText.c_str()));
    check->setObjectName("chkCustom");
    box.setCheckBox(check);
  }
  const int pressed = box.exec();
  MessageAnswer a;
  switch (pressed) {
    case QMessageBox::Yes: a.Result = kResultYes; break;
    case QMessageBox::No: a.Result = kResultNo; break;
    case QMessageBox::Cancel: a.Result = kResultCancel; break;
    case QMessageBox::Ok: a.Result = kResultOK; break;
    default: a.Result = DefaultAnswer(m.Buttons, false);  // closed with Escape or the frame
  }
  // Checked is false when no check box was shown.
  a.Checked = check && check->isChecked();
  return a;
}

void QtHost::SetStatusText(int field, const std::string& text) {
  // Fixed texts of the core show in the window's language; texts with numbers stay as made.
  OnWindowThread([this, field, text] {
    // An unknown field number is ignored.
    QLabel* label = field == kStatusActivity ? w_.Activity : field == kStatusSummary ? w_.Summary
                    : field == kStatusTime   ? w_.Time : nullptr;
    if (label) label->setText(Tr(text.c_str()));
  });
}

void QtHost::SetProgress(int position, int maximum) {
  OnWindowThread([this, position, maximum] {
    if (!w_.Progress) return;
    w_.Progress->setMaximum(maximum > 0 ? maximum : 1);
    // The maximum is kept at 1 or more and the position at 0 or more, not past a positive maximum:
    // (15, 10) shows 10 of 10 and (-3, 10) shows 0 of 10.
    w_.Progress->setValue(position < 0 ? 0 : (maximum > 0 && position > maximum ? maximum : position));
  });
}

void QtHost::SetTitle(const std::string& title) {
  // The text is converted on the caller's thread before it is posted.
  OnWindowThread([this, t = QString::fromStdString(title)] {
    if (w_.Window) w_.Window->setWindowTitle(t);
  });
}

void QtHost::ShowMemory(const std::string& text) {
  OnWindowThread([this, t = QString::fromStdString(text)] {
    if (w_.Memory) w_.Memory->setText(t);
  });
}

void QtHost::Attention() {
  OnWindowThread([this] {
    // The alert is raised only while the window is not active.
    if (w_.Window && !w_.Window->isActiveWindow()) QApplication::alert(w_.Window);
  });
}

void QtHost::PlaySound(Sound) {
  // Every sound kind gives the same system beep.
  OnWindowThread([] { QApplication::beep(); });
}

}  // namespace lumivane

namespace lumivane {

void QtHost::RunOnMainThread(const std::function<void()>& fn) {
  if (QThread::currentThread() == thread()) fn();
  else QMetaObject::invokeMethod(this, [&fn] { fn(); }, Qt::BlockingQueuedConnection);
}

QLabel* QtHost::InfoPanel(int kind) {
  // A QPointer becomes null if its panel was deleted, and a new panel is then made.
  QPointer<QLabel>& panel = infoPanels_[kind];
  if (!panel && w_.Window) {
    panel = new QLabel(w_.Window);
    panel->setObjectName(QString("IAsemipanel%1").arg(kind));
    panel->setStyleSheet("background: rgba(255, 255, 210, 220); border: 1px solid #808080; padding: 2px;");
    panel->setAlignment(Qt::AlignCenter);
    panel->move(200, 120);  // kind 3 keeps this place; kinds 1 and 4 go to the corner
  }
  return panel;
}

void QtHost::ShowInfoPanel(int kind, const std::string& text, int seconds) {
  // Only kinds 1, 3 and 4 show a panel; any other kind is ignored.
  if (kind != 1 && kind != 3 && kind != 4) return;
  OnWindowThread([this, kind, t = QString::fromStdString(text), seconds] {
    QLabel* panel = InfoPanel(kind);
    if (!panel) return;
    if (kind != 3) panel->move(0, 0);
    // The width allows 8 pixels per character plus 20: ten characters give 100 pixels.
    panel->resize(static_cast<int>(t.size()) * 8 + 20, panel->sizeHint().height());
    panel->setText(t);
    panel->show();
    panel->raise();
    // With seconds of 0 or less the panel stays shown. Otherwise the kind's one timer restarts, so
    // new text gets the full time again.
    if (seconds > 0) {
      QTimer*& timer = infoTimers_[kind];
      if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, kind] {
          // The panel may be gone by the time the timer fires, and then nothing is hidden.
          if (QLabel* p = infoPanels_[kind]) p->hide();
        });
      }
      timer->start(seconds * 1000);
    }
  });
}

}  // namespace lumivane
