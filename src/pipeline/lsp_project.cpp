/*
 * Reads a .lsp INI project and rebuilds a session from it in a fixed order. It first locates the
 * recording's files and the calibration files, then opens the recording and applies the dark and
 * flat frames. After that it places the align points and the exclusions. From progstatus 2 it
 * restores each frame's shifts, and from 4 it restores the stack sliders. Each check that fails
 * goes through Refuse, which shows a message and returns false. Work already done on the session
 * before that check is kept.
 */
#include "pipeline/lsp_project.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "align/frame_alignment.hpp"
#include "pipeline/dark_flat.hpp"
#include "pipeline/open_recording.hpp"
#include "platform/error.hpp"
#include "session/controls.hpp"
#include "session/text_format.hpp"
#include "stack/stack_slider.hpp"
#include "stack/stacking.hpp"

namespace lumivane::pipeline {

namespace fs = std::filesystem;

namespace {

constexpr const char* kInput = "Input";

// Returns nullopt for an absent key and for a value ParseInteger rejects, so callers can fall back
// with value_or.
std::optional<long long> Integer(const IniFile& ini, const std::string& section, const std::string& key) {
  const auto v = ini.Get(section, key);
  return v ? ParseInteger(Trim(*v)) : std::nullopt;
}

std::optional<double> Number(const IniFile& ini, const std::string& section, const std::string& key) {
  const auto v = ini.Get(section, key);
  return v ? ParseDouble(Trim(*v)) : std::nullopt;
}

// The file named in the project: in its folder, else beside the project (a project moved
// together with its recording).
std::string Locate(const fs::path& folder, const fs::path& projectFolder, const std::string& name) {
  // The error_code overloads make an unreadable path count as "not a file" instead of throwing.
  std::error_code ec;
  const fs::path p = fs::path(name).is_absolute() ? fs::path(name) : folder / name;
  if (fs::is_regular_file(p, ec)) return p.string();
  const fs::path beside = projectFolder / fs::path(name).filename();
  if (fs::is_regular_file(beside, ec)) return beside.string();
  return {};
}

bool Refuse(Session& s, const std::string& title, const std::string& text) {
  CALLMessagedlg(s, title, text);
  return false;
}

}  // namespace

// Every refusal before OpenRecording leaves the session unchanged, except that the key store's
// Files/Dir has already been set to the project's folder.
bool LoadProjectClick(Session& s, const std::string& path) {
  IniFile ini;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec) || !ini.Load(path) || !ini.HasSection(kInput))
    return Refuse(s, "Project", "\"" + path + "\" is not a Lumivane 6 Project File");
  const fs::path projectFolder = fs::absolute(fs::path(path), ec).parent_path();
  s.KeyStore.Set("Files", "Dir", projectFolder.string());
  // A missing filedir means the project's own folder. A relative filedir is taken from the
  // project's folder.
  fs::path folder = ini.Get(kInput, "filedir", projectFolder.string());
  if (folder.is_relative()) folder = projectFolder / folder;

  // The recording's files, all found before anything changes.
  const std::string type = ToLower(Trim(ini.Get(kInput, "filetype", "xxx")));
  // Any filetype other than avi or ser is read as a list of still images in im0, im1 and so on.
  const bool video = type == "avi" || type == "ser";
  const long long frames = Integer(ini, kInput, "sequencelength").value_or(0);
  std::vector<std::string> files;
  if (video) {
    const long long count = Integer(ini, kInput, "avicount").value_or(0);
    std::vector<std::string> names;
    // With no positive avicount, the single filename key names the video. Otherwise numbered
    // aviname keys are read, and absent ones are skipped.
    if (count <= 0) names.push_back(ini.Get(kInput, "filename", "xxxx"));
    for (long long i = 0; count > 0 && i <= std::min<long long>(count, kMaxVideoFiles - 1); ++i)
      if (const auto n = ini.Get(kInput, "aviname" + std::to_string(i))) names.push_back(*n);
    if (names.empty()) return Refuse(s, "Project", "\"" + path + "\" names no video file (avicount without aviname)");
    for (const std::string& n : names) {
      const std::string found = Locate(folder, projectFolder, n);
      if (found.empty()) return Refuse(s, "Missing file", "Error : Avifile " + n + " missing, project not loaded");
      files.push_back(found);
    }
  } else {
    // Still images need a sequencelength from 1 to kFileNameSlots. An empty or unlocatable imN is
    // refused.
    if (frames < 1 || frames > kFileNameSlots)
      return Refuse(s, "Project", "\"" + path + "\" names no frames (sequencelength)");
    for (long long i = 0; i < frames; ++i) {
      const std::string n = ini.Get(kInput, "im" + std::to_string(i), "");
      const std::string found = n.empty() ? std::string() : Locate(folder, projectFolder, n);
      if (found.empty()) return Refuse(s, "Missing file", "Error : Bitmapfile " + n + " missing, project not loaded");
      files.push_back(found);
    }
  }
  // The dark frame and flat field the project names, when the switches ask for them, found
  // before anything changes; one that cannot be had ends the loading unless the user goes on.
  struct Calibration {
    const char* Switch;
    const char* Key;
    const char* What;
    bool (*Load)(Session&, const std::string&, int);
    std::string File;
  };
  Calibration calibration[] = {{"UseDarkframe", "darkfile", "dark frame", LoadDarkFrame, {}},
                               {"UseFlatfield", "flatfile", "flat field", LoadFlatField, {}}};
  const auto goOnWithout = [&s](const Calibration& k, const std::string& name) {
    return CALLMessagedlg(s, "Missing file", std::string("The project's ") + k.What + " " + name +
                                                 " cannot be read. Go on without it?", "", false, kButtonsYesNo) == kResultYes;
  };
  for (Calibration& k : calibration) {
    // A calibration file is looked for only when its switch is already ticked and the project has
    // its key.
    const auto name = s.Controls.Checked(k.Switch) ? ini.Get(kInput, k.Key) : std::nullopt;
    if (!name) continue;
    k.File = Locate(folder, projectFolder, *name);
    // If the user chooses to go on, File stays empty and the load below skips that calibration.
    if (k.File.empty() && !goOnWithout(k, *name))
      return Refuse(s, "Missing file", std::string("Error : ") + k.What + " " + *name + " missing, project not loaded");
  }
  if (!OpenRecording(s, {files, 0})) return Refuse(s, "Project", OpenFailureText(s, files.front()));
  const int count = s.Frames.FrameCount;
  // This mismatch check runs after the recording is open, so the recording stays open. A video
  // project with no sequencelength skips the check.
  if (frames > 0 && frames != count)
    return Refuse(s, "Project", "The project holds " + std::to_string(frames) + " frames, the recording " +
                                    std::to_string(count) + "; its alignment was not loaded");

  Controls& c = s.Controls;
  // Each file is read as the type its extension names. When the load fails, the user is asked
  // again whether to go on.
  for (const Calibration& k : calibration)
    if (!k.File.empty() && !k.Load(s, k.File, DarkFlatEntryForExtension(k.File)) &&
        !goOnWithout(k, fs::path(k.File).filename().string()))
      return Refuse(s, "Project", std::string("The project's ") + k.What + " " + k.File + " cannot be used; project not loaded");
  if (ToLower(Trim(ini.Get(kInput, "resampled", ""))) == "yes") c.SetChecked("Resampled", true);
  if (const auto v = Number(ini, kInput, "resamplevalue"); v && *v >= 1) c.SetDouble("Resamplespin", *v);

  // The points: one (hotx, hoty) in the old layout, else hotx1.., hoty1...
  const long long points = Integer(ini, kInput, "alignpoints").value_or(-1);
  std::vector<AlignPoint> placed;
  if (points < 0) {
    const auto x = Number(ini, kInput, "hotx"), y = Number(ini, kInput, "hoty");
    if (x && y) placed.push_back({static_cast<float>(*x), static_cast<float>(*y)});
  } else {
    for (long long k = 1; k <= std::min<long long>(points, kMaxAlignPoints); ++k) {
      const auto x = Number(ini, kInput, "hotx" + std::to_string(k)), y = Number(ini, kInput, "hoty" + std::to_string(k));
      if (x && y) placed.push_back({static_cast<float>(*x), static_cast<float>(*y)});
    }
  }
  s.AlignPoints.Clear();
  for (const AlignPoint& p : placed) s.AlignPoints.Append(p);
  // The frames the user left out stay out, whatever the ranking and the limit do.
  std::vector<int> excluded;
  for (int f = 0; f < count; ++f) {
    const std::string ex = ToLower(Trim(ini.Get(kInput, "Ex" + std::to_string(f), "0")));
    if (ex == "1" || ex == "true") excluded.push_back(f);
  }
  const auto exclude = [&] {
    for (int f : excluded) s.Frames.Entries[static_cast<size_t>(f)].Excluded = 1;
  };
  exclude();
  const long long status = Integer(ini, kInput, "progstatus").value_or(0);
  // Below progstatus 2, or with no points, loading stops with only the recording, the calibration
  // and the points restored.
  if (status < 2 || placed.empty()) {
    s.host().SetStatusText(kStatusActivity, "Loading project finished");
    return true;
  }

  // The alignment: every frame's whole-pixel shift, difference and quality per point.
  s.host().SetStatusText(kStatusActivity, "Loading project - X,Y shifts");
  const int n = static_cast<int>(placed.size());
  // Sized count+1 by n+1 so that points can be indexed from 1, as results(f, k) does below.
  FramePointResults results(count + 1, n + 1);
  for (int k = 1; k <= n; ++k) {
    const std::string shifts = points < 0 ? "Shifts" : "Shifts" + std::to_string(k);
    const std::string info = points < 0 ? "Info" : "Info" + std::to_string(k);
    for (int f = 0; f < count; ++f) {
      PointShift& p = results(f, k);
      const std::string i = std::to_string(f);
      // A missing X or Y key reads as 0.
      const long long x = Integer(ini, shifts, "X" + i).value_or(0), y = Integer(ini, shifts, "Y" + i).value_or(0);
      // Compared, not negated: the most negative integer has no absolute value.
      const bool near = x >= -kMaxKeptShift && x <= kMaxKeptShift && y >= -kMaxKeptShift && y <= kMaxKeptShift;
      p.ShiftX = near ? static_cast<std::int32_t>(x) : 0;
      p.ShiftY = near ? static_cast<std::int32_t>(y) : 0;
      // The project stores only whole pixels, so the raw, tracked and stack shifts all take the
      // same integer.
      p.RawShiftX = p.TrackedShiftX = p.StackShiftX = static_cast<float>(p.ShiftX);
      p.RawShiftY = p.TrackedShiftY = p.StackShiftY = static_cast<float>(p.ShiftY);
      p.Difference = static_cast<float>(Number(ini, info, "D" + i).value_or(0));
      p.Quality = static_cast<float>(Number(ini, info, "Q" + i).value_or(0));
      // A shift beyond kMaxKeptShift, an implausible result or a shift outside the frame refuses
      // the load. The opened recording and the placed points remain.
      if (!near || !PlausibleResult(p) || !ShiftsWithinFrame(p, s.FrameW, s.FrameH))
        return Refuse(s, "Project", "The project's frame " + i + " of point " + std::to_string(k) +
                                        " holds values no alignment gives; its alignment was not loaded");
    }
  }
  const long long reference = Integer(ini, kInput, "refframe").value_or(0);
  // For example, refframe 9 with 5 frames becomes 4, and a negative value becomes 0.
  s.Alignment.ReferenceFrame = static_cast<int>(std::clamp<long long>(reference, 0, count - 1));
  s.host().SetStatusText(kStatusActivity, "Loading project - Quality,Difference");
  // Every frame is handed to RestoreAlignment marked as aligned.
  std::vector<std::uint8_t> aligned(static_cast<size_t>(count), 1);
  align::RestoreAlignment(s, std::move(results), std::move(aligned));
  exclude();

  if (status >= 4) {
    // The stack slider and the difference cut as they were (a stored 100 means no cut).
    if (const auto v = Integer(ini, kInput, "stackslider")) c.SetSliderPosition("StackSlider", static_cast<int>(*v));
    if (const auto v = Integer(ini, kInput, "stackdifslider"))
      c.SetSliderPosition("differencecutslider", *v == 100 ? 1000 : static_cast<int>(*v));
    stack::SetLimitAndStackSlider(s);
    exclude();
    // The stack slider is set again after SetLimitAndStackSlider, so the project's position is the
    // one that remains.
    if (const auto v = Integer(ini, kInput, "stackslider")) c.SetSliderPosition("StackSlider", static_cast<int>(*v));
    // Only progstatus exactly 4 starts stacking. Higher values restore the sliders without
    // stacking.
    if (status == 4) stack::Start_Stacking(s);
  }
  s.host().SetStatusText(kStatusActivity, "Loading project finished");
  return true;
}

}  // namespace lumivane::pipeline
