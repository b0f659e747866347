/*
 * Saves and loads wavelet scheme files and 5 x 5 filter files as INI text, and lists the scheme
 * files of a folder. Loading a scheme pushes each value through the controls with a user origin
 * while a session flag holds back layer building. Once all values are set, the layers are made
 * once. Filter files go through the "Filterstorage" settings group, and each save or load also
 * writes a copy to "savefilter.ini" in the program folder.
 */
#include "wavelet/scheme_file.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/error.hpp"
#include "session/controls.hpp"
#include "session/ini_file.hpp"
#include "session/rounding.hpp"
#include "session/session.hpp"
#include "session/settings_groups.hpp"
#include "session/text_format.hpp"
#include "wavelet/wavelet_controls.hpp"
#include "wavelet/wavelet_stage.hpp"

namespace lumivane::wavelet {

namespace {

// Index 0..5 gives the keys "layer1".."layer6" shared by every per-layer section.
std::string Layer(size_t i) { return "layer" + std::to_string(i + 1); }

// An integer entry, `fallback` when missing or not a number.
int ReadInt(const IniFile& ini, const std::string& section, const std::string& key, int fallback) {
  const auto v = ini.Get(section, key);
  if (!v) return fallback;
  try {
    size_t used = 0;
    const long long n = std::stoll(*v, &used);
    // Trailing text makes the value unusable, so "12abc" and "1e3" both give the fallback.
    if (used != v->size()) return fallback;
    // Clamping to plus or minus 1e9 before narrowing keeps huge numbers from wrapping in the int.
    return static_cast<int>(std::clamp<long long>(n, -1000000000LL, 1000000000LL));
  } catch (const std::exception&) {
    return fallback;
  }
}

bool ReadBool(const IniFile& ini, const std::string& section, const std::string& key, bool fallback) {
  const auto v = ini.Get(section, key);
  if (!v) return fallback;
  const std::string t = ToLower(*v);
  // Matching is done on lowercased text, so "TRUE" and "-1" read as true; any other text keeps the
  // fallback.
  if (t == "1" || t == "true" || t == "-1") return true;
  if (t == "0" || t == "false") return false;
  return fallback;
}

}  // namespace

void SaveWaveletScheme(const Session& s, const std::string& path) {
  const Controls& c = s.Controls;
  IniFile ini(path);  // written afresh
  auto set = [&](const char* section, const std::string& key, long long v) { ini.Set(section, key, std::to_string(v)); };
  ini.Set("scheme", "Linked", c.Checked("LinkLayers1") ? "1" : "0");
  set("scheme", "itemindex", c.Index("Waveletscheme"));
  set("method", "itemindex", c.Index("ConvolveMethod"));
  for (size_t i = 0; i < 6; ++i) ini.Set("checkbox", Layer(i), c.Checked(kShowLayerNames[i]) ? "1" : "0");
  set("scheme", "initial", RoundInt64(c.Double("LevelStep")));
  set("scheme", "step", RoundInt64(c.Double("Multiplicant")));
  for (size_t i = 0; i < 6; ++i) set("slider", Layer(i), c.Slider(kLayerSliderNames[i]).Position);
  // Gauss and blur widths are stored in hundredths, so 1.5 is written as 150 and read back as 150
  // / 100.0 = 1.5.
  for (size_t i = 0; i < 6; ++i) set("Gauss", Layer(i), RoundInt64(c.Double(kGaussLayerNames[i]) * 100));
  for (size_t i = 0; i < 6; ++i) set("Blur", Layer(i), RoundInt64(c.Double(kBlurLayerNames[i]) * 100));
  ini.Save();
}

bool LoadWaveletScheme(Session& s, const std::string& path) {
  IniFile ini(path);
  std::error_code ec;
  // The error_code overload makes a missing path or a folder give false instead of throwing.
  if (!std::filesystem::is_regular_file(path, ec) || !ini.Load()) {
    CALLMessagedlg(s, "Wavelet scheme", "Cannot read \"" + path + "\"");
    return false;
  }
  // Any one of the three sections is enough for the file to be taken as a scheme.
  if (!ini.HasSection("scheme") && !ini.HasSection("method") && !ini.HasSection("slider")) {
    CALLMessagedlg(s, "Wavelet scheme", "\"" + path + "\" is not a wavelet scheme file");
    return false;
  }
  Controls& c = s.Controls;
  // The handlers rebuild the kernels as the values arrive; the layers are made once, at the end.
  s.Wavelet.SchemeLoading = true;
  try {
    c.SetChecked("LinkLayers1", ReadBool(ini, "scheme", "Linked", false), Origin::User);
    // Clamped to 0..1, the two entries of the "Waveletscheme" choice.
    c.SetIndex("Waveletscheme", std::clamp(ReadInt(ini, "scheme", "itemindex", 0), 0, 1), Origin::User);
    // The method is read once, and it both sets the control and decides whether Gauss and blur
    // widths are read; with method 0 those controls keep their current values.
    const int method = std::clamp(ReadInt(ini, "method", "itemindex", 0), 0, 1);
    c.SetIndex("ConvolveMethod", method, Origin::User);
    for (size_t i = 0; i < 6; ++i) c.SetChecked(kShowLayerNames[i], ReadBool(ini, "checkbox", Layer(i), false), Origin::User);
    c.SetInt("LevelStep", ReadInt(ini, "scheme", "initial", 1), Origin::User);
    c.SetInt("Multiplicant", ReadInt(ini, "scheme", "step", 0), Origin::User);
    // Missing weights default to position 10.
    for (size_t i = 0; i < 6; ++i) c.SetSliderPosition(kLayerSliderNames[i], ReadInt(ini, "slider", Layer(i), 10), Origin::User);
    if (method == 1) {
      // A missing width defaults to 10 hundredths, that is 0.1.
      for (size_t i = 0; i < 6; ++i) c.SetDouble(kGaussLayerNames[i], ReadInt(ini, "Gauss", Layer(i), 10) / 100.0, Origin::User);
      for (size_t i = 0; i < 6; ++i) c.SetDouble(kBlurLayerNames[i], ReadInt(ini, "Blur", Layer(i), 10) / 100.0, Origin::User);
    }
  } catch (...) {
    // The flag is cleared before rethrowing so that a failed load does not leave layer building
    // held back.
    s.Wavelet.SchemeLoading = false;
    throw;
  }
  s.Wavelet.SchemeLoading = false;
  // Layers are built once here, after every handler has seen its value.
  s.Wavelet.LayersDirty = true;
  Calc_Waveletlayers(s);
  return true;
}

void SaveWaveletFilter(const Session& s, const std::string& path) {
  const SettingsGroup& g = FindGroup("Filterstorage");
  std::error_code ec;
  // The old file is removed first, and a removal error is ignored through ec.
  std::filesystem::remove(path, ec);
  StoreGroup(s.Controls, g, path);
  const std::filesystem::path copy = std::filesystem::path(s.AppDir) / "savefilter.ini";
  std::filesystem::remove(copy, ec);
  // The copy is written only when the program folder is known.
  if (!s.AppDir.empty()) StoreGroup(s.Controls, g, copy.string());
}

bool LoadWaveletFilter(Session& s, const std::string& path) {
  const SettingsGroup& g = FindGroup("Filterstorage");
  IniFile ini(path);
  std::error_code ec;
  // The file must also contain the group's own section to count as a filter file.
  if (!std::filesystem::is_regular_file(path, ec) || !ini.Load() || !ini.HasSection(g.Section)) {
    CALLMessagedlg(s, "Wavelet filter", "\"" + path + "\" is not a wavelet filter file");
    return false;
  }
  RestoreGroup(s.Controls, g, path);
  if (!s.AppDir.empty()) StoreGroup(s.Controls, g, (std::filesystem::path(s.AppDir) / "savefilter.ini").string());
  return true;
}

std::vector<std::string> ListWaveletSchemes(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  // With an error_code, an unreadable folder ends the loop at once and yields an empty list.
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    if (!e.is_regular_file(ec)) continue;
    const std::string n = e.path().filename().string();
    // The name must be longer than the suffix, so a bare ".lwv" is skipped; ".LWV" is accepted.
    if (n.size() > 4 && EqualsNoCase(n.substr(n.size() - 4), ".lwv")) out.push_back(n);
  }
  std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) { return ToLower(a) < ToLower(b); });
  return out;
}

}  // namespace lumivane::wavelet
