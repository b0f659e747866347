// The driver pattern of the long stages: n = Cores jobs over contiguous ranges of frames
// (or rows), job i using only worker slot i; job 0 reports progress; every job checks the
// cancel request before each item.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "session/worker_pool.hpp"

namespace lumivane {

class Session;
class ProgressMonitor;

// What a frame job needs of the stage that runs it: the cancel request, the progress
// counters, and the report the first job hands to the driving thread now and then; and
// for the stage itself, where it shows the phase it is in.
struct StageRun {
  const std::atomic<bool>* Cancel = nullptr;
  ProgressMonitor* Progress = nullptr;
  std::function<void()> Report;  // runs on the driving thread
  std::function<void(const std::string&)> Status;  // the driving thread's phase texts
};
// The session's cancel request and progress, reported through its host; phase texts go
// to the activity field of the status bar.
StageRun StageRunOf(Session& s);

// A job over an inclusive range of frames.
class FrameJob : public ThreadJob {
 public:
  FrameJob(StageRun run, JobRange range, int threadIndex, int progressInterval)
      : FirstFrame(range.First), LastFrame(range.Last), ThreadIndex(threadIndex), ProgressInterval(progressInterval),
        run_(std::move(run)) {}
  FrameJob(Session& session, JobRange range, int threadIndex, int progressInterval)
      : FrameJob(StageRunOf(session), range, threadIndex, progressInterval) {}

  int FirstFrame;
  int LastFrame;
  int ThreadIndex;
  int ProgressInterval;

 protected:
  // True once the user asked to cancel; a job returns at once then.
  bool CancelRequested() const;
  // Counts `frame` as done in this job's progress counter; job 0 hands a progress report
  // to the waiting thread every ProgressInterval frames.
  void FrameDone(int frame);

 private:
  StageRun run_;
};

// The progress report of a stage (runs on the driving thread): bar, title percentage,
// time used and left, a chance to repaint; then waits while the user has paused.
void ReportStageProgress(Session& s);

// Runs `makeJob(pool, range, index, interval)` for each of `jobs` ranges of `count`
// frames on the process's pool (PoolLease), waits for all of them and throws
// Error with the first job's failure message if any job failed (jobs skip frames they
// cannot read themselves, so that is a failure of the job, not of a frame).
using MakeFrameJob = std::function<void(WorkerPool&, JobRange, int index, int interval)>;
void RunFrameJobs(int count, int jobs, const MakeFrameJob& makeJob);

}  // namespace lumivane
