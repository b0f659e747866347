/*
 * Builds the floating Macro/Batch dock and drives it: each ">>" appends a macro line made by
 * batch::MacroLine from the preset name or text chosen, the function row saves and restores named
 * settings files, macros are saved and loaded by name, and RUN parses the macro text and runs it
 * over the chosen recordings as the "Batch" stage. Progress and the current command come back
 * through hooks that queue updates onto this controller, guarded by a QPointer. The outcome sits
 * in a shared_ptr written by the stage and read by Finished once StageFinished reports "Batch".
 * Run refuses an empty file list or a running stage.
 */
#include "app/batch_window.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <iterator>

#include "app/language.hpp"
#include "app/main_form.hpp"
#include "app/named_widget.hpp"
#include "batch/batch_run.hpp"
#include "platform/error.hpp"
#include "session/controls.hpp"
#include "session/session.hpp"
#include "session/settings_groups.hpp"

namespace lumivane {

namespace {

// The stages whose commands ">>" appends: the item's name, the caption, the preset list, the
// command.
struct StageItem {
  const char* Item;
  const char* Caption;
  const char* List;
  batch::CommandKind Kind;
};
// Item is the ">>" button's object name; List is both the control whose text is the chosen preset
// and, behind "Batch", the name of the label beside it. The order fixes the grid rows, and the
// extra widgets placed at rows 1 to 3 rely on Align, Limit and Stack staying there.
const StageItem kStageItems[] = {{"SpTBXItem24", "Estimate", "ESTIMATENAME", batch::CommandKind::Estimate},
                                 {"SpTBXItem26", "Align", "AlignName", batch::CommandKind::Align},
                                 {"SpTBXItem25", "Limit", "LIMITNAME", batch::CommandKind::Limit},
                                 {"SpTBXItem28", "Stack", "STACKNAME", batch::CommandKind::Stack},
                                 {"SpTBXItem32", "Wavelet", "WAVELETNAME", batch::CommandKind::Wavelet}};

// The finishing functions, in the order of FunctionName.
const std::pair<const char*, batch::CommandKind> kFunctions[] = {{"RGBALIGN", batch::CommandKind::ToolRgbAlign},
                                                                 {"RGBBALANCE", batch::CommandKind::ToolRgbBalance},
                                                                 {"MASK", batch::CommandKind::ToolMask},
                                                                 {"HISTOGRAM", batch::CommandKind::ToolHistogram},
                                                                 {"CONTRAST-BRIGHTNESS", batch::CommandKind::ToolContrast}};

// Named push button for the batch grid.
QPushButton* Button(const char* name, const char* text) { return Named(new QPushButton(text), name); }

}  // namespace

// The dock is added to the window, then made floating, sized and hidden, so it only appears when
// shown.
QDockWidget* BuildBatchWindow(QMainWindow& window) {
  auto* dock = Named(new QDockWidget("Macro/Batch window", &window), "ProgramSettings");
  auto* body = new QWidget;
  auto* layout = new QHBoxLayout(body);

  // The commands: a row per stage, the save names and formats, the functions.
  auto* commands = new QGroupBox("Commands");
  auto* grid = new QGridLayout(commands);
  int row = 0;
  // One grid row per stage: caption, chosen preset label and its ">>"; row ends at the count of
  // stage items.
  for (const StageItem& s : kStageItems) {
    grid->addWidget(new QLabel(s.Caption), row, 0);
    auto* chosen = Named(new QLabel, (std::string("Batch") + s.List).c_str());
    MarkProgramText(chosen);  // a preset's name, not a text of the program
    grid->addWidget(chosen, row, 1);
    grid->addWidget(Button(s.Item, ">>"), row, 3);
    ++row;
  }
  // Hard-wired rows: the Scanframes box sits on the Align row, the two frame counts on the Limit
  // and Stack rows.
  grid->addWidget(Named(new QCheckBox("Scanframes"), "MacroScanframes"), 1, 2);
  grid->addWidget(Named(new QSpinBox, "MacroLimitFrameno"), 2, 2);
  grid->addWidget(Named(new QSpinBox, "MacroStackFrameno"), 3, 2);
  grid->addWidget(new QLabel("Save stack"), row, 0);
  grid->addWidget(Named(new QLineEdit, "STACKSAVENAME"), row, 1);
  grid->addWidget(Named(new QComboBox, "Stacksavetype"), row, 2);
  // row is advanced as the last widget of each row is placed.
  grid->addWidget(Button("SpTBXItem30", ">>"), row++, 3);
  grid->addWidget(new QLabel("Save wavelet"), row, 0);
  grid->addWidget(Named(new QLineEdit, "WAVELETSAVENAME"), row, 1);
  grid->addWidget(Named(new QComboBox, "Waveletsavetype"), row, 2);
  grid->addWidget(Button("SpTBXItem27", ">>"), row++, 3);
  auto* function = Named(new QComboBox, "FunctionName");
  // The combo's items come from kFunctions in array order, so Function can map its index straight
  // back into that array.
  for (const auto& [name, kind] : kFunctions) function->addItem(name);
  grid->addWidget(function, row, 0);
  auto* setting = Named(new QComboBox, "FunctionSetting");
  setting->setEditable(true);
  grid->addWidget(setting, row, 1);
  grid->addWidget(Button("SaveFunction", "SAVE"), row, 2);
  grid->addWidget(Button("AddFunctiontoBatch", ">>"), row++, 3);
  // The stretch on the empty row after the last one keeps the rows packed at the top.
  grid->setRowStretch(row, 1);
  layout->addWidget(commands);

  // The macro.
  auto* macro = new QGroupBox("Macro");
  auto* m = new QVBoxLayout(macro);
  auto* text = Named(new QPlainTextEdit, "MacroListBox");
  text->setPlaceholderText("One command a line, e.g. Align-default");
  m->addWidget(text, 1);
  auto* names = new QHBoxLayout;
  names->addWidget(Named(new QComboBox, "MacroLoadname"), 1);
  auto* name = Named(new QLineEdit, "MacroSaveName");
  name->setPlaceholderText("Name");
  name->setMinimumWidth(120);
  names->addWidget(name, 1);
  names->addWidget(Button("SpTBXItem33", "SAVE"));
  names->addWidget(Button("SpTBXItem37", "Clear"));
  m->addLayout(names);
  layout->addWidget(macro, 1);

  // The recordings and the run.
  auto* run = new QGroupBox("Batch");
  auto* r = new QVBoxLayout(run);
  r->addWidget(Named(new QListWidget, "MacroSequencesFiles"), 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button("SpTBXItem35", "ADD FILES"));
  buttons->addWidget(Button("SpTBXItem36", "RUN"));
  r->addLayout(buttons);
  auto* progress = Named(new QProgressBar, "MacroProgress");
  progress->setFormat("Processed %v/%m files");
  // Range 0..0 would show a busy bar; raising the maximum to 1 leaves an empty 0 of 1 bar until
  // files are chosen.
  progress->setRange(0, 0);
  progress->setMaximum(1);
  progress->setValue(0);
  r->addWidget(progress);
  auto* label = Named(new QLabel, "MacroCommandLabel");
  MarkProgramText(label);
  label->setWordWrap(true);
  r->addWidget(label);
  auto* failures = Named(new QListWidget, "BatchFailures");
  failures->setToolTip("Recordings that failed, with the command and the reason");
  failures->setMaximumHeight(90);
  r->addWidget(failures);
  layout->addWidget(run, 1);

  dock->setWidget(body);
  window.addDockWidget(Qt::BottomDockWidgetArea, dock);
  dock->setFloating(true);
  dock->resize(980, 420);
  dock->hide();
  return dock;
}

BatchController::BatchController(TMainForm& form, Session& session) : QObject(&form), form_(form), s_(session) {
  auto* text = form.findChild<QPlainTextEdit*>("MacroListBox");
  // Like the panel helpers: a missing button is skipped; auto lets both member functions and
  // lambdas serve as slots.
  auto click = [&](const char* name, auto slot) {
    if (auto* b = form.findChild<QPushButton*>(name)) connect(b, &QPushButton::clicked, this, slot);
  };
  Controls& c = s_.Controls;
  for (const StageItem& item : kStageItems) {
    // Each lambda holds its own copy of the stage item.
    click(item.Item, [this, item] {
      Controls& k = s_.Controls;
      batch::CommandKind kind = item.Kind;
      // With Scanframes ticked, the Align row appends a Scanframes command instead.
      if (kind == batch::CommandKind::Align && k.Checked("MacroScanframes")) kind = batch::CommandKind::Scanframes;
      // Only Limit and Stack carry a frame count; every other command gets 0.
      const int frames = kind == batch::CommandKind::Limit ? k.Int("MacroLimitFrameno")
                         : kind == batch::CommandKind::Stack ? k.Int("MacroStackFrameno") : 0;
      Append(QString::fromStdString(batch::MacroLine(kind, k.Text(item.List), frames)));
    });
  }
  click("SpTBXItem30", [this] {
    Append(QString::fromStdString(batch::MacroLine(batch::CommandKind::SaveStack, s_.Controls.Text("STACKSAVENAME"))));
  });
  click("SpTBXItem27", [this] {
    Append(QString::fromStdString(batch::MacroLine(batch::CommandKind::SaveWavelet, s_.Controls.Text("WAVELETSAVENAME"))));
  });
  click("AddFunctiontoBatch", [this] {
    const std::string setting = form_.findChild<QComboBox*>("FunctionSetting")->currentText().toStdString();
    Append(QString::fromStdString(batch::MacroLine(Function(), setting)));
  });
  // Saving is skipped when the function has no settings prefix, the name is empty or it contains
  // '/'; otherwise the group goes to AppDir/prefix+name+".ini". An error is shown in a dialog, and
  // the setting list is refilled either way.
  click("SaveFunction", [this] {
    const batch::CommandKind kind = Function();
    const QString name = form_.findChild<QComboBox*>("FunctionSetting")->currentText().trimmed();
    const std::string prefix = batch::SettingsPrefixOf(kind);
    if (prefix.empty() || name.isEmpty() || name.contains('/')) return;
    try {
      StoreGroup(s_.Controls, FindGroup(batch::SettingsGroupOf({kind, "", name.toStdString()})),
                 (std::filesystem::path(s_.AppDir) / (prefix + name.toStdString() + ".ini")).string());
    } catch (const std::exception& e) {
      CALLMessagedlg(s_, "Macro/Batch window", e.what());
    }
    FunctionChanged();
  });
  if (auto* f = form.findChild<QComboBox*>("FunctionName"))
    connect(f, &QComboBox::currentIndexChanged, this, [this] { FunctionChanged(); });
  if (auto* setting = form.findChild<QComboBox*>("FunctionSetting"))
    connect(setting, &QComboBox::activated, this, [this, setting](int) {
      const batch::MacroCommand command{Function(), "", setting->currentText().toStdString()};
      const std::string file = batch::SettingsFileOf(command);
      if (!file.empty())
        RestoreGroup(s_.Controls, FindGroup(batch::SettingsGroupOf(command)), FindFileNoCase(s_.AppDir, file));
    });
  // Clear empties the macro text at once, without asking.
  click("SpTBXItem37", [text] { if (text) text->clear(); });
  click("SpTBXItem33", [this] { SaveMacro(); });
  if (auto* load = form.findChild<QComboBox*>("MacroLoadname"))
    connect(load, &QComboBox::activated, this, [this, load](int) { LoadMacro(load->currentText()); });
  click("SpTBXItem35", [this] {
    const QStringList chosen = QFileDialog::getOpenFileNames(
        &form_, Tr("ADD FILES"), QString(),
        "Video and Mpeg (*.avi *.mpg *.mpeg);;LuCam recorder SER (*.ser);;Lumivane Framelist (*.lfl)");
    if (!chosen.isEmpty()) SetFiles(chosen);
  });
  click("SpTBXItem36", [this] { Run(); });
  // The names chosen on the pages, shown beside their ">>".
  auto show = [this](const std::string& name) {
    for (const StageItem& item : kStageItems)
      if (name == item.List)
        if (auto* l = form_.findChild<QLabel*>(QString("Batch") + item.List)) l->setText(QString::fromStdString(s_.Controls.Text(item.List)));
  };
  // Queued onto this object's thread; the name is copied into the call because it is used later.
  c.Observe([this, show](const std::string& name, Origin) {
    QMetaObject::invokeMethod(this, [show, name] { show(name); }, Qt::QueuedConnection);
  });
  // Fills the labels once with the names already chosen.
  for (const StageItem& item : kStageItems) show(item.List);
  connect(&form, &TMainForm::StageFinished, this, [this](const QString& name, bool) {
    if (name == "Batch") Finished();
  });
  FillLists();
  FunctionChanged();
}

void BatchController::Append(const QString& line) {
  if (auto* text = form_.findChild<QPlainTextEdit*>("MacroListBox")) text->appendPlainText(line);
}

// Lists the saved macros, the presets whose names start with "macro-".
void BatchController::FillLists() {
  if (auto* load = form_.findChild<QComboBox*>("MacroLoadname")) {
    load->clear();
    for (const std::string& n : ListPresets(s_.AppDir, "macro-")) load->addItem(QString::fromStdString(n));
  }
}

// The clamp maps an index of -1 (no current item) to the first function.
batch::CommandKind BatchController::Function() const {
  const int i = std::clamp(form_.findChild<QComboBox*>("FunctionName")->currentIndex(), 0, int(std::size(kFunctions)) - 1);
  return kFunctions[i].second;
}

// A function without a settings prefix leaves the setting combo empty and disabled.
void BatchController::FunctionChanged() {
  auto* setting = form_.findChild<QComboBox*>("FunctionSetting");
  if (!setting) return;
  const std::string prefix = batch::SettingsPrefixOf(Function());
  setting->clear();
  setting->setEnabled(!prefix.empty());
  if (!prefix.empty())
    for (const std::string& n : ListPresets(s_.AppDir, prefix)) setting->addItem(QString::fromStdString(n));
}

// On a failed save the error is shown and the lists are left as they were; after a save both this
// window's macro list and the session's preset lists are refilled.
void BatchController::SaveMacro() {
  const std::string name = form_.findChild<QLineEdit*>("MacroSaveName")->text().trimmed().toStdString();
  try {
    batch::SaveNamedMacro(s_.AppDir, name, form_.findChild<QPlainTextEdit*>("MacroListBox")->toPlainText().toStdString());
  } catch (const std::exception& e) {
    CALLMessagedlg(s_, "Macro/Batch window", e.what());
    return;
  }
  FillLists();
  FillPresetLists(s_);
}

// When the macro cannot be read the text is left untouched; on success the save name is set too,
// so saving again writes the same macro.
void BatchController::LoadMacro(const QString& name) {
  std::string text;
  if (!batch::ReadNamedMacro(s_.AppDir, name.toStdString(), text)) return;
  form_.findChild<QPlainTextEdit*>("MacroListBox")->setPlainText(QString::fromStdString(text).trimmed());
  form_.findChild<QLineEdit*>("MacroSaveName")->setText(name);
}

// Replaces the whole file list; the progress maximum stays at least 1 so an empty list does not
// turn the bar busy.
void BatchController::SetFiles(const QStringList& files) {
  files_ = files;
  if (auto* list = form_.findChild<QListWidget*>("MacroSequencesFiles")) {
    list->clear();
    list->addItems(files);
  }
  if (auto* p = form_.findChild<QProgressBar*>("MacroProgress")) {
    p->setMaximum(std::max<int>(1, static_cast<int>(files.size())));
    p->setValue(0);
  }
}

bool BatchController::Run() {
  if (form_.StageRunning() || files_.isEmpty()) return false;
  std::vector<batch::MacroCommand> commands;
  try {
    // A parse error aborts before the previous run's failures are cleared.
    commands = batch::ParseMacro(form_.findChild<QPlainTextEdit*>("MacroListBox")->toPlainText().toStdString());
  } catch (const std::exception& e) {
    CALLMessagedlg(s_, "Macro/Batch window", e.what());
    return false;
  }
  std::vector<std::string> files;
  for (const QString& f : files_) files.push_back(f.toStdString());
  failures_.clear();
  if (auto* list = form_.findChild<QListWidget*>("BatchFailures")) list->clear();
  // A fresh outcome per run; the stage writes into it and Finished reads it, so an earlier run's
  // result is dropped here.
  outcome_ = std::make_shared<batch::BatchOutcome>();
  QPointer<BatchController> self(this);
  batch::BatchHooks hooks;
  // done doubles as the list row of the recording in progress, highlighted while it is within the
  // list.
  hooks.Progress = [self](int done, int count) {
    QMetaObject::invokeMethod(self, [self, done, count] {
      if (!self) return;
      if (auto* p = self->form_.findChild<QProgressBar*>("MacroProgress")) {
        p->setMaximum(std::max(count, 1));
        p->setValue(done);
      }
      if (auto* list = self->form_.findChild<QListWidget*>("MacroSequencesFiles"); list && done < list->count())
        list->setCurrentRow(done);
    }, Qt::QueuedConnection);
  };
  hooks.Command = [self](const std::string& line) {
    QMetaObject::invokeMethod(self, [self, line] {
      if (self)
        if (auto* l = self->form_.findChild<QLabel*>("MacroCommandLabel")) l->setText(QString::fromStdString(line));
    }, Qt::QueuedConnection);
  };
  auto outcome = outcome_;
  // The commands, file names, hooks and outcome are copied into the stage, so the run works only
  // on the session and its own copies; the return value is RunStage's.
  return form_.RunStage("Batch", [commands, files, hooks, outcome](Session& s) {
    *outcome = batch::RunMacro(s, commands, files, hooks);
  });
}

// Nothing to report before the first run. Recordings whose FailedCommand is empty count as done,
// so with 5 files and 2 failures the label reads "3 of 5 recordings done", unless the run was
// cancelled.
void BatchController::Finished() {
  if (!outcome_) return;
  form_.ShowRecordingOfRun();
  auto* list = form_.findChild<QListWidget*>("BatchFailures");
  for (const batch::RecordingRun& r : outcome_->Recordings) {
    if (r.FailedCommand.empty()) continue;
    const QString line = QString::fromStdString(r.Recording + ": " + r.FailedCommand + ": " + r.Failure);
    failures_ << line;
    if (list) list->addItem(line);
  }
  if (auto* l = form_.findChild<QLabel*>("MacroCommandLabel"))
    l->setText(outcome_->Cancelled ? Tr("Cancelled") : Tr("%1 of %2 recordings done").arg(outcome_->Recordings.size() - failures_.size()).arg(files_.size()));
  // The failures collected above are also reported in one message, one per line.
  if (!failures_.isEmpty())
    CALLMessagedlg(s_, "Macro/Batch window",
                   std::to_string(failures_.size()) + " of " + std::to_string(files_.size()) + " recordings failed:\n" +
                       failures_.join("\n").toStdString());
}

}  // namespace lumivane
