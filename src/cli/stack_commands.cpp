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
#include "wavelet/wavelet_stage.hpp"

namespace lumivane::cli {

namespace {

bool Writable(const std::string& e) { return e == ".bmp" || e == ".png" || e == ".tif" || e == ".tiff"; }

// A picture in the format of the extension: BMP the 8-bit picture as shown, PNG and TIFF
// the 16-bit image.
void SaveImage(const std::string& out, const Bitmap24& picture, const Image16& deep) {
  const std::string e = input::LowerExtension(out);
  if (e == ".bmp")
    codecs::WriteBMP(out, picture);
  else if (e == ".png")
    codecs::WritePNG16(out, deep);
  else if (e == ".tif" || e == ".tiff")
    codecs::WriteTIFF(deep, out);
}

// Open, points, align, limit and stack, as the stack and process commands share them.
void RunToStack(Session& s, const CommandLine& cl, const RecordingArguments& args, RunReport& report) {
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
}

void Summary(const Session& s, const CommandLine& cl, RunReport& report, const char* verb, const std::string& out) {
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
    std::printf("%s %d of %d frames at %d points into %dx%d; saved %s\n", verb, used, s.Frames.FrameCount,
                s.AlignPoints.AlignPointCount, s.Data.StackSizeW, s.Data.StackSizeH, out.c_str());
}

}  // namespace

int StackCommand(Session& s, const CommandLine& cl, RunReport& report) {
  const RecordingArguments args = ParseRecordingArguments(cl, "stack", true, false);
  const std::string& out = args.Out;
  if (out.empty()) throw UsageError("stack needs -o OUT (.bmp, .png or .tif)");
  const std::string e = input::LowerExtension(out);
  if (!Writable(e)) throw UsageError("stack writes .bmp, .png (16-bit) or .tif (16-bit); \"" + e + "\" is not available yet");
  RunToStack(s, cl, args, report);
  {
    RunReport::Timer t(report, "save");
    SaveImage(out, s.StackImage.Display, s.Data.Stack16);
  }
  Summary(s, cl, report, "stacked", out);
  return 0;
}

int ProcessCommand(Session& s, const CommandLine& cl, RunReport& report) {
  const RecordingArguments args = ParseRecordingArguments(cl, "process", true, false);
  const std::string& out = args.Out;
  if (out.empty()) throw UsageError("process needs -o OUT (.bmp, .png or .tif)");
  const std::string e = input::LowerExtension(out);
  if (!Writable(e))
    throw UsageError("process writes .bmp, .png (16-bit) or .tif (16-bit); \"" + e + "\" is not available yet");
  RunToStack(s, cl, args, report);
  {
    // The whole image sharpened with the wavelet controls as they stand (--set included).
    RunReport::Timer t(report, "wavelet");
    if (s.Controls.Index("ConvolveMethod") == 0) wavelet::Setwavelet(s);
    else wavelet::SetGaussian(s);
    if (!wavelet::CALL_DOALL(s)) throw Error("The image could not be sharpened: choose a larger processing area");
  }
  {
    RunReport::Timer t(report, "save");
    SaveImage(out, s.ProcessedImage.DisplayBitmap, s.Data.Processed16);
  }
  Summary(s, cl, report, "processed", out);
  return 0;
}

}  // namespace lumivane::cli
