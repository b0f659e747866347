// The macro/batch window: the macro text with its saved macros, the ">>" items that append
// the stages' commands with the presets chosen on the pages, the finishing functions, the
// recordings of the batch, and RUN with its progress, on the engine thread.
#pragma once
#include <QObject>
#include <QStringList>
#include <memory>

class QDockWidget;
class QMainWindow;

namespace lumivane {

class Session;
class TMainForm;
namespace batch {
struct BatchOutcome;
enum class CommandKind;
}

// The window's widgets, as a floating dock of `window` (hidden).
QDockWidget* BuildBatchWindow(QMainWindow& window);

class BatchController : public QObject {
  Q_OBJECT
 public:
  BatchController(TMainForm& form, Session& session);

  // ADD FILES without its dialog, and RUN; false when the run did not start.
  void SetFiles(const QStringList& files);
  bool Run();
  // The failures of the last run, one line each (recording: command: message).
  QStringList Failures() const { return failures_; }

 private:
  void Append(const QString& line);
  void FillLists();
  void SaveMacro();
  void LoadMacro(const QString& name);
  void FunctionChanged();
  batch::CommandKind Function() const;  // the command of the function chosen
  void Finished();

  TMainForm& form_;
  Session& s_;
  QStringList files_, failures_;
  std::shared_ptr<batch::BatchOutcome> outcome_;
};

}  // namespace lumivane
