/*
 * Keeps a fixed table of settings groups and moves control values between it and INI files in the
 * working folder. The table is built once and searched by case-insensitive name. Restoring and
 * storing pass only the group entries whose controls are already registered, so a group may name
 * controls that a later stage adds. Presets are files named prefix + name + ".ini", found by a
 * case-insensitive file search. Each preset list is a choice control whose user changes restore
 * its group, and FillPresetLists and SavePreset refill those lists from the folder.
 */
#include "session/settings_groups.hpp"

#include <algorithm>
#include <filesystem>

#include "platform/error.hpp"
#include "session/controls.hpp"
#include "session/ini_file.hpp"
#include "session/session.hpp"
#include "session/text_format.hpp"

namespace fs = std::filesystem;

namespace lumivane {

namespace {

// Returns first followed by rest + from .. rest + to, so Numbered("ShowLayer1", "Showlayer", 2, 6)
// gives ShowLayer1, Showlayer2 .. Showlayer6: six names, with the first keeping its own spelling.
std::vector<std::string> Numbered(const std::string& first, const std::string& rest, int from, int to) {
  std::vector<std::string> v = {first};
  for (int i = from; i <= to; ++i) v.push_back(rest + std::to_string(i));
  return v;
}

// Each entry reads {Name, File, Section, Values, AtStart, PresetPrefix, PresetList}; in this table
// AtStart is true for FormSettings, AlignStorage, EstimateStorage and LimitStorage.
std::vector<SettingsGroup> MakeGroups() {
  std::vector<SettingsGroup> g;
  g.push_back({"FormSettings", "lumivane6.ini", "Form",
               {"LevelStep", "Multiplicant", "CopyConvolveMethod", "HoldWavelets", "HoldContrastBrightness",
                "Colourstack", "AutoDetectColour", "Formmessage", "Checkupdates", "VersionNo.Caption", "PreviewFull",
                "ShowGraphbox1", "Autoprocessbox", "ShowFramelist1", "ShowAPwindow", "Videomode", "AviSizeMode",
                "NewIntensBalance", "ProjectSounds", "CamWhiteBalance", "OptimizeQualitySpin", "RecFITTIFSTRETCH",
                "Processarea", "AligntoWavelet1", "AligntoStack1", "StacktoWavelet1", "UseAdvControls",
                "MaxMultiScalePoints", "MultiScaleLevels", "MultiScaleSearcharea", "blocksize", "LimitNoOfFrames",
                "LimitMethod", "Edgewidth", "Cores", "ResizeRatio", "sensitivity.Tag", "Intensity_selection", "Dist",
                "MatrixEdgesetting", "BlockScan1", "MaxMove", "SaveAVIframerate", "debayergroup", "KeepSerBits",
                "WeakestAlignPoint"},
               true, "", ""});
  // The coarse pass's search window goes with the alignment's presets too (the quality
  // preset narrows it).
  g.push_back({"AlignStorage", "ALIGN-SETTING.INI", "ALIGN",
               {"ShowAlign", "MaxMove", "DisqualAp", "BlockScan1", "GravityCentre", "GravityLo", "DebayerFullDepth",
                "MultiScaleSearcharea"},
               true, "Align-", "AlignName"});
  g.push_back({"EstimateStorage", "ESTIMATE-SETTING.INI", "ESTIMATE",
               {"Dist", "LowIntensity", "MatrixEdgesetting", "Intensity_selection", "NoOfPoints"}, true, "estimate-",
               "ESTIMATENAME"});
  g.push_back({"LimitStorage", "LIMIT-SETTING.INI", "LIMIT", {"LimitMethod", "OptimizeQualitySpin", "LimitNoOfFrames"},
               true, "limit-", "LIMITNAME"});
  g.push_back({"StackStorage", "STACK-SETTING.INI", "STACK",
               {"Expandstack", "IDWPts", "Histostretch", "NewIntensBalance", "CorrectGeometryCheckbox", "Edgewidth",
                "StackSizeOption", "SubpixelStack", "SubpixelInterpolation"},
               false, "stack-", "STACKNAME"});
  // Four names, 18 from the three Numbered calls and seven more make 29 wavelet entries.
  std::vector<std::string> wavelet = {"Waveletscheme", "ConvolveMethod", "LevelStep", "Multiplicant"};
  for (auto& n : Numbered("ShowLayer1", "Showlayer", 2, 6)) wavelet.push_back(n);
  for (auto& n : Numbered("BlurLayer1", "Blurlayer", 2, 6)) wavelet.push_back(n);
  for (auto& n : Numbered("Gausslayer1", "Gausslayer", 2, 6)) wavelet.push_back(n);
  for (const char* n : {"Layer1Slider", "Layer2slider", "Layer3slider", "layer4slider", "Layer5slider", "Layer6slider",
                        "LinkLayers1"})
    wavelet.push_back(n);
  g.push_back({"WAVELETSTORAGE", "WAVELET-SETTING.INI", "WAVELET", wavelet, false, "wavelet-", "WAVELETNAME"});
  // The mask radius is stored by its value (the design stores a layout property there).
  g.push_back({"maskstorage", "MASK-SETTING.INI", "MASK", {"LoClip", "HiClip", "MaskRadius", "FeatherClip", "Mask_mode"},
               false, "", ""});
  g.push_back({"HistoStorage", "HISTO-setting.ini", "HISTO", {"LovalSpin", "Hivalspin", "GammaHisto", "HistoChannel.Text"},
               false, "", ""});
  g.push_back({"contraststorage", "CONTRAST-setting.ini", "CONTRAST", {"Contrastlevel", "Brightnesslevel"}, false, "", ""});
  std::vector<std::string> filter;
  // Twenty-five names, Filter00 .. Filter44, with the outer loop's digit first, so i = 1 and j = 3
  // gives Filter13.
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) filter.push_back("Filter" + std::to_string(i) + std::to_string(j));
  // With no file and AtStart false, the start restore and save skip this group, and with no prefix
  // no preset path is ever found for it.
  g.push_back({"Filterstorage", "", "Filter", filter, false, "", ""});
  // Batch definitions are presets only; the batch stage reads them itself.
  g.push_back({"MacroStorage", "", "MACRO", {}, false, "macro-", "MACRONAME"});
  return g;
}

// "VersionNo.Caption" becomes "VersionNo"; a name without a dot comes back unchanged.
std::string BareName(const std::string& qualified) {
  auto dot = qualified.find('.');
  return dot == std::string::npos ? qualified : qualified.substr(0, dot);
}

// Only the values of registered controls take part (later stages register theirs).
std::vector<std::string> Registered(const Controls& c, const SettingsGroup& g) {
  // Tests the bare name but keeps the qualified entry, so the INI load and save still see the
  // "Name.Property" form.
  std::vector<std::string> out;
  for (const auto& v : g.Values)
    if (c.Has(BareName(v))) out.push_back(v);
  return out;
}

}  // namespace

const std::vector<SettingsGroup>& PersistenceGroups() {
  // Built on the first call only; the references handed out stay valid for the whole run, which
  // the preset-list handlers rely on.
  static const std::vector<SettingsGroup> groups = MakeGroups();
  return groups;
}

const SettingsGroup& FindGroup(const std::string& name) {
  for (const auto& g : PersistenceGroups())
    if (EqualsNoCase(g.Name, name)) return g;
  throw Error("Unknown settings group \"" + name + "\"");
}

// The first group in table order wins: "MaxMove" is in both FormSettings and AlignStorage, so this
// reports "FormSettings".
std::string GroupOfControl(const std::string& control) {
  for (const auto& g : PersistenceGroups())
    for (const auto& v : g.Values)
      if (EqualsNoCase(BareName(v), control)) return g.Name;
  return "-";
}

bool RestoreGroup(Controls& c, const SettingsGroup& g, const std::string& path) {
  IniFile ini(path);
  // Returns before touching any control, so a failed load leaves every value as it was.
  if (!ini.Load()) return false;
  // The Replay origin keeps the preset-list handler, which acts only on User changes, from
  // starting another restore.
  c.LoadFromIni(ini, g.Section, Registered(c, g), Origin::Replay);
  return true;
}

void StoreGroup(const Controls& c, const SettingsGroup& g, const std::string& path) {
  IniFile ini(path);
  // The load result is ignored: a missing file starts empty, and whatever other sections the file
  // held is written back by Save.
  ini.Load();  // keep what else the file holds
  c.SaveToIni(ini, g.Section, Registered(c, g));
  ini.Save();
}

std::string FindFileNoCase(const std::string& dir, const std::string& name) {
  std::error_code ec;
  const fs::path exact = fs::path(dir) / name;
  // The exact name is tried first. Failing that, the first folder entry that matches without
  // regard to case wins. An unreadable folder leaves the loop empty and gives "".
  if (fs::is_regular_file(exact, ec)) return exact.string();
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file(ec) && EqualsNoCase(e.path().filename().string(), name)) return e.path().string();
  return "";
}

std::vector<std::string> ListPresets(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> out;
  if (prefix.empty()) return out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (!e.is_regular_file(ec)) continue;
    const std::string n = e.path().filename().string();
    // The name must be longer than prefix + ".ini", so every listed preset name has at least one
    // character. For example, "align-Jupiter.INI" with prefix "Align-" lists "Jupiter".
    if (n.size() <= prefix.size() + 4) continue;
    if (!EqualsNoCase(n.substr(0, prefix.size()), prefix) || !EqualsNoCase(n.substr(n.size() - 4), ".ini")) continue;
    out.push_back(n.substr(prefix.size(), n.size() - prefix.size() - 4));
  }
  // Compares lowered copies, so "beta" sorts before "Gamma"; std::sort keeps no set order among
  // names that differ only by case.
  std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) { return ToLower(a) < ToLower(b); });
  return out;
}

std::string PresetPath(const std::string& dir, const SettingsGroup& g, const std::string& name) {
  // A group without a prefix has no presets, so no folder search is made.
  if (g.PresetPrefix.empty()) return "";
  return FindFileNoCase(dir, g.PresetPrefix + name + ".ini");
}

void RestoreStartGroups(Session& s) {
  for (const auto& g : PersistenceGroups()) {
    if (!g.AtStart) continue;
    const std::string path = FindFileNoCase(s.AppDir, g.File);
    // A missing start file leaves the registered values as they are.
    if (!path.empty()) RestoreGroup(s.Controls, g, path);
  }
}

void StoreStartGroups(Session& s) {
  for (const auto& g : PersistenceGroups()) {
    if (!g.AtStart) continue;
    std::string path = FindFileNoCase(s.AppDir, g.File);
    // When no file matches in any case, a new one is created under the table's spelling.
    if (path.empty()) path = (fs::path(s.AppDir) / g.File).string();
    StoreGroup(s.Controls, g, path);
  }
}

void RegisterSettingsControls(Session& s) {
  for (const auto& g : PersistenceGroups()) {
    // Skipping a list that already exists lets this run again without adding a second control.
    if (g.PresetList.empty() || s.Controls.Has(g.PresetList)) continue;
    s.Controls.AddChoice("settings", g.PresetList, {}, -1);
    if (g.Values.empty()) continue;  // batch definitions are chosen by the batch window
    // The lambda outlives this loop, so it captures copies of the names. The session is captured
    // by reference; it owns the Controls that keep the handler.
    const std::string list = g.PresetList, group = g.Name;
    s.Controls.OnChange(list, [&s, list, group](Origin o) {
      // Changes of any other origin, such as Replay during a restore, do nothing.
      if (o == Origin::User) ChoosePreset(s, group, s.Controls.Text(list));
    });
  }
}

void FillPresetLists(Session& s) {
  for (const auto& g : PersistenceGroups()) {
    if (g.PresetList.empty() || !s.Controls.Has(g.PresetList)) continue;
    s.Controls.SetItems(g.PresetList, ListPresets(s.AppDir, g.PresetPrefix));
    s.Controls.SetIndex(g.PresetList, 0);
  }
}

bool ChoosePreset(Session& s, const std::string& group, const std::string& name) {
  const SettingsGroup& g = FindGroup(group);
  // An unknown group throws through FindGroup; an unknown preset name returns false.
  const std::string path = PresetPath(s.AppDir, g, name);
  if (path.empty()) return false;
  return RestoreGroup(s.Controls, g, path);
}

std::string SavePreset(Session& s, const std::string& group, const std::string& name) {
  const SettingsGroup& g = FindGroup(group);
  if (g.PresetPrefix.empty() || g.Values.empty()) throw Error("The " + group + " settings have no named presets");
  // "Jupiter night" passes; ".hidden", "a/b", " x", an empty name and a 65-character name fail.
  const bool plain = !name.empty() && name.size() <= 64 && name.find_first_of("/\\:*?\"<>|") == std::string::npos &&
                     name.front() != '.' && name.front() != ' ' && name.back() != ' ';
  if (!plain) throw Error("\"" + name + "\" cannot be a preset name: use letters, digits, spaces, - and _");
  std::string path = PresetPath(s.AppDir, g, name);
  if (path.empty()) path = (fs::path(s.AppDir) / (g.PresetPrefix + name + ".ini")).string();
  std::error_code ec;
  // Removing the old file first leaves the new preset holding this group's section alone, since
  // StoreGroup would otherwise keep the old file's other content. A missing file only sets ec.
  fs::remove(path, ec);  // a preset holds its group's values only
  StoreGroup(s.Controls, g, path);
  if (!g.PresetList.empty() && s.Controls.Has(g.PresetList)) {
    const std::vector<std::string> names = ListPresets(s.AppDir, g.PresetPrefix);
    s.Controls.SetItems(g.PresetList, names);
    // Selects the saved name by case-insensitive match; if several entries match, the last one
    // stays selected.
    for (size_t i = 0; i < names.size(); ++i)
      if (EqualsNoCase(names[i], name)) s.Controls.SetIndex(g.PresetList, static_cast<int>(i));
  }
  return path;
}

int ChoosePresetEverywhere(Session& s, const std::string& name, const std::string& shipped) {
  int restored = 0;
  for (const auto& g : PersistenceGroups()) {
    if (g.PresetPrefix.empty()) continue;
    std::string path = PresetPath(s.AppDir, g, name);
    // The shipped folder is searched only when the working folder lacks that preset, and never
    // when shipped is empty. For example, "Align-fast.ini" in the working folder and
    // "stack-fast.ini" among the shipped presets restore two groups; groups with neither are
    // untouched and not counted.
    if (path.empty() && !shipped.empty()) path = PresetPath(shipped, g, name);
    if (!path.empty() && RestoreGroup(s.Controls, g, path)) ++restored;
  }
  return restored;
}

}  // namespace lumivane
