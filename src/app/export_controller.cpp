/*
 * Wires the export panel's two buttons to a save dialog and then to a stage run by the main form.
 * Each click checks Ready (no stage running, recording aligned), asks for a path whose extension
 * decides the sequence kind, reads the export settings from the session's controls and passes them
 * to TMainForm::RunStage in a closure that does the writing. The public *As methods repeat every
 * check, so they can also be called with a path directly. An accepted dialog stores its folder in
 * the key store under Files/SaveDir.
 */
#include "app/export_controller.hpp"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>

#include "app/language.hpp"
#include "app/main_form.hpp"
#include "files/image_info_name.hpp"
#include "pipeline/sequence_export.hpp"
#include "session/session.hpp"

namespace lumivane {

namespace {

// The dialog's entries; the registered export also writes PNG single-frame stacks.
const char* const kAvi = "AVI (*.avi)";
const char* const kSer = "SER (*.ser)";
const char* const kBmp = "BMP (*.bmp)";
const char* const kPng = "PNG (*.png)";

}  // namespace

ExportController::ExportController(TMainForm& form, Session& session) : QObject(&form), form_(form), s_(session) {
  // Only Motion JPEG has a quality; the other codes are lossless.
  auto* codec = form.findChild<QComboBox*>("FourCCCombo");
  auto* quality = form.findChild<QWidget*>("CompressQual");
  if (codec && quality) {
    // The quality box is enabled only while the codec text is "MJPG". follow also runs once here,
    // so the box's first state matches the current codec without waiting for a change.
    const auto follow = [quality](const QString& code) { quality->setEnabled(code == "MJPG"); };
    connect(codec, &QComboBox::currentTextChanged, quality, follow);
    follow(codec->currentText());
  }
  if (auto* b = form.findChild<QAbstractButton*>("RegisterAVI"))
    connect(b, &QAbstractButton::clicked, this, [this] {
      // An empty path means Ready refused or the dialog was cancelled, and nothing starts.
      const QString path = AskFile(false);
      if (!path.isEmpty()) RegisterAVIAs(path);
    });
  if (auto* b = form.findChild<QAbstractButton*>("Integrated"))
    connect(b, &QAbstractButton::clicked, this, [this] {
      const QString path = AskFile(true);
      if (!path.isEmpty()) IntegratedAs(path);
    });
}

bool ExportController::Ready() {
  if (form_.StageRunning()) return false;
  if (s_.AlignState < AlignStage::Aligned) {
    CALLMessagedlg(s_, "Export", "Align the recording before writing its registered frames");
    return false;
  }
  return true;
}

QString ExportController::AskFile(bool integrated) {
  if (!Ready()) return {};
  // The integrated list has no PNG entry, and IntegratedAs also turns PNG down when it is given a
  // path directly.
  const QStringList filters = integrated ? QStringList{kAvi, kSer, kBmp} : QStringList{kAvi, kBmp, kPng, kSer};
  QFileDialog dialog(&form_, integrated ? Tr("Save integrated sequence") : Tr("Save registered frames"),
                     QString::fromStdString(files::DefaultSaveFolder(s_)));
  dialog.setNameFilters(filters);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix("avi");
  dialog.setOption(QFileDialog::DontConfirmOverwrite);  // asked in the program's words
  dialog.selectFile(QString::fromStdString(files::DefaultSaveName(s_)));
  // Switching the filter sets the default suffix to the three characters after "*.". For example,
  // "SER (*.ser)" gives "ser", so a bare typed name gets that extension.
  connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
    dialog.setDefaultSuffix(f.mid(f.indexOf("*.") + 2, 3));
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  QString path = dialog.selectedFiles().front();
  pipeline::SequenceKind kind;
  // A typed extension that is no known kind is replaced by the chosen entry's. For example,
  // "moon.txt" with the BMP entry becomes "moon.bmp" in the same folder. completeBaseName drops
  // only the last suffix.
  if (!pipeline::SequenceKindOf(path.toStdString(), kind)) {
    // The chosen entry's extension in place of what was typed.
    const QString f = dialog.selectedNameFilter();
    path = QFileInfo(path).path() + "/" + QFileInfo(path).completeBaseName() + "." + f.mid(f.indexOf("*.") + 2, 3);
  }
  s_.KeyStore.Set("Files", "SaveDir", QFileInfo(path).absolutePath().toStdString());
  return path;
}

bool ExportController::RegisterAVIAs(const QString& path) {
  pipeline::SequenceKind kind;
  if (!Ready() || !pipeline::SequenceKindOf(path.toStdString(), kind)) return false;
  // The settings are read here on the GUI thread and copied into the closure, so the stage writes
  // with the values as they stood at the click.
  const pipeline::SequenceExport e = pipeline::ReadSequenceExport(s_.Controls, path.toStdString(), kind);
  return form_.RunStage("Export", [e](Session& s) { pipeline::SaveRegisteredAVI(s, e); });
}

bool ExportController::IntegratedAs(const QString& path) {
  pipeline::SequenceKind kind;
  if (!Ready() || !pipeline::SequenceKindOf(path.toStdString(), kind) || kind == pipeline::SequenceKind::Png) return false;
  const pipeline::SequenceExport e = pipeline::ReadSequenceExport(s_.Controls, path.toStdString(), kind);
  // The integration method and step are taken now as well, rather than inside the stage.
  const int method = s_.Controls.Int("MethodIntegratedAVI"), size = s_.Controls.Int("Integratestep");
  return form_.RunStage("Export", [e, method, size](Session& s) { pipeline::IntegratedClick(s, e, method, size); });
}

}  // namespace lumivane
