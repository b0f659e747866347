/*
 * Renders the bundled moon photograph into a 200-frame, 8-bit SER recording and runs it through
 * the whole road in one session: points, alignment, limit and stack, then whole-image sharpening.
 * It saves the stack and the sharpened picture, then scores both against the undistorted reference
 * that the renderer returns. The controls are set as a user would set them before the first
 * pipeline call, and each stage reads what the previous one left in the session.
 */
#include "cli/more_commands.hpp"

#include <cstdio>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>

#include "compare.hpp"
#include "files/image_saving.hpp"
#include "pipeline/road.hpp"
#include "platform/error.hpp"
#include "platform/folders.hpp"
#include "recording.hpp"
#include "session/controls.hpp"
#include "session/run_report.hpp"
#include "session/session.hpp"

namespace lumivane::cli {

namespace fs = std::filesystem;

namespace {

// The bundled photograph: installed with the program's shared files, or in the source tree
// of a build.
std::string SamplePicture() {
  // ShippedPath gives an empty string when the file is not among the installed shared files; only
  // then is the build's source tree tried.
  std::string path = platform::ShippedPath("skimage_moon.png");
#ifdef LUMIVANE_SOURCE_DIR
  // The error_code overload keeps a missing or unreadable source tree from throwing, so the check
  // just fails and the clearer error below is raised.
  std::error_code ec;
  if (path.empty() && fs::is_regular_file(fs::path(LUMIVANE_SOURCE_DIR) / "data" / "skimage_moon.png", ec))
    path = (fs::path(LUMIVANE_SOURCE_DIR) / "data" / "skimage_moon.png").string();
#endif
  if (path.empty()) throw Error("the sample picture skimage_moon.png is not installed beside the program");
  return path;
}

// Prints one score line, with the label left-aligned in 30 columns so the PSNR and SSIM figures
// line up across lines.
void Line(const char* what, const simulate::Comparison& c) {
  std::printf("%-30s PSNR %.2f dB, SSIM %.4f\n", what, c.Psnr, c.Ssim);
}

}  // namespace

int DemoCommand(Session& s, const CommandLine& cl, RunReport& report) {
  std::string out = "lumivane-demo";
  const auto& a = cl.Arguments;
  for (size_t i = 0; i < a.size(); ++i) {
    // --out is the only option, and it must have a value: any other argument, or --out as the last
    // argument, is a usage error.
    if (a[i] == "--out" && i + 1 < a.size()) out = a[++i];
    else throw UsageError("demo takes only --out DIR");
  }
  // Creating a folder that already exists is not an error; any other failure throws and ends the
  // run with exit code 1 in main.
  fs::create_directories(out);
  // IMREAD_UNCHANGED keeps the file's own bit depth and channels. imread returns an empty Mat
  // rather than throwing when the file cannot be decoded.
  const cv::Mat input = cv::imread(SamplePicture(), cv::IMREAD_UNCHANGED);
  if (input.empty()) throw Error("the sample picture could not be read");

  std::printf("== rendering 200 frames of seeing over the sample (seed 1, 8-bit SER)\n");
  // Flushing shows the heading before the long render starts, even when stdout is a pipe and is
  // buffered.
  std::fflush(stdout);
  simulate::RecordingSpec spec;
  spec.Output = (fs::path(out) / "moon.ser").string();
  spec.Params.Frames = 200;
  spec.Params.Seed = 1;
  spec.Params.Bits = 8;
  simulate::RecordingResult rendered;
  {
    // The braces limit the "render" timing to the WriteRecording call.
    RunReport::Timer t(report, "render");
    rendered = simulate::WriteRecording(input, spec);
  }

  std::printf("== process: points, alignment, limit, stack, sharpening (layers 1-3 at 6.0, 4.0, 2.0), save\n");
  std::fflush(stdout);
  Controls& c = s.Controls;
  // The slider texts 60, 40 and 20 are the layers the message above calls 6.0, 4.0 and 2.0.
  // Origin::User sets them as if typed in the window.
  for (const auto& [name, value] : {std::pair{"NoAlignpoints", "200"}, std::pair{"Dist", "20"}, std::pair{"Layer1Slider", "60"},
                                    std::pair{"Layer2slider", "40"}, std::pair{"Layer3slider", "20"}})
    c.SetFromText(name, value, Origin::User);
  const std::string stack = (fs::path(out) / "moon-stack.png").string();
  const std::string sharp = (fs::path(out) / "moon-sharp.png").string();
  pipeline::OpenAndPlacePoints(s, {{spec.Output}, "", std::string("200"), ""}, report);
  pipeline::AlignFrames(s, report);
  pipeline::LimitAndStack(s, report);
  // An empty list of written files means nothing was saved, so the run stops before sharpening.
  if (files::SaveStackImage(s, {stack, files::kStackPng, true}).empty()) throw Error(stack + " was not written");
  pipeline::SharpenWholeImage(s, report);
  if (files::SaveWaveletImage(s, {sharp, files::kWaveletPng, true}).empty()) throw Error(sharp + " was not written");
  std::printf("stacked %d of %d frames at %d points into %dx%d\n", s.Stack.Outcome.Done, s.Frames.FrameCount,
              s.AlignPoints.AlignPointCount, s.Data.StackSizeW, s.Data.StackSizeH);

  std::printf("== how close each comes to the undistorted scene (after the best global shift)\n");
  Line("sharpened (moon-sharp.png)", simulate::Compare(simulate::ReadGreyUnit(sharp), rendered.Reference));
  Line("stack (moon-stack.png)", simulate::Compare(simulate::ReadGreyUnit(stack), rendered.Reference));
  // Takes the frame with the smallest BlurSigma; on a tie the earlier frame stays. For sigmas 1.2,
  // 0.8, 0.8 the choice is frame 1.
  size_t best = 0;
  for (size_t f = 1; f < rendered.Truth.size(); ++f)
    if (rendered.Truth[f].BlurSigma < rendered.Truth[best].BlurSigma) best = f;
  std::printf("the sharpest single frame (%zu) for comparison: its blur is %.2f px\n", best, rendered.Truth[best].BlurSigma);
  std::printf("Results are in %s: moon-sharp.png (16-bit PNG), moon-stack.png and the recording moon.ser.\n", out.c_str());
  report.SetCount("frames", s.Frames.FrameCount);
  report.SetCount("stacked_frames", s.Stack.Outcome.Done);
  // The road's outcome becomes the exit code; main reports 3 as frames that were skipped.
  return static_cast<int>(pipeline::FinishRoad(s, report));
}

}  // namespace lumivane::cli
