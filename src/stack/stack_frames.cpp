#include "stack/stack_frames.hpp"

#include <algorithm>
#include <cmath>

#include "stack/stack_result.hpp"

namespace lumivane::stack {

namespace {

// The smallest power of two at or above v (from 1).
double PowerOfTwoAbove(double v) {
  double p = 1;
  while (p < v && p < 4.0e9) p *= 2;
  return p;
}

// min 0 when min >= 0, else minus the smallest power of two at or above |min|.
double NegativePowerBelow(double v) { return v >= 0 ? 0.0 : -PowerOfTwoAbove(-v); }

}  // namespace

std::pair<double, double> StackingRange(const RangeSource& r, double lo, double hi) {
  // 16- and 48-bit video is stacked at full depth (unless debayered, which works on the
  // 8-bit picture), so it takes the range of the other deep sources.
  const bool deepVideo = r.Source == SourceKind::Video && r.HiVideo && !r.Debayer;
  const bool deep = r.Source == SourceKind::Tiff || (r.Source == SourceKind::Png && r.DeepPng) || r.Source == SourceKind::Raw ||
                    deepVideo;
  const bool rawSer = r.Source == SourceKind::Ser && (!r.Debayer || r.DebayerFullDepth);
  if (r.Source == SourceKind::Fits && !r.Stretch) {
    if (r.FitsBitpix == 8) {
      lo = 0, hi = 255;
    } else if (r.FitsRawStretch || r.FitsBitpix < 0) {  // floats: mapped onto 0..65535 when read
      hi = PowerOfTwoAbove(hi), lo = NegativePowerBelow(lo);
    } else if (r.FitsBitpix == 16) {
      if (lo >= 0) lo = 0, hi = 65535;
      else lo = -32768, hi = 32767;
    } else if (r.FitsBitpix == 32) {
      if (lo >= 0) lo = 0, hi = 2147483647.0;
      else lo = -2147483648.0, hi = 2147483647.0;
    }
  }
  if (rawSer && !r.Stretch) {
    const int depth = std::clamp(r.SourceBits, 1, 16);
    if (depth > 8 && !r.KeepSerBits) {
      hi = PowerOfTwoAbove(hi), lo = NegativePowerBelow(lo);
    } else {
      const double full = std::ldexp(1.0, depth);
      if (lo >= 0) lo = 0, hi = full;
      else lo = -full / 2, hi = full / 2;
    }
  }
  if (!deep && r.Source != SourceKind::Fits && !rawSer && !r.Stretch) lo = 0, hi = 255;
  if (deep) hi = PowerOfTwoAbove(hi), lo = 0;
  if (!(hi > lo)) hi = lo + 1;  // an empty stack
  return {lo, hi};
}


namespace {

void Phase(const StageRun& run, const std::string& text) {
  if (run.Status) run.Status(text);
}

// One stack job per slot over the frames of ctx.List, into sums and logs. A job that failed
// ends with `failure` set; the others finish their frames.
void RunStackJobs(const StackContext& ctx, const StackInputs& in, input::FrameSource& source,
                  std::span<WorkerSlot> slots, int jobs, const StageRun& run, std::vector<StackSums>& sums,
                  std::vector<input::SlotReadLog>& logs, std::string& failure) {
  const int count = static_cast<int>(ctx.List.size());
  try {
    RunFrameJobs(count, jobs, [&](WorkerPool& pool, JobRange r, int i, int interval) {
      const size_t k = static_cast<size_t>(i);
      pool.Add<StackJob>(run, r, i, interval, ctx, in, source, slots[k], sums[k], logs[k]);
    });
  } catch (const std::exception& e) {
    failure = e.what();
  }
}

}  // namespace

void StackFrames(const StackContext& ctx, const StackInputs& in, input::FrameSource& source, std::span<WorkerSlot> slots,
                 int jobs, const StageRun& run, const StackRendering& rendering, StackResult& r) {
  const int count = static_cast<int>(ctx.List.size());
  const int w = ctx.OutW, h = ctx.OutH;
  jobs = std::clamp(jobs, 1, static_cast<int>(slots.size()));
  r.Outcome = {};
  r.Logs.clear();
  r.Failure.clear();
  std::vector<StackSums> sums(static_cast<size_t>(jobs));
  for (auto& sm : sums) sm.Allocate(w, h, ctx.TagCoverage);
  r.Logs.resize(static_cast<size_t>(jobs));
  RunStackJobs(ctx, in, source, slots, jobs, run, sums, r.Logs, r.Failure);
  r.Outcome.Start(count);
  input::MergeStageLogs(r.Outcome, r.Logs);
  r.Outcome.Cancelled = run.Cancel && run.Cancel->load(std::memory_order_relaxed);
  Phase(run, "Building final Multicore Stack ");

  // Merge, then normalise by coverage.
  StackPlanes planes;
  for (size_t c = 0; c < r.Channels.size(); ++c) planes.Channels[c] = &r.Channels[c];
  planes.Coverage = &r.Coverage;
  for (FloatPlane* p : planes.Channels) p->Allocate(w, h, kGeometryMargin);
  r.Coverage.Allocate(w, h, kGeometryMargin);
  if (ctx.TagCoverage)
    for (auto& p : planes.ChannelCoverage) p.Allocate(w, h, kGeometryMargin);
  MergeStackSums(sums, ctx.TagCoverage, w, h, planes);
  sums.clear();
  Phase(run, "Building final stacked image ");
  const bool colour = rendering.Colour;
  NormaliseByCoverage(planes, ctx.TagCoverage, colour, colour && rendering.SwapRedBlue, count, w, h);

  // The range mapped to 0..255.
  auto [lo, hi] = StackValues(planes, colour, rendering.Lrgb, w, h);
  std::tie(lo, hi) = StackingRange(rendering.Range, lo, hi);
  r.Low = lo;
  r.High = hi;
  r.Display.Allocate(w, h);
  r.Stack16.Allocate(w, h);
  r.Processed16.Allocate(w, h);
  RenderStackImages(planes, colour, lo, hi, w, h, r.Display, r.Stack16, r.Processed16);
}

}  // namespace lumivane::stack
