#include "cli/stack_commands.hpp"

#include <chrono>
#include <cstdio>

#include "cli/align_commands.hpp"
#include "codecs/bmp_writer.hpp"
#include "codecs/png_codec.hpp"
#include "codecs/tiff_codec.hpp"
#include "input/source_kind.hpp"
#include "platform/error.hpp"
#include "session/run_report.hpp"
#include "session/session.hpp"
#include "stack/stack_slider.hpp"
#include "stack/stacking.hpp"

namespace lumivane::cli {

namespace {

// The stack image in the format of the extension: BMP the picture as shown, PNG and TIFF
// the 16-bit image.
void SaveStack(const Session& s, const std::string& out) {
  const std::string e = input::LowerExtension(out);
  if (e == ".bmp")
    codecs::WriteBMP(out, s.StackImage.Display);
  else if (e == ".png")
    codecs::WritePNG16(out, s.Data.Stack16);
  else if (e == ".tif" || e == ".tiff")
    codecs::WriteTIFF(s.Data.Stack16, out);
}

}  // namespace

int StackCommand(Session& s, const CommandLine& cl, RunReport& report) {
  const RecordingArguments args = ParseRecordingArguments(cl, "stack", true, false);
  const std::string& out = args.Out;
  if (out.empty()) throw UsageError("stack needs -o OUT (.bmp, .png or .tif)");
  const std::string e = input::LowerExtension(out);
  if (e != ".bmp" && e != ".png" && e != ".tif" && e != ".tiff")
    throw UsageError("stack writes .bmp, .png (16-bit) or .tif (16-bit); \"" + e + "\" is not available yet");
  OpenAndPlacePoints(s, cl, args.Files, args.Points, report);
  AlignFrames(s, report);
  {
    RunReport::Timer t(report, "limit");
    stack::SetLimitAndStackSlider(s);
  }
  {
    RunReport::Timer t(report, "stack");
    stack::Start_Stacking(s);
  }
  if (s.AlignState < 4) throw Error("Nothing was stacked");
  {
    RunReport::Timer t(report, "save");
    SaveStack(s, out);
  }
  int used = 0;
  for (const auto& entry : s.Frames.StackFramesList) used += entry.Ticked;
  report.SetCount("frames", s.Frames.FrameCount);
  report.SetCount("stacked_frames", used);
  report.SetCount("points", s.AlignPoints.AlignPointCount);
  report.SetCount("width", s.Data.StackSizeW);
  report.SetCount("height", s.Data.StackSizeH);
  if (cl.Json)
    std::printf("{\"frames\": %d, \"stacked\": %d, \"points\": %d, \"width\": %d, \"height\": %d}\n", s.Frames.FrameCount,
                used, s.AlignPoints.AlignPointCount, s.Data.StackSizeW, s.Data.StackSizeH);
  else
    std::printf("stacked %d of %d frames at %d points into %dx%d; saved %s\n", used, s.Frames.FrameCount,
                s.AlignPoints.AlignPointCount, s.Data.StackSizeW, s.Data.StackSizeH, out.c_str());
  return 0;
}

}  // namespace lumivane::cli
