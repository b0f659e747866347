/*
 * Carries one recording through the command-line road. Each step times itself in the RunReport,
 * turns a pending cancel request into an Error, calls its stage and throws Error when the stage
 * left nothing usable. Each step reads the AlignState the previous one left. A single still image
 * is Stacked once opened, so the points, alignment and stacking steps return at once for it.
 * AlignAndFollowOn is the Align button's path: it returns how far it got instead of throwing.
 */
#include "pipeline/road.hpp"

#include "align/frame_alignment.hpp"
#include "align/lap_file.hpp"
#include "align/point_placement.hpp"
#include "input/frame_list_file.hpp"
#include "input/source_kind.hpp"
#include "pipeline/open_recording.hpp"
#include "platform/error.hpp"
#include "stack/stack_slider.hpp"
#include "stack/stacking.hpp"
#include "wavelet/wavelet_stage.hpp"

namespace lumivane::pipeline {

namespace {

void ThrowIfCancelled(const Session& s, const std::string& what) {
  // A cancel becomes an Error that names the step, such as "Stacking was cancelled".
  if (s.CancelRequested) throw Error(what + " was cancelled");
}

}  // namespace

void OpenForRoad(Session& s, const RoadRequest& request, RunReport& report) {
  if (request.Files.empty()) throw Error("name the recording to open");
  {
    // The timer is scoped to this block, so "open" does not include the frame selection that
    // follows.
    RunReport::Timer t(report, "open");
    if (!OpenRecording(s, {request.Files, 0}, request.Debayer)) throw Error(OpenFailureText(s, request.Files.front()));
  }
  ThrowIfCancelled(s, "Opening");
  if (!request.Frames.empty()) {
    // An ".lfl" file names frames of an image set. Any other text is parsed as ranges like
    // "0-99,120" against the frame count.
    const bool list = input::LowerExtension(request.Frames) == ".lfl";
    input::UseOnlyFrames(s, list ? input::FramesOfList(s, input::ReadFrameListFile(request.Frames))
                                 : input::FramesOfRanges(request.Frames, s.Frames.FrameCount));
  }
}

namespace {

// A single still image is its own stack once opened: nothing to place, align or limit.
bool StillStacked(const Session& s) { return s.Recording.SingleImage && s.AlignState >= AlignStage::Stacked; }

}  // namespace

void OpenAndPlacePoints(Session& s, const RoadRequest& request, RunReport& report) {
  OpenForRoad(s, request, report);
  if (StillStacked(s)) return;
  RunReport::Timer t(report, "points");
  if (!request.Points.empty()) {
    align::LOADLAP(s, request.Points);
    // A points file that placed nothing is an error rather than a run with no points.
    if (s.AlignPoints.PlacedCount == 0) throw Error("No alignment points in \"" + request.Points + "\"");
  } else {
    s.Controls.SetSliderPosition("PreviewSlider", 0);
    align::EstimateAlignpoints(s);
    if (s.AlignPoints.PlacedCount == 0)
      throw Error("No alignment points were found; lower LowIntensity or Dist, or give --points FILE.lap");
  }
  // Applied after loading or estimating, so the value they set does not replace the one given for
  // this run.
  if (request.PointCount) s.Controls.SetFromText("NoAlignpoints", *request.PointCount, Origin::User);
}

void AlignFrames(Session& s, RunReport& report) {
  // The stages clear the cancel request when they start: one that came before is kept here.
  ThrowIfCancelled(s, "The run");
  if (StillStacked(s)) return;
  RunReport::Timer t(report, "align");
  align::Start_Alignment(s);
  // The cancel is checked before the state, so a cancelled alignment is reported as cancelled and
  // not as "could not be aligned".
  ThrowIfCancelled(s, "The alignment");
  if (s.AlignState < AlignStage::Aligned) throw Error("The frames could not be aligned");
}

AlignedUpTo AlignAndFollowOn(Session& s) {
  align::Start_Alignment(s);
  const auto goOn = [&s] {
    // Re-evaluated after each stage, because the box can be unticked, a cancel can arrive, or the
    // alignment can fail while a stage runs.
    return s.Controls.Checked("AligntoWavelet1") && !s.CancelRequested && s.AlignState >= AlignStage::Aligned;
  };
  if (!goOn()) return AlignedUpTo::Alignment;
  stack::SetLimitAndStackSlider(s);
  if (!goOn()) return AlignedUpTo::Limit;
  stack::Start_Stacking(s);
  return !s.CancelRequested && s.AlignState >= AlignStage::Stacked ? AlignedUpTo::Stack : AlignedUpTo::Limit;
}

void LimitAndStack(Session& s, RunReport& report) {
  ThrowIfCancelled(s, "The run");
  if (StillStacked(s)) return;
  {
    RunReport::Timer t(report, "limit");
    stack::SetLimitAndStackSlider(s);
  }
  RunReport::Timer t(report, "stack");
  stack::Start_Stacking(s);
  ThrowIfCancelled(s, "Stacking");
  if (s.AlignState < AlignStage::Stacked) throw Error("Nothing was stacked");
}

void StackWithoutAlignment(Session& s, RunReport& report) {
  ThrowIfCancelled(s, "The run");
  if (s.AlignState < AlignStage::Opened || s.Frames.FrameCount < 1) throw Error("Open a recording first");
  RunReport::Timer t(report, "stack");
  // The no-alignment stack takes every frame of the recording, except those this run was
  // told to leave out (--frames).
  std::vector<std::uint8_t> excluded;
  // The flags are copied before do_noalign and written back after it, so the stack keeps this
  // run's --frames choice whatever do_noalign sets them to.
  for (const FrameEntry& e : s.Frames.Entries) excluded.push_back(e.Excluded);
  align::do_noalign(s);
  // Only entries present both before and after do_noalign are restored.
  for (size_t f = 0; f < excluded.size() && f < s.Frames.Entries.size(); ++f) s.Frames.Entries[f].Excluded = excluded[f];
  stack::Start_Stacking(s);
  ThrowIfCancelled(s, "Stacking");
  if (s.AlignState < AlignStage::Stacked) throw Error("Nothing was stacked");
}

void SharpenWholeImage(Session& s, RunReport& report) {
  ThrowIfCancelled(s, "The run");
  RunReport::Timer t(report, "wavelet");
  const bool done = wavelet::SharpenWholeImage(s);
  ThrowIfCancelled(s, "Sharpening");
  // A false result with no cancel is blamed on the processing area.
  if (!done) throw Error("The image could not be sharpened: choose a larger processing area");
}

RoadStatus FinishRoad(const Session& s, RunReport& report) {
  for (const auto& f : s.Alignment.Outcome.Skipped) report.AddSkipped("align", f);
  for (const auto& f : s.Stack.Outcome.Skipped) report.AddSkipped("stack", f);
  // skipped_frames is recorded only when stacking ran. It counts both lists, so a frame skipped by
  // both stages is counted twice.
  if (s.Stack.Outcome.Ran) report.SetCount("skipped_frames", static_cast<long long>(s.Alignment.Outcome.Skipped.size() +
                                                                                 s.Stack.Outcome.Skipped.size()));
  // Any skipped frame in either stage makes the status FramesSkipped (exit code 3).
  return s.Alignment.Outcome.Skipped.empty() && s.Stack.Outcome.Skipped.empty() ? RoadStatus::Done : RoadStatus::FramesSkipped;
}

}  // namespace lumivane::pipeline
