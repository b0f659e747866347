/*
 * Provides the stack, process and sharpen commands together with the alignment step they share. A
 * recording is aligned in one of three ways: an .lsp project alone, --project for a kept
 * alignment, or fresh points and alignment. It is then limited and stacked, or stacked unshifted
 * with --no-align. Process and sharpen check their output, resize and wavelet options in
 * PrepareFinishing before any work, then run FinishAndSave over the stacked image. FinishAndSave
 * applies RGB alignment, stretch, mask, sharpening, colour balance and crop in a fixed order
 * before saving. All three end with a summary line or its JSON form.
 */
#include "cli/stack_commands.hpp"

#include <chrono>
#include <cmath>
#include <vector>
#include <cstdio>

#include "cli/align_commands.hpp"
#include "files/image_saving.hpp"
#include "finish/image_resize.hpp"
#include "finish/mask_tool.hpp"
#include "wavelet/scheme_file.hpp"
#include "finish/colour_balance.hpp"
#include "finish/histogram_stretch.hpp"
#include "finish/rgb_align_tool.hpp"
#include "input/source_kind.hpp"
#include "platform/error.hpp"
#include "session/run_report.hpp"
#include "pipeline/lsp_project.hpp"
#include "pipeline/project_file.hpp"
#include "pipeline/road.hpp"
#include "session/session.hpp"
#include "session/text_format.hpp"

namespace lumivane::cli {

namespace {

// The entry of the save dialog an output's extension chooses; a usage error for others.
int EntryFor(const std::string& command, const std::string& out, bool stack) {
  // The output's extension picks the save entry before any work is done, so a wrong extension
  // fails at once.
  if (out.empty()) throw UsageError(command + " needs -o OUT (.bmp, .jpg, .fit, .tif or .png)");
  const std::string e = input::LowerExtension(out);
  // An entry of 0 means the extension is not supported. Only the stack table can take .fitl, which
  // is why the message names it only for stacks.
  const int entry = stack ? files::StackEntryForExtension(e) : files::WaveletEntryForExtension(e);
  if (entry == 0)
    throw UsageError(command + " writes .bmp, .jpg, .fit (16-bit), " + (stack ? ".fitl, " : "") +
                     ".tif or .png (16-bit); not \"" + e + "\"");
  return entry;
}

void Saved(const std::vector<std::string>& written, const std::string& out) {
  // An empty list of written files means the save did not happen, for example because the file
  // exists and --yes was not given.
  if (written.empty()) throw Error("\"" + out + "\" was not written (it exists: --yes replaces it)");
}

}  // namespace

void AlignOrLoadProject(Session& s, const CommandLine& cl, const RecordingArguments& args, RunReport& report) {
  // An .lsp file counts as a project only when it is the only file given.
  if (args.Files.size() == 1 && input::LowerExtension(args.Files.front()) == ".lsp") {
    // A project of the older format names its recording and may hold its alignment.
    if (!args.Points.empty() || !args.Project.empty()) throw UsageError("an .lsp project brings its recording and points");
    {
      RunReport::Timer t(report, "project");
      if (!pipeline::LoadProjectClick(s, args.Files.front())) throw Error(args.Files.front() + " was not loaded");
    }
    // A project that was loaded but not yet aligned is aligned from its own points, and it needs
    // at least one point.
    if (s.AlignState < AlignStage::Aligned) {
      if (s.AlignPoints.AlignPointCount < 1) throw Error(args.Files.front() + " holds no alignment points");
      pipeline::AlignFrames(s, report);
    }
  } else if (!args.Project.empty()) {
    // The kept alignment: the recording opened, the project's points and results taken.
    if (!args.Points.empty()) throw UsageError("--project brings its own points; leave out --points");
    pipeline::OpenForRoad(s, RoadRequestOf(cl, args), report);
    // This timer lasts to the end of the block, so it measures only the project load, after the
    // recording is open.
    RunReport::Timer t(report, "project");
    if (!pipeline::LoadProject(s, args.Project)) throw Error("--project: " + args.Project + " was not loaded");
  } else {
    pipeline::OpenAndPlacePoints(s, RoadRequestOf(cl, args), report);
    pipeline::AlignFrames(s, report);
  }
  // The project is saved after any of the three paths, once the alignment is in place.
  if (!args.SaveProject.empty()) pipeline::SaveProject(s, args.SaveProject);
}

namespace {

// Open, points, align, limit and stack, as the stack and process commands share them.
void RunToStack(Session& s, const CommandLine& cl, const RecordingArguments& args, RunReport& report) {
  AlignOrLoadProject(s, cl, args, report);
  pipeline::LimitAndStack(s, report);
}

void Summary(const Session& s, const CommandLine& cl, RunReport& report, const char* verb, const std::string& out) {
  // The stacked-frame count comes from the stack outcome, so frames that were limited away or
  // skipped are not counted.
  const int used = s.Stack.Outcome.Done;
  report.SetCount("frames", s.Frames.FrameCount);
  report.SetCount("stacked_frames", used);
  report.SetCount("points", s.AlignPoints.AlignPointCount);
  report.SetCount("width", s.Data.StackSizeW);
  report.SetCount("height", s.Data.StackSizeH);
  if (cl.Json)
    std::printf("{\"frames\": %d, \"stacked\": %d, \"points\": %d, \"width\": %d, \"height\": %d}\n", s.Frames.FrameCount,
                used, s.AlignPoints.AlignPointCount, s.Data.StackSizeW, s.Data.StackSizeH);
  else if (s.Recording.SingleImage)
    std::printf("%s one image of %dx%d; saved %s\n", verb, s.Data.StackSizeW, s.Data.StackSizeH, out.c_str());
  else if (s.NoAlignment)
    std::printf("%s %d of %d frames unshifted into %dx%d; saved %s\n", verb, used, s.Frames.FrameCount,
                s.Data.StackSizeW, s.Data.StackSizeH, out.c_str());
  else
    std::printf("%s %d of %d frames at %d points into %dx%d; saved %s\n", verb, used, s.Frames.FrameCount,
                s.AlignPoints.AlignPointCount, s.Data.StackSizeW, s.Data.StackSizeH, out.c_str());
}

}  // namespace

int StackCommand(Session& s, const CommandLine& cl, RunReport& report) {
  const RecordingArguments args = ParseRecordingArguments(cl, "stack", true, false, true);
  const std::string& out = args.Out;
  // The output is checked first, so a bad -o fails before the recording is opened.
  const int entry = EntryFor("stack", out, true);
  if (args.NoAlign && !args.Points.empty()) throw UsageError("stack: --no-align places no points; leave out --points");
  if (args.NoAlign) {
    // This is only a note on stderr; the stack is still saved in the format asked for.
    if (input::LowerExtension(out) != ".fitl")
      std::fprintf(stderr, "lumivane-cli: note: only .fitl keeps a master's values for --dark and --flat; %s is scaled "
                           "to its own range\n", out.c_str());
    pipeline::OpenForRoad(s, RoadRequestOf(cl, args), report);
    pipeline::StackWithoutAlignment(s, report);
  } else {
    RunToStack(s, cl, args, report);
  }
  {
    RunReport::Timer t(report, "save");
    Saved(files::SaveStackImage(s, {out, entry, false}), out);
  }
  Summary(s, cl, report, "stacked", out);
  return static_cast<int>(pipeline::FinishRoad(s, report));
}

// --resize: "WxH" (exactly that size) or a factor of 0.1 .. 2 (the ratio in steps of 1 %).
void SetResize(Session& s, const std::string& spec) {
  Controls& c = s.Controls;
  // An "x" or "X" anywhere in the text makes it a size. For example, "640x480" sets 640 by 480 and
  // turns off the kept aspect ratio.
  const size_t x = spec.find_first_of("xX");
  if (x != std::string::npos) {
    const auto w = ParseInteger(spec.substr(0, x)), h = ParseInteger(spec.substr(x + 1));
    if (!w || !h || *w < 2 || *h < 2 || *w > 5000 || *h > 5000) throw UsageError("--resize WxH needs sizes of 2 .. 5000");
    c.SetInt("ImageSizeX", static_cast<int>(*w));
    c.SetInt("ImageSizey", static_cast<int>(*h));
    c.SetChecked("MaintainAspect", false);
    return;
  }
  const auto f = ParseDouble(spec);
  if (!f || *f < 0.1 || *f > 2.0) throw UsageError("--resize needs WxH or a factor from 0.1 to 2");
  // The ratio range is set to 10 .. 200 before the value, matching the accepted factors. A factor
  // of 1.5 becomes 150, with rounding to the nearest percent.
  c.SetRange("ResizeRatio", 10, 200);
  c.SetInt("ResizeRatio", static_cast<int>(std::lround(*f * 100)));
}

// --crop X,Y,W,H: the part of the sharpened picture saved, inside it.
void SetCrop(Session& s, const std::string& spec) {
  std::vector<long long> v;
  size_t start = 0;
  // Reads comma-separated integers and stops at the first piece that is not one; anything other
  // than exactly four numbers is then rejected.
  while (start <= spec.size()) {
    const size_t end = spec.find(',', start);
    const auto n = ParseInteger(spec.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (!n) break;
    v.push_back(*n);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const long long w = s.Data.StackSizeW, h = s.Data.StackSizeH;
  if (v.size() != 4 || v[0] < 0 || v[1] < 0 || v[2] < 1 || v[3] < 1 || v[0] + v[2] > w || v[1] + v[3] > h)
    throw UsageError("--crop needs X,Y,W,H inside the " + std::to_string(w) + "x" + std::to_string(h) + " picture");
  // The rectangle is stored as left, top, right and bottom. For example, "10,20,100,50" on a
  // 640x480 picture becomes {10, 20, 110, 70}.
  s.Finishing.CropRect = {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[0] + v[2]), static_cast<int>(v[1] + v[3])};
  s.Controls.SetChecked("ShowCropArea", true);
}

namespace {

// What process and sharpen share before the stack: the output's entry, the resize and the
// wavelet scheme, checked before any work.
int PrepareFinishing(Session& s, const std::string& command, const RecordingArguments& args) {
  const std::string& out = args.Out;
  const bool resized = !args.Resize.empty();
  // The crop is refused with --resize because the resized save writes the whole picture.
  if (resized && !args.Crop.empty()) throw UsageError(command + ": --resize saves the whole resized picture; leave out --crop");
  // With --resize the entry comes from the resize table, which has only .bmp, .jpg and .png;
  // otherwise the wavelet save table is used.
  const int entry = resized ? files::ResizeEntryForExtension(input::LowerExtension(out)) : EntryFor(command, out, false);
  if (resized && entry == 0) throw UsageError(command + " --resize writes .bmp, .jpg or .png (16-bit from the 8-bit copy)");
  if (resized) SetResize(s, args.Resize);
  // The scheme is loaded into the controls here, before the stack, so a bad scheme file fails
  // early.
  if (!args.Wavelet.empty() && !wavelet::LoadWaveletScheme(s, args.Wavelet))
    throw Error("--wavelet: " + args.Wavelet + " could not be read as a wavelet scheme");
  return entry;
}

// After the stack: the finishing options, the whole image sharpened, the picture saved.
void FinishAndSave(Session& s, const CommandLine& cl, const RecordingArguments& args, int entry, RunReport& report) {
  const std::string& out = args.Out;
  const bool resized = !args.Resize.empty();
  // RGB alignment runs first, so the sharpening and colour balance that follow work on planes that
  // are already shifted.
  if (args.AutoRgbAlign) {
    // Over the rectangle around the alignment points, as the tool's window proposes it.
    finish::RectAroundPoints(s);
    // A plane without a clear match keeps shift 0; the tool's message says so on stderr.
    if (!finish::RGBShifterClick(s)) {
      // A false result means either a cancel or a grey stack; the cancel flag tells the two apart.
      if (s.CancelRequested) throw Error("The RGB alignment was cancelled");
      throw Error("--auto-rgb-align needs a colour stack");
    }
    const RgbAlignment& a = s.Finishing.RgbAlignment;
    if (!cl.Quiet)
      std::fprintf(stderr, "lumivane-cli: RGB alignment: red %d,%d blue %d,%d (RDXSpin %d, RdySpin %d, BDXspin %d, BDYSpin %d)\n",
                   a.RedShift.dx, a.RedShift.dy, a.BlueShift.dx, a.BlueShift.dy, -a.RedShift.dx, a.RedShift.dy,
                   -a.BlueShift.dx, a.BlueShift.dy);
    if (!cl.Quiet && s.Controls.Checked("RGBSubpixelShift"))
      std::fprintf(stderr, "lumivane-cli: RGB alignment to sub-pixels: red %.2f,%.2f blue %.2f,%.2f\n", a.RedShift.dx + a.RedFineX,
                   a.RedShift.dy + a.RedFineY, a.BlueShift.dx + a.BlueFineX, a.BlueShift.dy + a.BlueFineY);
  }
  // The pending stretch is applied before sharpening, so the sharpened picture includes it.
  if (args.Stretch) finish::ApplyPendingStretch(s);
  if (!args.Mask.empty()) {
    // The loaded mask in the recombination, as with the mask window's "Use Loaded".
    if (!finish::LoadMaskFile(s, args.Mask)) throw Error("--mask: " + args.Mask + " could not be read as a mask");
    // Both controls are ticked, so the loaded mask takes part in the recombination.
    s.Controls.SetChecked("MaskUsed", true);
    s.Controls.SetChecked("CreateMask", true);
  }
  // The whole image sharpened with the wavelet controls as they stand (--set included).
  pipeline::SharpenWholeImage(s, report);
  if (args.AutoBalance) {
    if (!s.Controls.Checked("Colourstack")) throw Error("--auto-balance needs a colour stack");
    // The factors from the sharpened picture's histograms, then the whole picture again.
    finish::AutobalancebuttonClick(s);
    // The balance factors come from the sharpened picture, so the picture is sharpened again to
    // apply them.
    pipeline::SharpenWholeImage(s, report);
    if (!cl.Quiet)
      std::fprintf(stderr, "lumivane-cli: colour balance: Rbalance %.3f, Gbalance %.3f, Bbalance %.3f\n",
                   s.Controls.Double("Rbalance"), s.Controls.Double("Gbalance"), s.Controls.Double("Bbalance"));
  }
  // The crop is set only after the final sharpening, because it checks the rectangle against the
  // stack size.
  if (!args.Crop.empty()) SetCrop(s, args.Crop);
  {
    RunReport::Timer t(report, "save");
    if (resized) {
      // The argument is true when an explicit WxH was given, and false for a ratio.
      if (!finish::SetImageResizing(s, args.Resize.find_first_of("xX") != std::string::npos))
        throw Error("The picture could not be resized");
      Saved(files::SaveResizedImage(s, {out, entry, false}), out);
    } else {
      Saved(files::SaveWaveletImage(s, {out, entry, false}), out);
    }
  }
}

}  // namespace

int ProcessCommand(Session& s, const CommandLine& cl, RunReport& report) {
  const RecordingArguments args = ParseRecordingArguments(cl, "process", true, false, false, true);
  // Options are checked before the long stacking work, so a bad output name or scheme fails at
  // once.
  const int entry = PrepareFinishing(s, "process", args);
  RunToStack(s, cl, args, report);
  FinishAndSave(s, cl, args, entry, report);
  Summary(s, cl, report, "processed", args.Out);
  return static_cast<int>(pipeline::FinishRoad(s, report));
}

int SharpenCommand(Session& s, const CommandLine& cl, RunReport& report) {
  const RecordingArguments args = ParseRecordingArguments(cl, "sharpen", false, false, false, true);
  if (args.Files.size() != 1) throw UsageError("sharpen takes one image (BMP, JPEG, PNG, TIFF or FITS)");
  const int entry = PrepareFinishing(s, "sharpen", args);
  pipeline::OpenForRoad(s, RoadRequestOf(cl, args), report);
  // An input with several frames is refused; process is the command for recordings.
  if (!s.Recording.SingleImage)
    throw Error(args.Files.front() + " is a recording of " + std::to_string(s.Frames.FrameCount) +
                " frames, not one image: process stacks and sharpens it");
  // The single image must have reached the stacked stage, which is what FinishAndSave works on.
  if (s.AlignState < AlignStage::Stacked) throw Error(args.Files.front() + " could not be taken as the image to sharpen");
  FinishAndSave(s, cl, args, entry, report);
  if (cl.Json)
    std::printf("{\"width\": %d, \"height\": %d}\n", s.Data.StackSizeW, s.Data.StackSizeH);
  else
    std::printf("sharpened %s (%dx%d); saved %s\n", args.Files.front().c_str(), s.Data.StackSizeW, s.Data.StackSizeH,
                args.Out.c_str());
  // Sharpen returns 0 instead of the road's outcome, so it never reports skipped frames.
  return 0;
}

}  // namespace lumivane::cli
