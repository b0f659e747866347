#include "cli/align_commands.hpp"

#include <cstdio>

#include "align/lap_file.hpp"
#include "align/point_placement.hpp"
#include "input/open_recording.hpp"
#include "platform/error.hpp"
#include "session/run_report.hpp"
#include "session/session.hpp"
#include "session/text_format.hpp"

namespace lumivane::cli {

int PointsCommand(Session& s, const CommandLine& cl, RunReport& report) {
  std::vector<std::string> files;
  std::string out;
  long long index = 0;
  const auto& a = cl.Arguments;
  for (size_t i = 0; i < a.size(); ++i) {
    auto next = [&](const char* option) {
      if (i + 1 >= a.size()) throw UsageError(std::string(option) + " needs a value");
      return a[++i];
    };
    if (a[i] == "--index") {
      auto v = ParseInteger(next("--index"));
      if (!v || *v < 0) throw UsageError("--index needs a frame number from 0");
      index = *v;
    } else if (a[i] == "-o") {
      out = next("-o");
    } else if (a[i].size() > 1 && a[i][0] == '-') {
      throw UsageError("unknown option " + a[i] + " for points");
    } else {
      files.push_back(a[i]);
    }
  }
  if (files.empty()) throw UsageError("name the recording to open");
  if (out.empty()) throw UsageError("points needs -o FILE.lap");
  {
    RunReport::Timer t(report, "open");
    if (!input::STARTFILESELECTION(s, {files, 0})) throw Error("The recording could not be opened");
  }
  if (index >= s.Frames.FrameCount)
    throw UsageError("--index " + std::to_string(index) + ": the recording has " + std::to_string(s.Frames.FrameCount) +
                     " frames");
  {
    RunReport::Timer t(report, "points");
    s.Controls.SetSliderPosition("PreviewSlider", static_cast<int>(index));
    align::EstimateAlignpoints(s);
  }
  // The file holds every point placed; the number used is a setting of the run that loads it.
  if (!align::SavePoints(s, out)) throw Error("\"" + out + "\" exists and was kept");
  report.SetCount("frames", s.Frames.FrameCount);
  report.SetCount("points", s.AlignPoints.PlacedCount);
  report.SetCount("width", s.FrameW);
  report.SetCount("height", s.FrameH);
  if (cl.Json)
    std::printf("{\"points\": %d, \"used\": %d, \"frame\": %lld, \"file\": %s}\n", s.AlignPoints.PlacedCount,
                s.AlignPoints.AlignPointCount, index, JsonQuote(out).c_str());
  else
    std::printf("%d alignment points on frame %lld (%d used by default) saved to %s\n", s.AlignPoints.PlacedCount,
                index, s.AlignPoints.AlignPointCount, out.c_str());
  return 0;
}

}  // namespace lumivane::cli
