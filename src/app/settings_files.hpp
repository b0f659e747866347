// The files that keep work, in the window: projects (the File menu's Project items), wavelet
// schemes (the list of the working folder, load and save anywhere), wavelet filters, the
// SAVE buttons of the preset lists, and the settings summary that names saved pictures with
// "Use Imageinfo".
#pragma once
#include <QObject>

class QString;

namespace lumivane {

class Session;
class TMainForm;

class SettingsFiles : public QObject {
  Q_OBJECT
 public:
  SettingsFiles(TMainForm& form, Session& session);

  // The working folder's schemes listed again.
  void FillSchemeList();
  // Saves preset `name` of `group`; false (said) when it cannot be.
  bool SavePresetNamed(const std::string& group, const QString& name);
  // Projects: saved under `name` (without extension) now; loaded as a stage of the window.
  bool SaveProjectAs(const QString& name);
  void LoadProjectAs(const QString& name);

 private:
  QString AskFile(bool save, const QString& caption, const QString& filter, const QString& suffix);
  bool MayReplace(const QString& path, const char* question);
  void ShowSummary();
  void EnableProjectItems();

  TMainForm& form_;
  Session& s_;
};

}  // namespace lumivane
