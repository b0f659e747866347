/*
 * Runs the points, align and frames commands and holds the argument parsing that every recording
 * command shares. ParseRecordingArguments turns the words after the command into
 * RecordingArguments, taking only the options its flags enable. RoadRequestOf packs the files, the
 * points file, --frames, --debayer and any NoAlignpoints --set into a pipeline request.
 * PointsCommand opens the recording itself and places points on one frame. AlignCommand and
 * FramesCommand run OpenAndPlacePoints and then AlignFrames, and the result of FinishRoad becomes
 * their exit code. Each command fills the RunReport with counts and prints either one JSON object
 * or one text line.
 */
#include "cli/align_commands.hpp"

#include <chrono>
#include <cstdio>
#include <string_view>

#include "align/lap_file.hpp"
#include "align/point_placement.hpp"
#include "pipeline/frame_judgements.hpp"
#include "pipeline/project_file.hpp"
#include "pipeline/open_recording.hpp"
#include "pipeline/road.hpp"
#include "platform/atomic_file.hpp"
#include "platform/error.hpp"
#include "session/run_report.hpp"
#include "session/session.hpp"
#include "session/text_format.hpp"
#include "session/controls.hpp"
#include "stack/stack_slider.hpp"
#include "stack/stacking.hpp"

namespace lumivane::cli {

// Makes a single pass over the arguments, and each flag unlocks a group of options. An option the
// caller did not enable falls through to the "unknown option" branch: points passes points=false,
// so "--points x.lap" on points throws "unknown option --points for points". --project is also
// refused on align and frames. A lone "-" counts as a file, because only words longer than one
// character that start with '-' are options. A repeated option keeps its last value, and files
// keep their order.
RecordingArguments ParseRecordingArguments(const CommandLine& cl, const std::string& command, bool points, bool index,
                                           bool noAlign, bool autoRgbAlign) {
  RecordingArguments r;
  const auto& a = cl.Arguments;
  for (size_t i = 0; i < a.size(); ++i) {
    // Captures i by reference and steps it onto the value, so the loop does not read that value
    // again as an option; it throws when the option is the last word.
    auto next = [&](const char* option) {
      if (i + 1 >= a.size()) throw UsageError(std::string(option) + " needs a value");
      return a[++i];
    };
    if (index && a[i] == "--index") {
      auto v = ParseInteger(next("--index"));
      // Covers a failed parse and a negative number alike: "--index -1" is taken as a value by
      // next, parses as -1 and is refused here.
      if (!v || *v < 0) throw UsageError("--index needs a frame number from 0");
      r.Index = *v;
    } else if (points && a[i] == "--points") {
      r.Points = next("--points");
    } else if (points && a[i] == "--save-project") {
      r.SaveProject = next("--save-project");
    } else if (points && command != "align" && command != "frames" && a[i] == "--project") {
      r.Project = next("--project");
    } else if (noAlign && a[i] == "--no-align") {
      r.NoAlign = true;
    } else if (autoRgbAlign && a[i] == "--auto-rgb-align") {
      r.AutoRgbAlign = true;
    } else if (autoRgbAlign && a[i] == "--auto-balance") {
      r.AutoBalance = true;
    } else if (autoRgbAlign && a[i] == "--stretch") {
      r.Stretch = true;
    } else if (autoRgbAlign && a[i] == "--resize") {
      r.Resize = next("--resize");
    } else if (autoRgbAlign && a[i] == "--crop") {
      r.Crop = next("--crop");
    } else if (autoRgbAlign && a[i] == "--mask") {
      r.Mask = next("--mask");
    } else if (autoRgbAlign && a[i] == "--wavelet") {
      r.Wavelet = next("--wavelet");
    } else if (a[i] == "-o") {
      r.Out = next("-o");
    } else if (a[i].size() > 1 && a[i][0] == '-') {
      throw UsageError("unknown option " + a[i] + " for " + command);
    } else {
      r.Files.push_back(a[i]);
    }
  }
  return r;
}

int PointsCommand(Session& s, const CommandLine& cl, RunReport& report) {
  // Only --index, -o and file names get through, because points, noAlign and autoRgbAlign are all
  // false here.
  const RecordingArguments args = ParseRecordingArguments(cl, "points", false, true);
  const std::vector<std::string>& files = args.Files;
  const std::string& out = args.Out;
  const long long index = args.Index;
  if (files.empty()) throw UsageError("name the recording to open");
  if (out.empty()) throw UsageError("points needs -o FILE.lap");
  {
    // The braces limit the timer's lifetime, so the "open" stage covers only the opening of the
    // recording.
    RunReport::Timer t(report, "open");
    if (!pipeline::OpenRecording(s, {files, 0}, cl.Debayer)) throw Error(pipeline::OpenFailureText(s, files.front()));
  }
  // The upper bound can be checked only after opening, when the frame count is known; parsing has
  // already ruled out negatives. With 100 frames, --index 100 throws.
  if (index >= s.Frames.FrameCount)
    throw UsageError("--index " + std::to_string(index) + ": the recording has " + std::to_string(s.Frames.FrameCount) +
                     " frames");
  {
    RunReport::Timer t(report, "points");
    // EstimateAlignpoints takes only the session, so the chosen frame is passed through the
    // PreviewSlider control; this must be set before the estimate is called.
    s.Controls.SetSliderPosition("PreviewSlider", static_cast<int>(index));
    align::EstimateAlignpoints(s);
  }
  // The file holds every point placed; the number used is a setting of the run that loads it.
  if (!align::SavePoints(s, out)) throw Error("\"" + out + "\" exists and was kept");
  report.SetCount("frames", s.Frames.FrameCount);
  report.SetCount("points", s.AlignPoints.PlacedCount);
  report.SetCount("width", s.FrameW);
  report.SetCount("height", s.FrameH);
  // In the JSON output, "points" is PlacedCount and "used" is AlignPointCount, the same two
  // numbers the text line prints.
  if (cl.Json)
    std::printf("{\"points\": %d, \"used\": %d, \"frame\": %lld, \"file\": %s}\n", s.AlignPoints.PlacedCount,
                s.AlignPoints.AlignPointCount, index, JsonQuote(out).c_str());
  else
    std::printf("%d alignment points on frame %lld (%d used by default) saved to %s\n", s.AlignPoints.PlacedCount,
                index, s.AlignPoints.AlignPointCount, out.c_str());
  return 0;
}

// Leaves the point count unset unless a --set names noalignpoints. The name is lowercased before
// comparing, so NoAlignpoints or NOALIGNPOINTS also match, and the last such --set wins.
pipeline::RoadRequest RoadRequestOf(const CommandLine& cl, const RecordingArguments& args) {
  if (args.Files.empty()) throw UsageError("name the recording to open");
  pipeline::RoadRequest r{args.Files, args.Points, std::nullopt, cl.Frames, cl.Debayer};
  // A number of points asked for on the command line wins over the share kept in the settings.
  for (const auto& [name, value] : cl.Sets)
    if (ToLower(name) == "noalignpoints") r.PointCount = value;
  return r;
}

namespace {

// Writes one row per frame and point; points run from 1 to AlignPointCount inclusive. With 3
// frames and 20 points that gives 60 rows under the header. Coordinates are printed with no
// decimals, shifts and scores with four, and Replaced as an integer.
std::string ResultsCsv(const Session& s) {
  std::string out = "frame,point,x,y,raw_shift_x,raw_shift_y,quality,difference,replaced\n";
  // snprintf cuts a row to fit this buffer and never writes past it.
  char line[256];
  for (int f = 0; f < s.Frames.FrameCount; ++f)
    for (int k = 1; k <= s.AlignPoints.AlignPointCount; ++k) {
      const PointShift& r = s.Alignment.FramePointResults(f, k);
      std::snprintf(line, sizeof line, "%d,%d,%.0f,%.0f,%.4f,%.4f,%.4f,%.4f,%d\n", f, k, s.AlignPoints[k].X,
                    s.AlignPoints[k].Y, r.RawShiftX, r.RawShiftY, r.Quality, r.Difference, r.Replaced);
      out += line;
    }
  return out;
}

}  // namespace

// Only AlignFrames is timed, so seconds and frames per second leave out the opening and point
// placement. The CSV is written only with -o and the project saved only with --save-project, both
// before the counts are gathered.
int AlignCommand(Session& s, const CommandLine& cl, RunReport& report) {
  const RecordingArguments args = ParseRecordingArguments(cl, "align", true, false);
  const std::string& out = args.Out;
  pipeline::OpenAndPlacePoints(s, RoadRequestOf(cl, args), report);
  const auto start = std::chrono::steady_clock::now();
  pipeline::AlignFrames(s, report);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!out.empty()) platform::WriteFileAtomically(out, ResultsCsv(s));
  if (!args.SaveProject.empty()) pipeline::SaveProject(s, args.SaveProject);
  int aligned = 0, replaced = 0;
  for (int f = 0; f < s.Frames.FrameCount; ++f) {
    // A frame counts as aligned only when AlignedFrames has an entry for it that is set. Frames
    // past the end of the vector count as not aligned, and their replaced points are not added.
    if (f >= static_cast<int>(s.Alignment.AlignedFrames.size()) || !s.Alignment.AlignedFrames[static_cast<size_t>(f)]) continue;
    ++aligned;
    for (int k = 1; k <= s.AlignPoints.AlignPointCount; ++k) replaced += s.Alignment.FramePointResults(f, k).Replaced;
  }
  report.SetCount("frames", s.Frames.FrameCount);
  report.SetCount("aligned_frames", aligned);
  report.SetCount("points", s.AlignPoints.AlignPointCount);
  report.SetCount("replaced_points", replaced);
  // Judges the frames with an empty list of stacked frames, unlike FramesCommand, which passes the
  // frames the limit keeps.
  report.SetJson("frame_quality", pipeline::JudgementsJson(pipeline::JudgeFrames(s, {}), false));
  report.SetCount("width", s.FrameW);
  report.SetCount("height", s.FrameH);
  // Guards against dividing by zero: 300 aligned frames in 2.0 s give 150.0, and a zero duration
  // gives 0.
  const double fps = seconds > 0 ? aligned / seconds : 0.0;
  if (cl.Json)
    std::printf("{\"frames\": %d, \"aligned\": %d, \"points\": %d, \"replaced\": %d, \"seconds\": %.3f, "
                "\"frames_per_second\": %.1f}\n",
                s.Frames.FrameCount, aligned, s.AlignPoints.AlignPointCount, replaced, seconds, fps);
  else
    std::printf("aligned %d of %d frames at %d points in %.2f s (%.1f frames/s), %d point results replaced%s%s\n",
                aligned, s.Frames.FrameCount, s.AlignPoints.AlignPointCount, seconds, fps, replaced,
                out.empty() ? "" : "; results in ", out.c_str());
  return static_cast<int>(pipeline::FinishRoad(s, report));
}

// Rejects -o. After aligning, it applies the limit through SetLimitAndStackSlider, then
// FramesToStack lists the frame indices the stack would take. That list goes to JudgeFrames, so
// each row can be marked; the JSON and the text table are both built from the same rows.
int FramesCommand(Session& s, const CommandLine& cl, RunReport& report) {
  const RecordingArguments args = ParseRecordingArguments(cl, "frames", true, false);
  if (!args.Out.empty()) throw UsageError("frames prints to the terminal; leave out -o");
  pipeline::OpenAndPlacePoints(s, RoadRequestOf(cl, args), report);
  pipeline::AlignFrames(s, report);
  {
    RunReport::Timer t(report, "limit");
    stack::SetLimitAndStackSlider(s);
  }
  const std::vector<int> stacked = stack::FramesToStack(s);
  const auto rows = pipeline::JudgeFrames(s, stacked);
  report.SetCount("frames", s.Frames.FrameCount);
  report.SetCount("stacked_frames", static_cast<long long>(stacked.size()));
  report.SetCount("points", s.AlignPoints.AlignPointCount);
  report.SetJson("frame_quality", pipeline::JudgementsJson(rows, true));
  if (cl.Json)
    std::printf("{\"frames\": %s, \"stacked\": %zu}\n", pipeline::JudgementsJson(rows, true).c_str(), stacked.size());
  else
    std::printf("%s%zu of %d frames would be stacked\n", pipeline::JudgementsTable(rows, true).c_str(), stacked.size(),
                s.Frames.FrameCount);
  return static_cast<int>(pipeline::FinishRoad(s, report));
}

}  // namespace lumivane::cli
