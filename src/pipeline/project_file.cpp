/*
 * Saves an aligned recording as a project and loads one back into an open recording. SaveProject
 * writes an INI settings file (the data file's name, the preview and reference frames, the points,
 * each frame's state) and passes the per-point results to WriteProjectData. LoadProject runs every
 * check before it touches the session: the recording is open, the settings parse, points fit the
 * frame size, the reference frame exists, and every stored shift fits the frame. Only then does it
 * apply LOADLAP, the exact coordinates, the frame entries and RestoreAlignment, in that order.
 * BaseOf maps a name given with ".L5P", ".L5D" or neither to the same pair of files.
 */
#include "pipeline/project_file.hpp"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "align/frame_alignment.hpp"
#include "align/lap_file.hpp"
#include "files/project_data_file.hpp"
#include "platform/error.hpp"
#include "session/controls.hpp"
#include "session/ini_file.hpp"
#include "session/session.hpp"
#include "session/text_format.hpp"

namespace fs = std::filesystem;

namespace lumivane::pipeline {

namespace {

// The project name without a ".L5P" or ".L5D" ending.
std::string BaseOf(const std::string& name) {
  const fs::path p(name);
  // The ending is lowercased before comparing, so "moon.L5P" and "moon.l5p" both become "moon",
  // while "moon.avi" is returned unchanged with its directory.
  const std::string ext = ToLower(p.extension().string());
  return ext == ".l5p" || ext == ".l5d" ? (p.parent_path() / p.stem()).string() : name;
}

std::string Exact(double v) {
  char text[40];
  // Nine significant digits are enough for any float to read back as the same value, which the
  // exact point coordinates depend on.
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

// Returns true only when the key exists and its whole text is a number. For "12abc", out is set to
// 12 but false is returned because only 2 of the 5 characters were used. An empty value throws and
// gives false.
bool ReadNumber(const IniFile& ini, const std::string& section, const std::string& key, double& out) {
  const auto v = ini.Get(section, key);
  if (!v) return false;
  try {
    size_t used = 0;
    out = std::stod(*v, &used);
    return used == v->size();
  } catch (const std::exception&) {
    return false;
  }
}

// The data file a settings file names: as written when it exists, else beside the settings file.
std::string DataFileOf(const IniFile& ini, const std::string& settingsPath) {
  std::string file = ini.Get("Data", "file", "");
  // Backslashes become slashes so that a path written on Windows splits into directory and file
  // name on any platform.
  for (char& c : file)
    if (c == '\\') c = '/';
  std::error_code ec;
  // An absolute path that exists is used as written. Otherwise only its file name is kept and
  // looked for beside the settings file. For example, "/p/moon.L5P" naming a missing
  // "D:/old/moon.L5D" gives "/p/moon.L5D".
  if (!file.empty() && fs::path(file).is_absolute() && fs::is_regular_file(file, ec)) return file;
  const fs::path beside = fs::path(settingsPath).parent_path() / fs::path(file).filename();
  // An empty entry falls back to the settings file's own base name with ".L5D".
  return file.empty() ? (fs::path(BaseOf(settingsPath)).string() + ".L5D") : beside.string();
}

}  // namespace

std::string DefaultProjectName(const Session& s) {
  const auto& files = s.Frames.AviFiles;
  // The first AVI file's name is used when there is one; otherwise the name the recording was
  // opened under. An image set whose name is empty or "none" uses its first frame file instead.
  std::string first = !files.empty() && !files.front().FileName.empty() ? files.front().FileName : s.Recording.OpenedFileName;
  if ((first.empty() || first == "none") && !s.Frames.FrameFileNames.empty()) first = s.Frames.FrameFileNames.front();
  const fs::path p(first);
  return (p.parent_path() / p.stem()).string();
}

void SaveProject(Session& s, const std::string& name) {
  const int frames = s.Frames.FrameCount, points = s.AlignPoints.AlignPointCount;
  const FramePointResults& results = s.Alignment.FramePointResults;
  // The results table must hold a row for every frame and point columns 1..points, so Columns()
  // has to exceed points.
  if (s.AlignState < AlignStage::Aligned || frames < 1 || points < 1 || results.Rows() < frames || results.Columns() <= points)
    throw Error("Align the frames first: a project keeps the alignment");
  const std::string base = BaseOf(name);
  Host& h = s.host();
  IniFile ini(base + ".L5P");
  // The data file is named without its directory, so the two files can be moved together;
  // DataFileOf then finds it beside the settings file.
  ini.Set("Data", "file", fs::path(base + ".L5D").filename().string());
  // This key holds the last frame's index, one less than the frame count.
  ini.Set("Data", "Frames ", std::to_string(frames - 1));
  // The slider position is 0-based and is stored 1-based; loading subtracts the 1 again.
  ini.Set("Data", "Activeimage", std::to_string(s.Controls.Slider("PreviewSlider").Position + 1));
  ini.Set("Data", "AlignImage", std::to_string(s.Alignment.ReferenceFrame));
  ini.Set("Data", "Limitframe", std::to_string(s.Alignment.LimitRank));
  ini.Set("Data", "Fileversion", "project2");
  // The points as an alignment points file has them (the reference frame too), and exactly.
  ini.Set("Frame", "Number", std::to_string(s.Alignment.ReferenceFrame));
  ini.Set("Points", "Number", std::to_string(points + 1));
  for (int k = 1; k <= points; ++k) {
    // Points is rounded to whole pixels, in the layout LOADLAP reads, and PointsExact keeps full
    // precision. Loading takes an exact value only when it rounds to the same pixel.
    ini.Set("Points", "X" + std::to_string(k), std::to_string(std::lround(s.AlignPoints[k].X)));
    ini.Set("Points", "Y" + std::to_string(k), std::to_string(std::lround(s.AlignPoints[k].Y)));
    ini.Set("PointsExact", "X" + std::to_string(k), Exact(s.AlignPoints[k].X));
    ini.Set("PointsExact", "Y" + std::to_string(k), Exact(s.AlignPoints[k].Y));
  }
  // What each frame was when aligned: excluded, aligned, mean brightness, channel tag.
  const auto& aligned = s.Alignment.AlignedFrames;
  const auto& tags = s.Frames.FrameChannelTag;
  for (int f = 0; f < frames; ++f) {
    const FrameEntry& e = s.Frames.Entries[static_cast<size_t>(f)];
    // A frame beyond the AlignedFrames list is stored as not aligned, and one beyond the tag list
    // as kTagNone. A line reads, for example, "0 1 87.5 2".
    const bool wasAligned = static_cast<size_t>(f) < aligned.size() && aligned[static_cast<size_t>(f)];
    const int tag = static_cast<size_t>(f) < tags.size() ? tags[static_cast<size_t>(f)] : int{kTagNone};
    ini.Set("FrameData", "F" + std::to_string(f),
            std::to_string(int(e.Excluded)) + " " + (wasAligned ? "1 " : "0 ") + Exact(e.MeanBrightness) + " " +
                std::to_string(tag));
  }
  h.SetStatusText(kStatusActivity, "Saving projectdata");
  h.SetStatusText(kStatusActivity, "saving projectdata: framedata");
  // The data file is written first. If it throws, ini.Save is never reached and no settings file
  // is written for this save.
  files::WriteProjectData(base + ".L5D", results, frames, points);
  ini.Save();
  h.SetStatusText(kStatusActivity, "Saving projectdata: Done");
}

bool LoadProject(Session& s, const std::string& name) {
  const std::string settings = BaseOf(name) + ".L5P";
  // Every refusal shows its reason in a dialog and returns false. All of them come before LOADLAP,
  // so a refused project leaves the session unchanged.
  auto refuse = [&](const std::string& why) {
    CALLMessagedlg(s, "Project", why);
    return false;
  };
  const int frames = s.Frames.FrameCount;
  if (frames < 1 || s.AlignState == AlignStage::Closed) return refuse("Open the recording of the project first");
  IniFile ini;
  std::error_code ec;
  // The error_code overload keeps a missing or unreadable path from throwing; such a path is
  // refused like a file without a Data section.
  if (!fs::is_regular_file(settings, ec) || !ini.Load(settings) || !ini.HasSection("Data"))
    return refuse("\"" + settings + "\" is not a project");
  const align::LapContents lap = align::ReadLap(settings, s.FrameW, s.FrameH);
  const int points = static_cast<int>(lap.Points.size());
  // The count is whatever ReadLap returns for this recording's frame size, and zero is refused.
  if (points < 1) return refuse("The project \"" + settings + "\" holds no alignment points on this recording's frames");
  const double reference = [&] {
    double v = 0;
    // A missing or non-numeric AlignImage counts as frame 0.
    return ReadNumber(ini, "Data", "AlignImage", v) ? v : 0.0;
  }();
  // The reference must lie in [0, frames): with 500 frames, 499 is accepted and 500 refused.
  if (reference < 0 || reference >= frames) return refuse("The project's reference frame is not in this recording");
  FramePointResults results;
  try {
    s.host().SetStatusText(kStatusActivity, "Loading projectdata: frames");
    // Results are read into a local table, and any exception from reading becomes the refusal's
    // text.
    files::ReadProjectData(DataFileOf(ini, settings), frames, points, results);
  } catch (const std::exception& e) {
    return refuse(e.what());
  }
  // Every shift of every frame and point is checked before anything is applied, so a data file
  // from another frame size is refused as a whole.
  for (int f = 0; f < frames; ++f)
    for (int k = 1; k <= points; ++k)
      if (!ShiftsWithinFrame(results(f, k), s.FrameW, s.FrameH))
        return refuse("The project data \"" + DataFileOf(ini, settings) + "\" does not fit this recording: frame " +
                      std::to_string(f) + ", point " + std::to_string(k) + " is shifted further than the " +
                      std::to_string(s.FrameW) + "x" + std::to_string(s.FrameH) + " frame reaches");
  // Every check passed: the points and the reference, then the alignment they had.
  align::LOADLAP(s, settings);
  for (int k = 1; k <= s.AlignPoints.PlacedCount; ++k) {
    double x = 0, y = 0;
    // An exact coordinate replaces a loaded point only when both values parse and round to the
    // loaded pixel. A file whose rounded points were edited by hand therefore keeps the edited
    // points.
    if (ReadNumber(ini, "PointsExact", "X" + std::to_string(k), x) && ReadNumber(ini, "PointsExact", "Y" + std::to_string(k), y) &&
        std::lround(x) == std::lround(s.AlignPoints[k].X) && std::lround(y) == std::lround(s.AlignPoints[k].Y))
      s.AlignPoints[k] = {static_cast<float>(x), static_cast<float>(y)};
  }
  // Every frame defaults to aligned, so lines in the older layout without that field still count
  // as aligned.
  std::vector<std::uint8_t> aligned(static_cast<size_t>(frames), 1);
  s.Frames.ResizeEntries(frames + 1);
  for (int f = 0; f < frames; ++f) {
    const std::string line = ini.Get("FrameData", "F" + std::to_string(f), "");
    int excluded = 0, wasAligned = 1, tag = kTagNone;
    float brightness = 0;
    FrameEntry& e = s.Frames.Entries[static_cast<size_t>(f)];
    // "0 1 87.5 2" gives 4 fields; "0 1 87.5" gives 3 and keeps the recording's tag. An empty line
    // gives EOF (negative), which takes the older-layout branch.
    const int fields = std::sscanf(line.c_str(), "%d %d %f %d", &excluded, &wasAligned, &brightness, &tag);
    if (fields >= 3) {
      e.Excluded = static_cast<std::uint8_t>(excluded != 0);
      e.MeanBrightness = brightness;
      aligned[static_cast<size_t>(f)] = static_cast<std::uint8_t>(wasAligned != 0);
      // The frame's channel tag, when the project keeps tags (a project without them leaves
      // the recording's own).
      if (fields == 4 && f < static_cast<int>(s.Frames.FrameChannelTag.size()))
        s.Frames.FrameChannelTag[static_cast<size_t>(f)] =
            tag >= kTagRed && tag <= kTagLuminance ? static_cast<std::uint8_t>(tag) : std::uint8_t{kTagNone};
    } else {
      // A project of the older layout: brightness from the points' areas.
      e.MeanBrightness = results(f, 1).AreaBrightness;
    }
  }
  s.host().SetStatusText(kStatusActivity, "Loading projectdata: Setup of data/graphs");
  // results and aligned are moved in and are not used again in this function.
  align::RestoreAlignment(s, std::move(results), std::move(aligned));
  double active = 1;
  // Activeimage is 1-based. A missing or out-of-range value leaves the preview slider where it is.
  if (ReadNumber(ini, "Data", "Activeimage", active) && active >= 1 && active <= frames)
    s.Controls.SetSliderPosition("PreviewSlider", static_cast<int>(active) - 1);
  s.host().SetStatusText(kStatusActivity, "Loading project finished");
  return true;
}

}  // namespace lumivane::pipeline
