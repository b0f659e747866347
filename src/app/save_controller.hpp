// The Save buttons of the Stack and Wavelet pages and the quality list: the save dialogs
// with their filter lists, the last type and folder preselected, the save itself in the
// core (which asks before replacing a file).
#pragma once
#include <QObject>
#include <QString>

namespace lumivane {

class Session;
class TMainForm;

class SaveController : public QObject {
  Q_OBJECT
 public:
  SaveController(TMainForm& form, Session& session);

  // The dialogs; true when something was written.
  bool SaveStackClick();
  // The stack's dialog for a master dark or flat: the special FITS offered first, the one
  // type that keeps the stack's values (in the dark's unit) for loading back.
  bool SaveMasterClick(const QString& name);
  bool SaveWaveletClick();
  void QsaveClick();
  // The same without a dialog (entry: the dialog's filter entry, 1-based).
  bool SaveStackAs(const QString& path, int entry);
  bool SaveWaveletAs(const QString& path, int entry);
  // The closing question's Yes: the processed image when there is one, else the stack.
  bool SaveResult();

 private:
  bool Run(bool stack, const QString& path, int entry);
  bool Dialog(bool stack, int entry = 0, const QString& name = {});

  TMainForm& form_;
  Session& s_;
};

}  // namespace lumivane
