#include "align/frame_tracking.hpp"

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "align/point_coords.hpp"
#include "session/plane_mat.hpp"

namespace lumivane::align {

void PrepareReference(const Bitmap24& filteredReference, const std::vector<AlignPoint>& points, AlignContext& ctx) {
  const AlignSettings& st = ctx.Settings;
  const int n = static_cast<int>(points.size());
  ctx.Points = points;
  ctx.ReferencePoints.clear();
  for (const AlignPoint& p : points) ctx.ReferencePoints.push_back(FeatureFromPoint(p));
  cv::cvtColor(AsInputMat(filteredReference), ctx.ReferenceGrey, cv::COLOR_BGR2GRAY);
  ctx.PyramidWindow = 2 * std::max(st.CoarseHalfWindow, st.FineHalfWindow) + 1;
  cv::buildOpticalFlowPyramid(ctx.ReferenceGrey, ctx.ReferencePyramid, cv::Size(ctx.PyramidWindow, ctx.PyramidWindow),
                              st.Levels, true);
  ctx.Coarse.Prepare(ctx.ReferencePyramid, st.Levels,
                     std::vector<cv::Point2f>(ctx.ReferencePoints.begin(),
                                              ctx.ReferencePoints.begin() + std::min(n, st.CoarsePoints)),
                     st.CoarseHalfWindow);
  if (n > st.CoarsePoints) ctx.Fine.Prepare(ctx.ReferencePyramid[0], ctx.ReferencePyramid[1], ctx.ReferencePoints, st.FineHalfWindow);
}

TrackingResult TrackFrames(const AlignContext& ctx, input::FrameSource& source, std::span<WorkerSlot> slots, int jobs,
                           const StageRun& run, const AlignTargets& out) {
  const int count = static_cast<int>(ctx.Enabled.size());
  jobs = std::clamp(jobs, 1, static_cast<int>(slots.size()));
  TrackingResult r;
  r.Aligned.assign(static_cast<size_t>(count), 0);
  r.Logs.resize(static_cast<size_t>(jobs));
  // The pool supplies the parallelism: OpenCV calls in the jobs run on the job's thread.
  // Set here, on the driving thread, before any job runs: OpenCV rebuilds its own thread
  // arena on every change, which is not safe while other threads use it.
  if (cv::getNumThreads() != 1) cv::setNumThreads(1);
  try {
    RunFrameJobs(count, jobs, [&](WorkerPool& pool, JobRange range, int i, int interval) {
      const size_t k = static_cast<size_t>(i);
      pool.Add<AlignJob>(run, range, i, interval, ctx, out, source, slots[k], r.Aligned, r.Logs[k]);
    });
  } catch (const std::exception& e) {
    r.Failure = e.what();  // that job ended; the others finished their frames
  }
  r.Outcome.Start(static_cast<int>(std::count(ctx.Enabled.begin(), ctx.Enabled.end(), 1)));
  input::MergeStageLogs(r.Outcome, r.Logs);
  r.Outcome.Cancelled = run.Cancel && run.Cancel->load(std::memory_order_relaxed);
  return r;
}

}  // namespace lumivane::align
