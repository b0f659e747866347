#include "stack/stacking.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>

#include "align/frame_limit.hpp"
#include "input/debayer_controls.hpp"
#include "input/frame_reader.hpp"
#include "platform/system_info.hpp"
#include "session/frame_jobs.hpp"
#include "session/rounding.hpp"
#include "session/session.hpp"
#include "session/text_format.hpp"
#include "stack/geometry_table.hpp"
#include "stack/stack_area.hpp"
#include "stack/stack_frames.hpp"
#include "stack/stack_settings.hpp"
#include "stack/stack_worker.hpp"

namespace lumivane::stack {

int StackDimension(int frameDim, double scale) {
  return std::clamp(RoundInt(frameDim * scale), 1, kMaxFrameDim);
}

namespace {

SampleMode ModeOf(const Session& s, const StackSettings& st) {
  SampleMode m = SampleMode::Bytes;
  if (s.Recording.Source == SourceKind::Tiff || (s.Recording.Source == SourceKind::Png && s.Recording.DeepPng)) m = SampleMode::DeepPlanes;
  if (s.Recording.Source == SourceKind::Raw) m = SampleMode::DeepPlanes;  // camera RAW: 16 bits, or the sensor's depth
  if (s.Recording.Source == SourceKind::Video && s.Recording.HiVideo && !st.Debayer) m = SampleMode::DeepPlanes;
  if (s.Frames.AnyChannelTagged()) m = SampleMode::TaggedBytes;
  if (s.Recording.Source == SourceKind::Fits || (s.Recording.Source == SourceKind::Ser && !st.Debayer))
    m = SampleMode::RawPlane;
  // A colour SER: its three samples at full depth, in the range of its depth.
  if (s.Recording.Source == SourceKind::Ser && s.Recording.SerColour && !st.Debayer) m = SampleMode::DeepPlanes;
  // A deep Bayer SER debayered at its own depth.
  if (input::DebayersAtFullDepth(s.Recording, st.Debayer, st.DebayerFullDepth)) m = SampleMode::DeepPlanes;
  return m;
}

}  // namespace

namespace {

// A difference limit of 0 means none: the largest difference of the point.
void FillOpenDifferenceLimits(const FramePointResults& results, int frames, int points, PointLimits& limits) {
  for (int k = 1; k <= points; ++k) {
    PointLimit& lim = limits[k];
    if (lim.PointDifferenceLimit != 0.0f) continue;
    float largest = 0;
    for (int f = 0; f < frames && results.Contains(f, k); ++f) largest = std::max(largest, results(f, k).Difference);
    lim.PointDifferenceLimit = largest;
  }
}

// Which frames: ranks 0..Position of the quality order that are ticked (every frame when
// nothing was aligned), in frame order.
std::vector<int> FramesToStack(const FrameList& frameList, bool sortedView, bool noAlignment, const StackSettings& st) {
  const int frames = frameList.FrameCount;
  int position = std::clamp(st.SliderPosition, 0, frames - 1);
  int tag = st.SliderTag;
  if (st.LimitMethod == 1 || st.LimitMethod == 3) tag = position;
  tag = std::clamp(tag, 0, frames - 1);
  std::vector<int> list;
  if (noAlignment) {
    // Every frame, but for those left out (--frames, the frame list's boxes).
    for (int f = 0; f <= frames - 1; ++f)
      if (f >= static_cast<int>(frameList.Entries.size()) || !frameList.Entries[static_cast<size_t>(f)].Excluded) list.push_back(f);
  } else {
    for (int r = 0; r <= std::min(tag, frames - 1); ++r) {
      const int f = align::FrameAtRank(frameList, sortedView, r);
      if (frameList.Ticked(f)) list.push_back(f);
    }
  }
  std::sort(list.begin(), list.end());
  return list;
}

// How the jobs add frames.
StackContext MakeStackContext(const Session& s, const StackSettings& st, const std::vector<int>& list, int points,
                              const StackArea& a, bool resample, bool drizzle, double scale, int outW, int outH) {
  StackContext ctx;
  ctx.List = list;
  ctx.Mode = ModeOf(s, st);
  ctx.Colour = st.ColourProcess || st.ColourStack;
  ctx.LocalGeometry = points > 0 && !s.NoAlignment && !s.Recording.SingleImage;
  ctx.PerPointQuality = st.PerPointLimit && points > 1;
  ctx.CorrectGeometry = st.CorrectGeometry;
  ctx.IntensityBalance = st.IntensityBalance;
  ctx.Neighbours = std::clamp(std::min(st.Neighbours, points), 1, kMaxGeometryNeighbours);
  ctx.OutW = outW;
  ctx.OutH = outH;
  ctx.FrameW = s.FrameW;
  ctx.FrameH = s.FrameH;
  ctx.OriginX = a.OriginX;
  ctx.OriginY = a.OriginY;
  ctx.OffsetX = a.OffsetX;
  ctx.OffsetY = a.OffsetY;
  ctx.Resample = resample;
  ctx.Factor = scale;
  ctx.Filter = st.ResampleMethod;
  ctx.Drizzle = drizzle;
  ctx.PixFrac = st.PixFrac;
  ctx.CorrectDroplets = s.DrizzleAgainstShift;
  ctx.Flat = st.UseFlat && !s.FlatPlanes[1].Empty();
  ctx.Dark = st.UseDark && !s.DarkPlanes[1].Empty();
  ctx.DarkAdjust = static_cast<float>(st.DarkAdjust);
  ctx.Subpixel = st.Subpixel;
  ctx.Bicubic = st.Bicubic;
  ctx.Derotate = st.Derotate && points > 0 && !s.NoAlignment;
  if (resample) ctx.Mode = SampleMode::Bytes;  // resampling works on the 8-bit pictures
  // Per-channel coverage only when frames carry tags; untagged frames all go to green.
  ctx.TagCoverage =
      (ctx.Mode == SampleMode::RawPlane || ctx.Mode == SampleMode::TaggedBytes) && s.Frames.AnyChannelTagged();
  return ctx;
}

RangeSource RangeSourceOf(const Session& s, const StackSettings& st) {
  RangeSource src;
  src.Source = s.Recording.Source;
  src.Stretch = st.Stretch;
  src.Debayer = st.Debayer;
  src.DebayerFullDepth = input::DebayersAtFullDepth(s.Recording, st.Debayer, st.DebayerFullDepth);
  src.KeepSerBits = st.KeepSerBits;
  src.FitsRawStretch = s.Recording.FitsRawStretch;
  src.DeepPng = s.Recording.DeepPng;
  src.HiVideo = s.Recording.HiVideo;
  src.FitsBitpix = s.Recording.FitsBitpix;
  src.SourceBits = s.Recording.SourceBits;
  return src;
}

// Whether any pixel of the stack took a sample.
bool AnyCoverage(const FloatPlane& coverage, int w, int h) {
  for (int y = 0; y < h; ++y) {
    const float* row = coverage.Row(y);
    for (int x = 0; x < w; ++x)
      if (row[x] > 0) return true;
  }
  return false;
}

}  // namespace

void Stacking(Session& s, const StackSettings& st) {
  Host& h = s.host();
  h.SetStatusText(kStatusActivity, "Preparing for Stacking. ");
  s.CancelRequested = false;
  if (s.AlignPoints.AlignPointCount < 1) s.AlignPoints.Use(std::min(1, s.AlignPoints.PlacedCount));
  const int n = std::max(s.AlignPoints.AlignPointCount, 0);
  if (s.Frames.FrameCount < 1) return;
  const std::vector<int> list = FramesToStack(s.Frames, s.Alignment.QualitySortedView, s.NoAlignment, st);
  const int count = static_cast<int>(list.size());
  // Asked before anything changes: No leaves the stack there was, and its pages, as they were.
  if (count == 1 && !s.Recording.SingleImage && !s.IntegratingSequence &&
      CALLMessagedlg(s, "Stacking", " Only one frame to stack, continue ??? ", "", false, kButtonsYesNo) != kResultYes)
    return;
  FillOpenDifferenceLimits(s.Alignment.FramePointResults, s.Frames.FrameCount, n, s.Alignment.PointLimits);
  h.SetStatusText(kStatusActivity, "Start Stacking Frames ");
  s.StageReached = StagesOpen::All;
  if (count == 0) {
    CALLMessagedlg(s, "Stacking", "No frames to stack, please change slider(s)");
    s.StageReached = std::min(s.StageReached, StagesOpen::UpToStack);
    return;
  }

  // The stack area and the output size.
  const int fw = s.FrameW, fh = s.FrameH;
  const int sizeOption = s.Recording.SingleImage ? 0 : st.SizeOption;
  const bool shifted = n > 0 && !s.NoAlignment;
  const StackArea area = PlanStackArea(fw, fh, sizeOption, shifted, list, s.Alignment.FramePointResults, s.Alignment.ScanArea, s.Alignment.RegionOfInterest);
  if (sizeOption != 0 && shifted) h.SetStatusText(kStatusActivity, "Creating memoryspace for stacked image");
  const bool resample = st.Resampled && !s.Recording.SingleImage;
  const bool drizzle = st.Drizzling && !resample && !s.Recording.SingleImage;
  const double scale = drizzle ? 2.0 : (resample ? std::clamp(st.ResampleFactor, 1.0, 4.0) : 1.0);
  const int outW = StackDimension(area.Width, scale), outH = StackDimension(area.Height, scale);
  s.SetupImageDataSection(outW, outH);
  StackGeometry& g = s.Stack.StackImage.Geometry;
  g.StackArea = {area.Width, area.Height};
  g.StackOrigin = {area.OriginX, area.OriginY};
  g.ScaleFactor = scale;
  g.SampleOffsetX = area.OffsetX;
  g.SampleOffsetY = area.OffsetY;
  char factorText[32];
  std::snprintf(factorText, sizeof factorText, "%.1f", scale);
  const std::string resampleText = resample ? std::string(" Resample ") + factorText : "";
  const std::string sizeText = "(" + std::to_string(outW) + "x" + std::to_string(outH) + ")";
  h.SetStatusText(kStatusActivity, "Final Stack size (n=" + std::to_string(count) + ") - " + sizeText + resampleText);

  const StackContext ctx = MakeStackContext(s, st, list, n, area, resample, drizzle, scale, outW, outH);
  int jobs = std::clamp(st.Cores, 1, kWorkerSlots);
  if (s.Recording.SingleImage) jobs = 1;
  jobs = std::min(jobs, count);
  // The table covers the stack area in frame-pixel steps, with the points where the output's
  // pixels sample them: output pixel x shows frame pixel x + offset - origin.
  if (ctx.LocalGeometry)
    FindNearestAlignPoints(s, {area.Width, area.Height, area.OriginX - area.OffsetX, area.OriginY - area.OffsetY,
                               ctx.Neighbours, ctx.CorrectGeometry, jobs});

  // Memory: five planes of the stack size per job and a frame.
  const double need = static_cast<double>(fw) * fh * 3 * jobs + static_cast<double>(fw) * fh * 20 * jobs +
                      static_cast<double>(fw) * fh * 20;
  const double free = static_cast<double>(platform::ReadMemoryStatus().freeVirtualBytes);
  if (free > 0 && need > 0.9 * free &&
      CALLMessagedlg(s, "Possible Out of Memory condition ", "Optimize number of Cores used?", "", false, kButtonsYesNo) ==
          kResultYes)
    jobs = std::max(1, static_cast<int>(0.8 * free / RoundEven(need / jobs)) - 1);

  h.SetStatusText(kStatusActivity, "Start Multicore Stacking Frames(n=" + std::to_string(count) + ")");
  s.Progress.Start(ProgressKind::Stack, count);
  h.SetProgress(0, std::max(count - 1, 1));
  s.StackingActive = true;
  s.SlotPictureNeeded = ctx.Mode != SampleMode::RawPlane;
  s.SlotKeepsSerBits = st.KeepSerBits;
  // The section's planes and images lend their memory to the result and take it back.
  ImageDataSection& d = s.Data;
  StackResult r;
  for (size_t c = 0; c < d.StackPlanes.size(); ++c) r.Channels[c] = std::move(d.StackPlanes[c]);
  r.Channels[3] = std::move(d.AuxPlane);
  r.Coverage = std::move(d.Coverage);
  r.Stack16 = std::move(d.Stack16);
  r.Processed16 = std::move(d.Processed16);
  r.Display = std::move(s.Stack.StackImage.Display);
  try {
    input::RecordingFrames source(s);
    const StackInputs in{s.AlignPoints, s.Alignment.FramePointResults, s.Alignment.PointLimits, s.Alignment.AverageGeometry,
                         s.Frames,      s.Stack.GeometryTable,     s.DarkPlanes,  s.FlatPlanes};
    const StackRendering rendering{st.ColourStack, st.RedBlueSwap, st.Lrgb, RangeSourceOf(s, st)};
    StackFrames(ctx, in, source, s.Slots, jobs, StageRunOf(s), rendering, r);
  } catch (...) {
    d.Allocate(outW, outH);  // the section as it was set up, empty
    s.Stack.StackImage.Display.Allocate(outW, outH);
    throw;
  }
  s.SlotPictureNeeded = true;
  for (const auto& log : r.Logs) input::MergeSlotLog(s, log);
  StageOutcome& outcome = s.Stack.Outcome;
  outcome = std::move(r.Outcome);
  h.SetProgress(std::max(count - 1, 1), std::max(count - 1, 1));

  for (size_t c = 0; c < d.StackPlanes.size(); ++c) d.StackPlanes[c] = std::move(r.Channels[c]);
  d.AuxPlane = std::move(r.Channels[3]);
  d.Coverage = std::move(r.Coverage);
  d.Stack16 = std::move(r.Stack16);
  d.Processed16 = std::move(r.Processed16);
  s.Stack.StackImage.Display = std::move(r.Display);
  s.Stack.StackImage.StackLow = static_cast<float>(r.Low);
  s.Stack.StackImage.StackHigh = static_cast<float>(r.High);
  h.SetStatusText(kStatusActivity,
                  "Stacking Range : " + std::to_string(RoundInt64(r.Low)) + "-" + std::to_string(RoundInt64(r.High)));

  s.StackingActive = false;
  s.Wavelet.LayersDirty = true;
  if (!outcome.Cancelled && outcome.Done > 0 && !AnyCoverage(d.Coverage, outW, outH)) {
    // Frames were read, but every one was moved off the stacked area (shifts no frame can
    // have): a black picture is no stack.
    s.StageReached = std::min(s.StageReached, StagesOpen::UpToStack);
    s.AlignState = std::min(s.AlignState, AlignStage::Aligned);  // the planes hold no stack now
    CALLMessagedlg(s, "Stacking", "No frame covers the stacked image: nothing was stacked (are the alignment's shifts "
                                  "this recording's?)");
    return;
  }
  s.AlignState = AlignStage::Stacked;
  // A new stack: the crop rectangle back to the middle half of the frame, the rotation centre
  // back to the picture's middle.
  const int qw = s.FrameW / 4, qh = s.FrameH / 4;
  s.Finishing.CropRect = {qw, qh, qw + s.FrameW / 2, qh + s.FrameH / 2};
  s.Finishing.RotationCentreX = s.Finishing.RotationCentreY = -1;
  s.Unfiltered_Reference_Image = s.Stack.StackImage.Display;
  // The summary counts the frames really added.
  const std::string added = std::to_string(outcome.Done);
  if (outcome.Cancelled)
    h.SetStatusText(kStatusSummary, "Stacking cancelled: " + added + " of " + std::to_string(count) + " frames added - " + sizeText);
  else
    h.SetStatusText(kStatusSummary, "Stack size (n=" + added + ") - " + sizeText + resampleText);
  if (!outcome.Skipped.empty()) {
    h.SetStatusText(kStatusActivity, "Stacking: " + std::to_string(outcome.Skipped.size()) + " frames skipped");
    CALLMessagedlg(s, "Stacking", SkippedFramesMessage(outcome.Skipped, "the stack"));
  }
  if (!r.Failure.empty()) CALLMessagedlg(s, "Stacking", r.Failure);
}

void Start_Stacking(Session& s) {
  s.CancelRequested = false;
  StackSettings st = ReadStackSettings(s.Controls);
  // No more neighbours than points for this run; the control keeps the user's value.
  if (s.AlignPoints.AlignPointCount > 0 && st.Neighbours > s.AlignPoints.AlignPointCount)
    st.Neighbours = s.AlignPoints.AlignPointCount;
  try {
    Stacking(s, st);
  } catch (...) {
    s.StackingActive = false;
    s.SlotPictureNeeded = true;
    throw;
  }
}

std::vector<int> FramesToStack(const Session& s) {
  if (s.Frames.FrameCount < 1) return {};
  return FramesToStack(s.Frames, s.Alignment.QualitySortedView, s.NoAlignment, ReadStackSettings(s.Controls));
}

}  // namespace lumivane::stack
