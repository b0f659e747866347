// The export panel's buttons: the registered sequence (AVI, SER, numbered BMP, or PNG
// single-frame stacks) and the integrated sequence, each asked for a file and run as a stage
// with progress and cancel.
#pragma once
#include <QObject>
#include <QString>

namespace lumivane {

class Session;
class TMainForm;

class ExportController : public QObject {
  Q_OBJECT
 public:
  ExportController(TMainForm& form, Session& session);

  // The buttons without their dialog (the path as chosen); false when nothing was started.
  bool RegisterAVIAs(const QString& path);
  bool IntegratedAs(const QString& path);

 private:
  QString AskFile(bool integrated);
  bool Ready();

  TMainForm& form_;
  Session& s_;
};

}  // namespace lumivane
