/*
 * Wires the form's buttons, scheme list and menu actions for work files: wavelet schemes, wavelet
 * filters, preset saves, and project save and load. Widgets are found by object name, and any that
 * are missing are skipped. Most handlers do nothing while a stage runs. File choices go through
 * AskFile, whose dialogs start in the application folder, and MayReplace asks before a save
 * replaces an existing file. Saving a scheme refills the scheme list from the application folder,
 * and picking a list entry loads that file from the same folder. Every control change queues a
 * refresh of the image-info summary label.
 */
#include "app/settings_files.hpp"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <filesystem>

#include "app/language.hpp"
#include "app/main_form.hpp"
#include "files/image_info_name.hpp"
#include "pipeline/project_file.hpp"
#include "platform/error.hpp"
#include "session/session.hpp"
#include "session/settings_groups.hpp"
#include "wavelet/scheme_file.hpp"

namespace lumivane {

namespace {

// These are the filter texts of the scheme and filter dialogs; the matching default suffixes are
// passed to AskFile separately.
const char* const kSchemeFilter = "Lumivane Wavelet scheme settings (*.lwv)";
const char* const kFilterFilter = "Lumivane Wavelet Filter (*.lsf)";

}  // namespace

SettingsFiles::SettingsFiles(TMainForm& form, Session& session) : QObject(&form), form_(form), s_(session) {
  // Ties a named button's clicked signal to a slot; a button that isn't found is skipped silently.
  auto click = [&](const char* name, auto slot) {
    if (auto* b = form.findChild<QAbstractButton*>(name)) connect(b, &QAbstractButton::clicked, this, slot);
  };
  click("Loadschemebutton", [this] {
    const QString path = AskFile(false, Tr("Load wavelet scheme"), kSchemeFilter, "lwv");
    // The running-stage check is made again after the modal dialog returns, before anything is
    // loaded.
    if (!path.isEmpty() && !form_.StageRunning()) wavelet::LoadWaveletScheme(s_, path.toStdString());
  });
  click("SaveSchembutton", [this] {
    const QString path = AskFile(true, Tr("Save wavelet scheme"), kSchemeFilter, "lwv");
    // Nothing is saved if the dialog was cancelled or the user declines to replace an existing
    // file.
    if (path.isEmpty() || !MayReplace(path, " overwrite existing waveletsettings ?")) return;
    try {
      wavelet::SaveWaveletScheme(s_, path.toStdString());
    } catch (const std::exception& e) {
      CALLMessagedlg(s_, "Wavelet scheme", e.what());
    }
    // The list is refilled even after a failed save, so it always matches what is in the folder.
    FillSchemeList();
  });
  if (auto* choice = form.findChild<QComboBox*>("WaveletChoice"))
    connect(choice, &QComboBox::activated, this, [this, choice](int i) {
      // An index of -1 or a running stage loads nothing. The item's text is taken as a file name
      // inside AppDir.
      if (i < 0 || form_.StageRunning()) return;
      const auto path = std::filesystem::path(s_.AppDir) / choice->itemText(i).toStdString();
      wavelet::LoadWaveletScheme(s_, path.string());
    });
  click("LoadFilter", [this] {
    const QString path = AskFile(false, Tr("Load wavelet filter"), kFilterFilter, "lsf");
    if (!path.isEmpty()) wavelet::LoadWaveletFilter(s_, path.toStdString());
  });
  click("SaveFilter", [this] {
    const QString path = AskFile(true, Tr("Save wavelet filter"), kFilterFilter, "lsf");
    // The filter save has the same cancel and replace guard, but the scheme list is not refilled.
    if (path.isEmpty() || !MayReplace(path, " Overwrite existing projectfile ?")) return;
    try {
      wavelet::SaveWaveletFilter(s_, path.toStdString());
    } catch (const std::exception& e) {
      CALLMessagedlg(s_, "Wavelet filter", e.what());
    }
  });
  // The SAVE button of each preset list asks for the name, the list's own text first.
  const std::pair<const char*, const char*> saves[] = {{"SaveAlignPreset", "AlignStorage"},
                                                       {"SaveEstimatePreset", "EstimateStorage"},
                                                       {"SaveLimitPreset", "LimitStorage"},
                                                       {"SaveStackPreset", "StackStorage"},
                                                       {"SpTBXItem16", "WAVELETSTORAGE"}};
  // Each button captures its group as its own std::string, so the click handler does not depend on
  // the local array.
  for (const auto& [button, group] : saves) {
    const std::string g = group;
    click(button, [this, g] {
      // The group's PresetList control supplies the text that prefills the name field.
      const SettingsGroup& settings = FindGroup(g);
      bool ok = false;
      const QString name = QInputDialog::getText(&form_, Tr("Save preset"), Tr("Name of the preset:"), QLineEdit::Normal,
                                                 QString::fromStdString(s_.Controls.Text(settings.PresetList)), &ok);
      // Cancel saves nothing. The trimmed name, even an empty one, is passed to SavePreset, and
      // SavePresetNamed reports any failure.
      if (ok) SavePresetNamed(g, name.trimmed());
    });
  }
  // Does the same as `click`, but for menu actions found by name.
  auto action = [&](const char* name, auto slot) {
    if (auto* a = form.findChild<QAction*>(name)) connect(a, &QAction::triggered, this, slot);
  };
  // ProjectSave and ProjectLoad use the default project name without asking, while ProjectSaver
  // and ProjectLoader ask for a file.
  action("ProjectSave", [this] { SaveProjectAs(QString::fromStdString(pipeline::DefaultProjectName(s_))); });
  action("ProjectLoad", [this] { LoadProjectAs(QString::fromStdString(pipeline::DefaultProjectName(s_))); });
  action("ProjectSaver", [this] {
    QString path = QFileDialog::getSaveFileName(&form_, Tr("Save project"),
                                                QString::fromStdString(files::DefaultSaveName(s_)), "Lumivane Project (*.L5P)");
    if (!path.isEmpty()) SaveProjectAs(path);
  });
  action("ProjectLoader", [this] {
    const QString path = QFileDialog::getOpenFileName(&form_, Tr("Load project"), QString(), "Lumivane Project (*.L5P *.l5p)");
    if (!path.isEmpty()) LoadProjectAs(path);
  });
  if (auto* menu = form.findChild<QMenu*>("ProjectMenu"))
    connect(menu, &QMenu::aboutToShow, this, [this] { EnableProjectItems(); });
  s_.Controls.Observe([this](const std::string&, Origin) {
    // The summary update is queued, so it runs later on this object's thread and not inside the
    // observer call.
    QMetaObject::invokeMethod(this, [this] { ShowSummary(); }, Qt::QueuedConnection);
  });
  FillSchemeList();
  ShowSummary();
}

void SettingsFiles::FillSchemeList() {
  auto* choice = form_.findChild<QComboBox*>("WaveletChoice");
  if (!choice) return;
  // The selection is kept by its text. If that name is gone after the refill, findText gives -1
  // and std::max falls back to the first entry.
  const QString current = choice->currentText();
  choice->clear();
  for (const std::string& name : wavelet::ListWaveletSchemes(s_.AppDir)) choice->addItem(QString::fromStdString(name));
  choice->setCurrentIndex(std::max(0, choice->findText(current)));
}

bool SettingsFiles::SavePresetNamed(const std::string& group, const QString& name) {
  try {
    // Failures become a "Save preset" message box and a false result.
    SavePreset(s_, group, name.toStdString());
    return true;
  } catch (const std::exception& e) {
    CALLMessagedlg(s_, "Save preset", e.what());
    return false;
  }
}

bool SettingsFiles::SaveProjectAs(const QString& name) {
  // Saving is refused while a stage runs.
  if (form_.StageRunning()) return false;
  try {
    pipeline::SaveProject(s_, name.toStdString());
    return true;
  } catch (const std::exception& e) {
    CALLMessagedlg(s_, "Project", e.what());
    return false;
  }
}

void SettingsFiles::LoadProjectAs(const QString& name) {
  // The name is copied into a std::string that the stage lambda captures by value.
  const std::string project = name.toStdString();
  // Shown as an alignment: the window then shows the points, the graphs and the frame list.
  form_.RunStage("Align", [project](Session& s) { pipeline::LoadProject(s, project); });
}

void SettingsFiles::EnableProjectItems() {
  // The save items need at least the aligned state and no running stage.
  const bool aligned = s_.AlignState >= AlignStage::Aligned && !form_.StageRunning();
  const bool open = s_.AlignState != AlignStage::Closed && s_.Frames.FrameCount > 0 && !form_.StageRunning();
  // The default name is computed only when a recording is open; otherwise the empty base disables
  // ProjectSave and ProjectLoad.
  const std::string base = open ? pipeline::DefaultProjectName(s_) : std::string();
  auto enable = [&](const char* name, bool on) {
    if (auto* a = form_.findChild<QAction*>(name)) a->setEnabled(on);
  };
  enable("ProjectSave", aligned && !base.empty());
  enable("ProjectSaver", aligned);
  // ProjectLoad also needs the file "<base>.L5P" to exist; for example, base "/x/moon" checks
  // "/x/moon.L5P".
  enable("ProjectLoad", open && !base.empty() && QFileInfo::exists(QString::fromStdString(base + ".L5P")));
  enable("ProjectLoader", open);
}

QString SettingsFiles::AskFile(bool save, const QString& caption, const QString& filter, const QString& suffix) {
  // For callers, an empty string means that no file was chosen.
  if (form_.StageRunning()) return {};
  QFileDialog dialog(&form_, caption, QString::fromStdString(s_.AppDir), filter);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving accepts any name, while loading accepts only an existing file.
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The suffix is added when the typed name has none, so "night" becomes "night.lwv".
  dialog.setDefaultSuffix(suffix);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);  // asked below, in the program's words
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

bool SettingsFiles::MayReplace(const QString& path, const char* question) {
  // A file that doesn't exist needs no question.
  if (!QFileInfo::exists(path)) return true;
  // Only a Yes answer allows the replacement; any other result refuses it.
  return CALLMessagedlg(s_, "File exists", question, "", false, kButtonsYesNo) == kResultYes;
}

void SettingsFiles::ShowSummary() {
  if (auto* memo = form_.findChild<QLabel*>("Memo3")) {
    // The text is refreshed every time, but the label is visible only while ActiveImageinfo is
    // checked.
    memo->setText(QString::fromStdString(files::ImageInfoName(s_)));
    memo->setVisible(s_.Controls.Checked("ActiveImageinfo"));  // the name the saves will propose
  }
}

}  // namespace lumivane
