/*
 * Builds a frame job's view of a session (cancel flag, progress monitor, report and status
 * callbacks), lets each FrameJob record finished frames and check for cancellation, and runs a set
 * of jobs over split frame ranges on a leased worker pool. The callbacks capture the session by
 * reference, so a StageRun must not outlive its session.
 */
#include "session/frame_jobs.hpp"

#include "platform/error.hpp"
#include "platform/system_info.hpp"
#include "session/session.hpp"

namespace lumivane {

StageRun StageRunOf(Session& s) {
  return {&s.CancelRequested, &s.Progress, [&s] { ReportStageProgress(s); },
          [&s](const std::string& text) { s.host().SetStatusText(kStatusActivity, text); }};
}

bool FrameJob::CancelRequested() const { return run_.Cancel && run_.Cancel->load(std::memory_order_relaxed); }

void FrameJob::FrameDone(int frame) {
  // done counts the frames finished in this job's range: with FirstFrame 100, frame 109 gives 10.
  const int done = frame - FirstFrame + 1;
  if (run_.Progress) run_.Progress->SetCounter(ThreadIndex, done);
  // Only job 0 hands a report to the driving thread, so eight jobs still give one report per
  // interval; an interval of 0 gives no reports.
  if (ThreadIndex == 0 && ProgressInterval > 0 && done % ProgressInterval == 0 && run_.Report) Synchronize(run_.Report);
}

void ReportStageProgress(Session& s) {
  ProgressTexts t = s.Progress.Texts();
  Host& h = s.host();
  h.SetProgress(t.Position, s.Progress.Maximum());
  if (t.Title) h.SetTitle(*t.Title);
  h.SetStatusText(kStatusTime, t.Time);
  h.Refresh();
  s.Progress.WaitWhilePaused(s.CancelRequested);
}

void RunFrameJobs(int count, int jobs, const MakeFrameJob& makeJob) {
  const auto ranges = SplitFrames(count, jobs);
  // chunk is the average range length (1000 frames over 8 ranges gives 125), and it sets how often
  // job 0 reports.
  const int chunk = count / static_cast<int>(ranges.size());
  const int interval = ProgressIntervalFor(chunk);
  const PoolLease pool(platform::ProcessorCount());
  for (size_t i = 0; i < ranges.size(); ++i) makeJob(*pool, ranges[i], static_cast<int>(i), interval);
  pool->Run(true);
  auto errors = pool->Errors();
  // Only the first failure is rethrown; the other jobs' messages are dropped.
  if (!errors.empty()) throw Error(errors.front());
}

}  // namespace lumivane
