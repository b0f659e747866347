/*
 * Reads and writes alignment point files as INI data and loads them into the session. ReadLap
 * parses every number through ParseInt, skips bad or out-of-frame entries, and caps the count both
 * by the keys present and by `limit`. LOADLAP first makes the file's frame the reference, then
 * replaces the point set with what ReadLap returns.
 */
#include "align/lap_file.hpp"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "align/point_placement.hpp"
#include "align/prefilter.hpp"
#include "input/frame_reader.hpp"
#include "session/ini_file.hpp"
#include "session/session.hpp"

namespace lumivane::align {

namespace fs = std::filesystem;

namespace {

// Accepts an integer with surrounding spaces only; text such as "12px" fails, and callers then use
// their fallback.
bool ParseInt(const std::string& text, long long& v) {
  const char* b = text.data();
  const char* e = b + text.size();
  while (b < e && *b == ' ') ++b;
  while (e > b && e[-1] == ' ') --e;
  auto r = std::from_chars(b, e, v);
  return r.ec == std::errc() && r.ptr == e;
}

long long IntOr(const IniFile& ini, const std::string& sec, const std::string& key, long long fallback) {
  long long v = 0;
  return ParseInt(ini.Get(sec, key, ""), v) ? v : fallback;
}

}  // namespace

LapContents ReadLap(const std::string& path, int width, int height, int limit) {
  LapContents c;
  IniFile ini;
  try {
    if (!ini.Load(path)) return c;
  } catch (const std::exception&) {
    return c;
  }
  c.Frame = static_cast<int>(std::clamp<long long>(IntOr(ini, "Frame", "Number", 0), 0, 1 << 30));
  // A hostile count cannot make the loop longer than the keys the file really has.
  const long long rows =
      std::min<long long>(IntOr(ini, "Points", "Number", 0), static_cast<long long>(ini.Keys("Points").size()) + 1);
  // The file counts its header row: rows - 1 points, and key rows - 1 is the last one read.
  for (long long k = 1; k <= rows; ++k) {
    // With three points PointsFile writes Number=4 and seven keys, so rows = min(4, 8) = 4; k runs
    // 1..4, and the missing X4 defaults to "-1" and is skipped.
    const std::string sx = ini.Get("Points", "X" + std::to_string(k), "-1");
    const std::string sy = ini.Get("Points", "Y" + std::to_string(k), "-1");
    if (sx == "-1") continue;
    long long x = 0, y = 0;
    if (!ParseInt(sx, x) || !ParseInt(sy, y)) continue;
    // Only positions inside the frame (rows count from 1 up to the height).
    if (x < 0 || x >= width || y < 0 || y > height) continue;
    // The check runs only after a valid point is found, so a file with exactly `limit` usable
    // points is not marked Truncated.
    if (static_cast<int>(c.Points.size()) >= limit) {
      c.Truncated = true;
      break;
    }
    c.Points.push_back({static_cast<float>(x), static_cast<float>(y)});
  }
  return c;
}

bool SavePoints(Session& s, const std::string& path, bool ask) {
  // Without `ask`, or when the file is absent, it is written at once; any answer but Yes returns
  // false and writes nothing.
  if (ask && fs::exists(path) &&
      CALLMessagedlg(s, "File exists", " Overwrite existing alignmentpointsettings ?", "", false, kButtonsYesNo) !=
          kResultYes)
    return false;
  PointsFile(s.AlignPoints, PreviewFrameIndex(s)).Save(path);  // temporary file and rename: a failed write leaves the old file
  return true;
}

IniFile PointsFile(const AlignPoints& p, int frame) {
  IniFile ini;
  ini.Set("Frame", "Number", std::to_string(frame));
  // Number counts one more than the points, matching the rows - 1 rule in ReadLap.
  ini.Set("Points", "Number", std::to_string(p.PlacedCount + 1));
  for (int k = 1; k <= p.PlacedCount; ++k) {
    ini.Set("Points", "X" + std::to_string(k), std::to_string(std::lround(p[k].X)));
    ini.Set("Points", "Y" + std::to_string(k), std::to_string(std::lround(p[k].Y)));
  }
  return ini;
}

void LOADLAP(Session& s, const std::string& path) {
  if (s.AlignState == AlignStage::Closed || s.Frames.FrameCount <= 0) return;
  IniFile probe;
  int frame = 0;
  try {
    // A file that fails to load or parse still moves the preview, to frame 0.
    if (probe.Load(path)) frame = static_cast<int>(std::clamp<long long>(IntOr(probe, "Frame", "Number", 0), 0, s.Frames.FrameCount - 1));
  } catch (const std::exception&) {
  }
  s.Controls.SetSliderPosition("PreviewSlider", frame);
  // The flag is reset before rethrowing, so a failed read does not leave it set for later reads.
  s.SuppressPreprocessing = true;
  try {
    input::ReadFrame(s, frame);
  } catch (...) {
    s.SuppressPreprocessing = false;
    throw;
  }
  s.SuppressPreprocessing = false;
  input::PrepareFrame(s);
  // Taken between PrepareFrame and PrefilterPreview: swapping these steps would store the filtered
  // image as the unfiltered reference.
  s.Unfiltered_Reference_Image = s.Work.Bitmap;  // debayered and flat-corrected, unfiltered
  PrefilterPreview(s);
  s.Filtered_Reference_Image = s.Work.Bitmap;
  s.Alignment.ReferenceFrame = frame;

  // The file is read a second time here, now for its points, capped at kMaxAlignPoints by the
  // default limit.
  const LapContents c = ReadLap(path, s.FrameW, s.FrameH);
  s.AlignPoints.Clear();
  for (const AlignPoint& a : c.Points) s.AlignPoints.Append(a);
  s.AlignPoints.EnableAll();
  PointsEdited(s);
  if (c.Truncated)
    CALLMessagedlg(s, "Alignment points",
                   "The file holds more points than can be used; the first " + std::to_string(kMaxAlignPoints) +
                       " were loaded.");
}

std::vector<std::string> PointFilesBeside(const std::string& recording) {
  std::vector<std::string> out;
  std::error_code ec;
  const fs::path rec(recording);
  const fs::path dir = rec.has_parent_path() ? rec.parent_path() : fs::path(".");
  const std::string stem = rec.stem().string();
  // With the error_code overload an unreadable folder yields an empty list instead of throwing.
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (!e.is_regular_file(ec)) continue;
    std::string ext = e.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return std::tolower(ch); });
    const std::string name = e.path().filename().string();
    // The extension matches in any case, the base name only as a case-sensitive prefix, so
    // "moon.ser" lists both "moon.lap" and "moonrise.LAP".
    if (ext == ".lap" && name.rfind(stem, 0) == 0) out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace lumivane::align
