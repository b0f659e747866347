// Cost of the driver pattern itself: starting a pool, splitting frames over jobs,
// progress hand-overs and cancel checks, with next to no work per frame. Later stages
// add their own benchmarks beside this one.
#include <benchmark/benchmark.h>

#include <string>

#include "session/frame_jobs.hpp"
#include "session/session.hpp"

namespace {

using namespace lumivane;

// Adds 1 to the quality of each frame in its range, checking for cancel before each frame and
// reporting each as done, so nearly all the measured time is the job machinery.
class TouchJob : public FrameJob {
 public:
  TouchJob(Session& s, JobRange r, int index, int interval)
      : FrameJob(s, r, index, interval), entries_(s.Frames.Entries) {}
  void Execute() override {
    for (int f = FirstFrame; f <= LastFrame; ++f) {
      if (CancelRequested()) return;
      // f indexes Entries directly, so the job range must lie inside it; BM_FrameJobsRun sizes
      // Entries to the frame count before any run.
      entries_[static_cast<size_t>(f)].Quality += 1.0f;
      FrameDone(f);
    }
  }

 private:
  std::vector<FrameEntry>& entries_;
};

void BM_FrameJobsRun(benchmark::State& state) {
  Session s;
  const int frames = static_cast<int>(state.range(0));
  const int jobs = static_cast<int>(state.range(1));
  s.Frames.ResizeEntries(frames);
  for (auto _ : state) {
    // Progress is restarted for each run with the total frame count before the jobs report frames
    // done.
    s.Progress.Start(ProgressKind::Align, frames);
    // RunFrameJobs calls this once per job with its range, index and interval, and the callback
    // adds one TouchJob for each.
    RunFrameJobs(frames, jobs, [&](WorkerPool& pool, JobRange r, int i, int interval) {
      pool.Add<TouchJob>(s, r, i, interval);
    });
  }
  // Counts every frame of each run, so the rate is frames per second.
  state.SetItemsProcessed(state.iterations() * frames);
  state.SetLabel(std::to_string(frames) + " trivial frames, " + std::to_string(jobs) + " jobs; frames");
}
// Each pair is (frames, jobs).
BENCHMARK(BM_FrameJobsRun)->Args({1000, 1})->Args({1000, 2})->Args({10000, 8})->Unit(benchmark::kMicrosecond);

void BM_ControlRead(benchmark::State& state) {
  Session s;
  for (auto _ : state) benchmark::DoNotOptimize(s.Controls.Int("Cores"));
}
BENCHMARK(BM_ControlRead);

void BM_SetupImageDataSection(benchmark::State& state) {
  Session s;
  const int side = static_cast<int>(state.range(0));
  for (auto _ : state) s.SetupImageDataSection(side, side);
  // The byte count assumes 9 buffers of (side + 10)^2 four-byte values per call, e.g. side 1024
  // gives 9 * 1034 * 1034 * 4 = 38,489,616 bytes.
  state.SetBytesProcessed(state.iterations() * 9LL * (side + 10) * (side + 10) * 4);
  state.SetLabel("image data section " + std::to_string(side) + "x" + std::to_string(side));
}
BENCHMARK(BM_SetupImageDataSection)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace
