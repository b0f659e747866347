/*
 * Runs the alignment of a session and evaluates its results. AlignLK reads the settings and
 * filters the reference, then fills an AlignContext and runs TrackFrames on the jobs. It then
 * works out, from the result table and the aligned flags, the intensity offsets, average geometry,
 * rotation, distortion and quality ranking, and preselects the limit. RestoreAlignment repeats
 * only that evaluation, from kept results. Start_Alignment reads the reference frame when needed
 * before AlignAll, and Scan_Frames wraps it in scan mode. The evaluation steps must keep their
 * order, because distortion takes the average geometry and preselection reads the ranking.
 */
#include "align/frame_alignment.hpp"

#include <algorithm>
#include <chrono>

#include "align/alignment_evaluation.hpp"
#include "align/alignment_job.hpp"
#include "align/frame_tracking.hpp"
#include "align/frame_limit.hpp"
#include "align/point_placement.hpp"
#include "input/frame_reader.hpp"
#include "platform/error.hpp"
#include "platform/system_info.hpp"
#include "session/frame_jobs.hpp"
#include "session/rounding.hpp"
#include "session/session.hpp"

namespace lumivane::align {

AlignSettings ReadAlignSettings(const Controls& c) {
  AlignSettings a;
  a.Levels = c.Int("MultiScaleLevels");
  // The half window is the control value plus one, e.g. a search area of 40 gives 41.
  a.CoarseHalfWindow = c.Int("MultiScaleSearcharea") + 1;
  a.CoarsePoints = c.Int("MaxMultiScalePoints");
  a.FineHalfWindow = c.Int("BlockScan1") + 1;
  a.MaxMove = RoundInt(c.Double("MaxMove"));
  a.Disqualify = c.Checked("DisqualAp");
  a.Predict = c.Checked("Initial_guess");
  a.Gravity = c.Checked("GravityCentre");
  a.GravityLo = c.Int("GravityLo");
  a.Smooth = c.Checked("UseSmoothing");
  // Setting the lowest bit makes an even size odd: 14 becomes 15, and 15 stays 15.
  a.SmoothSize = c.Int("Smoothfilter") | 1;  // a Gaussian kernel has an odd size
  a.Derotate = c.Checked("DerotateAlign");
  a.ShowAlign = c.Checked("ShowAlign");
  return a;
}

namespace {

// The unfiltered reference, filtered once with the current pre-filter.
void FilterReference(Session& s) {
  // With preprocessing suppressed, the filtered reference stays an exact copy of the unfiltered
  // one.
  s.Filtered_Reference_Image = s.Unfiltered_Reference_Image;
  if (!s.SuppressPreprocessing)
    ApplyPrefilter(s.Filtered_Reference_Image, ReadPrefilterSettings(s.Controls), s.Finishing.GammaLUT, s.TempImage);
}

// Job count from "Cores", clamped to 1..kWorkerSlots, then checked against an estimated need of
// W*H*3 bytes per job. The estimate is tripled for TIFF or PNG sources deeper than 8 bits.
int JobCount(Session& s, int frames) {
  int jobs = std::clamp(s.Controls.Int("Cores"), 1, kWorkerSlots);
  const double need = static_cast<double>(s.FrameW) * s.FrameH * 3 * jobs *
                      ((s.Recording.Source == SourceKind::Tiff || s.Recording.Source == SourceKind::Png) && s.Recording.SourceBits > 8 ? 3 : 1);
  const double free = static_cast<double>(platform::ReadMemoryStatus().freeVirtualBytes);
  // An unknown free size (0) skips the question. Otherwise the count is lowered only when the need
  // passes 90% of free memory and the user answers Yes.
  if (free > 0 && need > 0.9 * free &&
      CALLMessagedlg(s, "Possible Out of Memory condition ", "Optimize the number of Cores ?", "", false, kButtonsYesNo) ==
          kResultYes) {
    const double perJob = RoundEven(need / jobs);
    // E.g. 1000 MB free and 100 MB per job gives 8 - 1 = 7 jobs; the result is never below 1.
    jobs = std::max(1, static_cast<int>(0.8 * free / perJob) - 1);
  }
  // Never more jobs than frames, and at least one even with no frames.
  return std::min(jobs, std::max(frames, 1));
}

}  // namespace

void AlignLK(Session& s) {
  const AlignSettings st = ReadAlignSettings(s.Controls);
  const int count = s.Frames.FrameCount;
  FilterReference(s);
  // The centre is stored in the session and copied into the context below, so it must be computed
  // first.
  if (st.Gravity) CentreOfGravity(s.Filtered_Reference_Image, st.GravityLo, true, s.Alignment.ReferenceCentreX, s.Alignment.ReferenceCentreY);
  int n = s.AlignPoints.AlignPointCount;
  if (s.ScanMode) n = std::min(n, kScanModePoints);
  s.AlignPoints.AlignPointCount = n;
  s.AlignPoints.EnableAll();
  // Resets every slot's difference limit, not only the n used points.
  for (int k = 0; k < kAlignPointSlots; ++k) s.Alignment.PointLimits[k].PointDifferenceLimit = PointLimit::kNoDifferenceLimit;

  // Which frames to align, by frame number, before the tables are cleared.
  AlignContext ctx;
  // Enabled is read from the Excluded flags before ResizeEntries rebuilds the entries. Frames
  // beyond the current entries stay enabled.
  ctx.Enabled.assign(static_cast<size_t>(count), 1);
  for (int f = 0; f < count && f < static_cast<int>(s.Frames.Entries.size()); ++f)
    ctx.Enabled[static_cast<size_t>(f)] = !s.Frames.Entries[static_cast<size_t>(f)].Excluded;
  s.Frames.ResizeEntries(count + 1);
  // One row per frame plus one, and column 0 plus one column per point.
  s.Alignment.FramePointResults.Resize(count + 1, n + 1);

  ctx.Settings = st;
  ctx.Prefilter = ReadPrefilterSettings(s.Controls);
  ctx.Filter = !s.SuppressPreprocessing && ctx.Prefilter.AnyFilter();
  ctx.ReferenceCentreX = s.Alignment.ReferenceCentreX;
  ctx.ReferenceCentreY = s.Alignment.ReferenceCentreY;
  std::vector<AlignPoint> points;
  // Alignment points are numbered from 1, so index k - 1 of `points` holds point k.
  for (int k = 1; k <= n; ++k) points.push_back(s.AlignPoints[k]);
  // Must follow the settings and centre copies above, since ctx is passed whole.
  PrepareReference(s.Filtered_Reference_Image, points, ctx);

  const int jobs = JobCount(s, count);
  const std::string mode = jobs < 2 ? "Singlecore Alignment" : "Multicore Alignment";
  Host& h = s.host();
  h.SetStatusText(kStatusActivity, mode + (jobs < 2 ? " :preparing" : ": preparing"));
  s.Progress.Start(ProgressKind::Align, count);
  h.SetProgress(0, count);
  h.SetStatusText(kStatusActivity, jobs < 2 ? "Singlecore Alignment started" : "Multicore Alignment: starting threads");
  TrackingResult tracked;
  {
    // Alignment looks at the 8-bit picture alone; at its grey levels alone when nothing
    // else reads the picture (no pre-filter, debayering, flat or centre of gravity).
    input::SlotReadSettings reading = input::ReadSlotSettings(s);
    reading.SamplesNeeded = false;
    // Only grey levels are read when no pre-filter, gravity centre, debayering or flat needs the
    // colour picture.
    reading.GreyPicture = !ctx.Filter && !st.Gravity && !reading.Debayer && !reading.Calibration.Flat;
    // The source lives only in this block, so the recording reader is gone before the evaluation
    // starts.
    input::RecordingFrames source(s, reading);
    const AlignTargets out{s.Finishing.GammaLUT, s.Frames.Entries, s.Alignment.FramePointResults, &s.LiveMutex, &s.LiveFrame, &s.LiveSerial};
    tracked = TrackFrames(ctx, source, s.Slots, jobs, StageRunOf(s), out);
  }
  const std::vector<std::uint8_t>& aligned = tracked.Aligned;
  // Each job's read log is merged into the session.
  for (const auto& log : tracked.Logs) input::MergeSlotLog(s, log);
  StageOutcome& outcome = s.Alignment.Outcome;
  outcome = std::move(tracked.Outcome);
  if (outcome.Cancelled)
    h.SetStatusText(kStatusActivity, "Alignment cancelled: " + std::to_string(outcome.Done) + " of " +
                                         std::to_string(outcome.Asked) + " frames aligned");
  else
    h.SetStatusText(kStatusActivity, jobs < 2 ? "Singlecore Alignment Finished" : "Multicore Alignment: Finished");

  AlignmentRun run{s.Frames, s.Alignment.FramePointResults, s.AlignPoints};
  // Evaluation order: offsets, then average geometry, then rotation (derotation only), then
  // distortion, which takes that geometry.
  ComputeIntensityOffsets(s.Frames, aligned);
  h.SetStatusText(kStatusActivity, "Constructing average geometry ");
  s.Alignment.AverageGeometry = ComputeAverageGeometry(run, aligned);
  if (st.Derotate) ComputeRotation(run, aligned);
  ComputeDistortion(run, s.Alignment.AverageGeometry, aligned);
  h.SetStatusText(kStatusActivity, "Create qualityranking for all alignpoints ");
  RankFrames(run, aligned);
  s.Alignment.QualitySortedView = true;
  // Tracked only; AlignAll moves the state on to Aligned.
  s.AlignState = AlignStage::Tracked;
  h.SetProgress(count, count);
  if (!outcome.Cancelled) h.SetStatusText(kStatusActivity, "Alignment finished. ");
  s.Alignment.AlignedFrames = aligned;
  // Preselection reads the quality order that RankFrames has just built.
  PreselectLimit(s, true);
  if (!outcome.Skipped.empty()) {
    h.SetStatusText(kStatusActivity, "Alignment: " + std::to_string(outcome.Skipped.size()) + " frames skipped");
    CALLMessagedlg(s, "Alignment", SkippedFramesMessage(outcome.Skipped, "the alignment"));
  }
  if (!tracked.Failure.empty()) CALLMessagedlg(s, "Alignment", tracked.Failure);
}

// Same evaluation as AlignLK without tracking. It ends in Aligned directly and resets the cuts and
// scan area as AlignAll does.
void RestoreAlignment(Session& s, FramePointResults results, std::vector<std::uint8_t> aligned) {
  const AlignSettings st = ReadAlignSettings(s.Controls);
  const int count = s.Frames.FrameCount;
  FilterReference(s);
  s.AlignPoints.EnableAll();
  for (int k = 0; k < kAlignPointSlots; ++k) s.Alignment.PointLimits[k].PointDifferenceLimit = PointLimit::kNoDifferenceLimit;
  s.Frames.ResizeEntries(count + 1);
  // A short list is padded with 0 (not aligned) and a long one is cut to the frame count.
  aligned.resize(static_cast<size_t>(count), 0);
  s.Alignment.FramePointResults = std::move(results);
  AlignmentRun run{s.Frames, s.Alignment.FramePointResults, s.AlignPoints};
  ComputeIntensityOffsets(s.Frames, aligned);
  s.Alignment.AverageGeometry = ComputeAverageGeometry(run, aligned);
  if (st.Derotate) ComputeRotation(run, aligned);
  ComputeDistortion(run, s.Alignment.AverageGeometry, aligned);
  RankFrames(run, aligned);
  s.Alignment.QualitySortedView = true;
  s.Alignment.AlignedFrames = std::move(aligned);
  // A restored run keeps no cancel, skip or count record.
  s.Alignment.Outcome = {};
  PreselectLimit(s, true);
  s.AlignState = AlignStage::Aligned;
  for (int k = 0; k < kAlignPointSlots; ++k) s.Alignment.PointLimits[k].PointDifferenceCut = PointLimit::kNoDifferenceCut;
  s.Alignment.ScanArea = ComputeScanArea({s.Frames, s.Alignment.FramePointResults, s.AlignPoints}, s.Alignment.AlignedFrames);
  s.ScanMode = false;
}

void AlignAll(Session& s) {
  AlignLK(s);
  if (s.ActiveOptions[kOptionRegionOfInterest]) s.Controls.SetIndex("StackSizeOption", 3);
  s.AlignState = AlignStage::Aligned;
  for (int k = 0; k < kAlignPointSlots; ++k) s.Alignment.PointLimits[k].PointDifferenceCut = PointLimit::kNoDifferenceCut;
  s.Alignment.ScanArea = ComputeScanArea({s.Frames, s.Alignment.FramePointResults, s.AlignPoints}, s.Alignment.AlignedFrames);
  s.ScanMode = false;
}

// Returns silently when the session is closed or has no frames; with no points the user is told
// instead.
void Start_Alignment(Session& s) {
  s.CancelRequested = false;
  if (s.AlignState == AlignStage::Closed || s.Frames.FrameCount < 1) return;
  if (s.AlignPoints.AlignPointCount < 1) {
    CALLMessagedlg(s, "Alignment", "Set alignment points first (Set Alignpoints, or click on the frame).");
    return;
  }
  // The preview position maps through the quality order when the sorted view is on.
  s.Alignment.ReferenceFrame = FrameAtPosition(s, s.Controls.Slider("PreviewSlider").Position);
  // The reference is read again only when missing or of another size than the frames.
  if (s.Unfiltered_Reference_Image.Empty() || s.Unfiltered_Reference_Image.Width() != s.FrameW ||
      s.Unfiltered_Reference_Image.Height() != s.FrameH) {
    // Set for the read alone and cleared on both the normal and the exception path.
    s.SuppressPreprocessing = true;
    try {
      input::ReadFrame(s, std::clamp(s.Alignment.ReferenceFrame, 0, s.Frames.FrameCount - 1));
    } catch (...) {
      s.SuppressPreprocessing = false;
      throw;
    }
    s.SuppressPreprocessing = false;
    s.Unfiltered_Reference_Image = s.Work.Bitmap;
  }
  FilterReference(s);
  // With a single frame only the filtered reference is made.
  if (s.Frames.FrameCount > 1) AlignAll(s);
  // Tagged colour channels force limit method 3, the same rule ApplyLimitMethod enforces.
  if (s.Frames.AnyChannelTagged()) s.Controls.SetIndex("LimitMethod", 3);
}

// Needs points and at least two frames.
void Scan_Frames(Session& s) {
  if (s.AlignPoints.AlignPointCount < 1 || s.Frames.FrameCount < 2) return;
  s.ScanMode = true;
  s.AlignPoints.Use(std::min(s.AlignPoints.AlignPointCount, kScanModePoints));
  Start_Alignment(s);
  s.ScanMode = false;
  // Back to the unsorted view, so slider position 0 is frame 0 again.
  s.Alignment.QualitySortedView = false;
  s.Controls.SetSliderPosition("PreviewSlider", 0);
  s.Controls.SetChecked("UseScanFrames", true);
  EstimateAlignpoints(s);
}

void do_noalign(Session& s) {
  s.CancelRequested = false;
  const int count = s.Frames.FrameCount;
  s.AlignPoints.Use(1);
  s.AlignPoints.EnableAll();
  s.Frames.ResizeEntries(count + 1);
  // Two columns: column 0 and the one point.
  s.Alignment.FramePointResults.Resize(count + 1, 2);
  s.NoAlignment = true;
}

}  // namespace lumivane::align
