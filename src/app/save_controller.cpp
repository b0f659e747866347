/*
 * Connects the form's save buttons to file dialogs and then to the core save functions, writing
 * either the stacked image or the processed image. Dialog turns a '|'-separated filter string into
 * the dialog's filter list and preselects a filter entry, the default folder and a file name. It
 * then hands the chosen file and the 1-based filter entry to Run, which SaveStackAs and
 * SaveWaveletAs also call directly without a dialog. Run saves, reports the written names and the
 * saved size in the status bar, and turns any exception into a message box. The quality list is
 * saved through its own dialog, separate from this path.
 */
#include "app/save_controller.hpp"

#include <QFileDialog>
#include <QPushButton>
#include <QStringList>

#include "app/main_form.hpp"
#include "files/image_info_name.hpp"
#include "files/image_saving.hpp"
#include "files/save_name.hpp"
#include "files/save_region.hpp"
#include "files/save_settings.hpp"
#include "session/key_store.hpp"
#include "session/session.hpp"

namespace lumivane {

namespace {

// "Name|*.EXT|Name|*.ext" as Qt's "Name (*.EXT)" list.
QStringList QtFilters(const char* filter) {
  const QStringList parts = QString(filter).split('|');
  QStringList out;
  // Reads name and pattern two at a time, and a trailing name without a pattern is dropped. For
  // example, "Bitmap|*.bmp|FITS|*.fit" gives "Bitmap (*.bmp)" and "FITS (*.fit)".
  for (int i = 0; i + 1 < parts.size(); i += 2) out << parts[i].trimmed() + " (" + parts[i + 1] + ")";
  return out;
}

}  // namespace

SaveController::SaveController(TMainForm& form, Session& session) : QObject(&form), form_(form), s_(session) {
  // Each button is found by object name and skipped if missing. SaveBMP2Button and SaveFinalButton
  // both open the processed-image dialog.
  if (auto* b = form.findChild<QPushButton*>("SaveButton")) connect(b, &QPushButton::clicked, this, [this] { SaveStackClick(); });
  if (auto* b = form.findChild<QPushButton*>("SaveBMP2Button"))
    connect(b, &QPushButton::clicked, this, [this] { SaveWaveletClick(); });
  if (auto* b = form.findChild<QPushButton*>("SaveFinalButton"))
    connect(b, &QPushButton::clicked, this, [this] { SaveWaveletClick(); });
  if (auto* b = form.findChild<QPushButton*>("Qsave")) connect(b, &QPushButton::clicked, this, [this] { QsaveClick(); });
}

bool SaveController::Run(bool stack, const QString& path, int entry) {
  // A false result means nothing was written; nothing is tried while a stage runs or when the path
  // is empty.
  if (form_.StageRunning() || path.isEmpty()) return false;
  try {
    // From here on, the path and entry used are the ones ResolveTypedSave returns, not the
    // arguments.
    const files::TypedSave typed = files::ResolveTypedSave(path.toStdString(), entry, stack);
    const files::SaveRequest q{typed.Path, typed.Entry, false};
    const std::vector<std::string> written = stack ? files::SaveStackImage(s_, q) : files::SaveWaveletImage(s_, q);
    // An empty list of written files counts as no save and leaves the status bar unchanged.
    if (written.empty()) return false;
    // The region is computed after the write, only to report its width and height in the status
    // text.
    const files::SaveRect r = files::SaveRegion(s_, files::ReadSaveSettings(s_.Controls),
                                                stack ? files::SaveSource::Stack : files::SaveSource::Processed);
    std::string names;
    // Joins the names with ", ", so {"a.png", "b.png"} gives "a.png, b.png".
    for (const std::string& f : written) names += (names.empty() ? "" : ", ") + f;
    s_.host().SetStatusText(kStatusActivity, "Saved " + names + " (" + files::EntryFormatName(typed.Entry, stack) + ", " +
                                                 std::to_string(r.Width) + " \u00d7 " + std::to_string(r.Height) + ")");
    return true;
  } catch (const std::exception& e) {
    CALLMessagedlg(s_, "Save", e.what());
    return false;
  }
}

bool SaveController::SaveStackAs(const QString& path, int entry) { return Run(true, path, entry); }
bool SaveController::SaveWaveletAs(const QString& path, int entry) { return Run(false, path, entry); }

bool SaveController::Dialog(bool stack, int entry, const QString& name) {
  // The dialog opens only once every stage is open and no stage is running.
  if (s_.StageReached != StagesOpen::All || form_.StageRunning()) return false;
  const QStringList filters = QtFilters(stack ? files::kStackSaveFilter : files::kWaveletSaveFilter);
  QFileDialog dialog(&form_, stack ? "Save stacked image" : "Save processed image");
  dialog.setObjectName(stack ? "StackSaveDialog" : "WaveletSave");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);  // the save asks itself
  dialog.setNameFilters(filters);
  // The last used filter entry is remembered separately for stack saves and processed saves.
  const int last = FilterIndexOfKey(s_.KeyStore, stack ? "Laststacksavetype" : "Lastwaveletsavetype");
  // An explicit entry wins over the remembered one, and a value outside 1..filter count keeps the
  // dialog's default. For example, entry 0 with a remembered 3 selects filters[2].
  const int chosen = entry > 0 ? entry : last;
  if (chosen >= 1 && chosen <= filters.size()) dialog.selectNameFilter(filters[chosen - 1]);
  dialog.setDirectory(QString::fromStdString(files::DefaultSaveFolder(s_)));
  if (!name.isEmpty()) dialog.selectFile(name);
  else dialog.selectFile(QString::fromStdString(files::DefaultSaveName(s_)));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  // The chosen filter is mapped back to a 1-based entry; a filter not in the list gives indexOf
  // -1, so the entry becomes 0.
  return Run(stack, dialog.selectedFiles().front(), static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1);
}

bool SaveController::SaveStackClick() { return Dialog(true); }
bool SaveController::SaveMasterClick(const QString& name) {
  // Preselects the stack filter entry for the ".fitl" extension, and `name` prefills the file
  // name.
  return Dialog(true, files::StackEntryForExtension(".fitl"), name);
}
bool SaveController::SaveWaveletClick() { return Dialog(false); }

void SaveController::QsaveClick() {
  // Without frames there is no list to write, so no dialog is shown.
  if (s_.Frames.FrameCount < 1) return;
  const QString path = QFileDialog::getSaveFileName(&form_, "Save the quality list",
                                                    QString::fromStdString(s_.KeyStore.Get("Files", "SaveDir", s_.AppDir)));
  if (path.isEmpty()) return;
  try {
    files::WriteQualityList(s_.Frames, path.toStdString());
  } catch (const std::exception& e) {
    CALLMessagedlg(s_, "Q-Save", e.what());
  }
}

bool SaveController::SaveResult() {
  // An empty processed display bitmap sends the user to the stack dialog; otherwise the
  // processed-image dialog opens.
  return s_.Finishing.ProcessedImage.DisplayBitmap.Empty() ? SaveStackClick() : SaveWaveletClick();
}

}  // namespace lumivane
