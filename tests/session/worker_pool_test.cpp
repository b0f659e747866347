/*
 * Tests the work-splitting helpers and the worker pool. Jobs derive from ThreadJob, are added with
 * Add and are started by Run, which waits for all of them when given true. The tests cover errors
 * kept from throwing jobs and calls handed through Synchronize to the waiting thread. They also
 * cover resetting and suspending, dependency-ordered selection, finish events and changing the
 * thread count between runs.
 */
#include "session/worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/error.hpp"

namespace lumivane {

namespace {
// Flattens the ranges to first and last pairs, so a whole split compares in one expectation.
std::vector<std::pair<int, int>> Pairs(const std::vector<JobRange>& r) {
  std::vector<std::pair<int, int>> out;
  for (const auto& x : r) out.emplace_back(x.First, x.Last);
  return out;
}

// Counts its runs through a shared atomic; the optional sleep keeps jobs running long enough to
// overlap.
class CountingJob : public ThreadJob {
 public:
  CountingJob(std::atomic<int>& counter, int sleepMs = 0) : counter_(counter), sleepMs_(sleepMs) {}
  void Execute() override {
    if (sleepMs_) std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs_));
    ++counter_;
  }

 private:
  std::atomic<int>& counter_;
  int sleepMs_;
};

class ThrowingJob : public ThreadJob {
 public:
  // Throws Error, so the pool's error list can be checked for its text.
  void Execute() override { throw Error("frame 7 could not be read"); }
};
}  // namespace

TEST(WorkSplit, FramesAndRows) {
  using P = std::vector<std::pair<int, int>>;
  // SplitFrames gives each worker frames div workers and the last worker the rest: 10 over 3 gives
  // 3, 3 and 4.
  EXPECT_EQ(Pairs(SplitFrames(10, 3)), (P{{0, 2}, {3, 5}, {6, 9}}));
  EXPECT_EQ(Pairs(SplitFrames(10, 4)), (P{{0, 1}, {2, 3}, {4, 5}, {6, 9}}));  // 2, 2, 2, 4
  // With fewer frames than workers the chunk is 0, so the first workers get empty ranges written
  // as 0 to -1 and the last worker takes all frames.
  EXPECT_EQ(Pairs(SplitFrames(2, 4)), (P{{0, -1}, {0, -1}, {0, -1}, {0, 1}}));  // three empty ranges
  EXPECT_EQ(Pairs(SplitFrames(7, 1)), (P{{0, 6}}));
  // SplitRows uses the chunk (rows - 1) div workers, so 12 rows over 4 give a chunk of 2 and a
  // last range of 6 to 11, and 1 row gives a chunk of 0.
  EXPECT_EQ(Pairs(SplitRows(10, 3)), (P{{0, 2}, {3, 5}, {6, 9}}));   // chunk (10-1) div 3 = 3
  EXPECT_EQ(Pairs(SplitRows(11, 3)), (P{{0, 2}, {3, 5}, {6, 10}}));
  EXPECT_EQ(Pairs(SplitRows(9, 4)), (P{{0, 1}, {2, 3}, {4, 5}, {6, 8}}));
  EXPECT_EQ(Pairs(SplitRows(12, 4)), (P{{0, 1}, {2, 3}, {4, 5}, {6, 11}}));  // rows: chunk 2, frames would get 3
  EXPECT_EQ(Pairs(SplitRows(1, 4)), (P{{0, -1}, {0, -1}, {0, -1}, {0, 0}}));
  EXPECT_TRUE(SplitFrames(2, 4)[0].Empty());
}

TEST(WorkSplit, ProgressIntervalAndCores) {
  // The results match chunk div 50 kept between 1 and 50: 1000 gives 20, while 6250 would give 125
  // and is held at 50.
  for (auto [chunk, interval] : {std::pair{0, 1}, {10, 1}, {99, 1}, {100, 2}, {1000, 20}, {6250, 50}, {100000, 50}})
    EXPECT_EQ(ProgressIntervalFor(chunk), interval) << chunk;
  // ClampCores keeps the count between 1 and 8.
  for (auto [in, out] : {std::pair{0, 1}, {-2, 1}, {1, 1}, {8, 8}, {16, 8}})
    EXPECT_EQ(ClampCores(in), out) << in;
}

TEST(WorkerPool, RunWithWaitReturnsAfterEveryJobWithAnyWorkerCount) {
  for (int workers : {1, 2, 5}) {
    std::atomic<int> count{0};
    WorkerPool pool(workers);
    // Sleeps of 0, 1 and 2 ms vary the finish order.
    for (int i = 0; i < 8; ++i) pool.Add<CountingJob>(count, i % 3);
    pool.Run(true);
    EXPECT_EQ(count, 8) << workers << " workers";
    EXPECT_EQ(pool.JobCount(), 0u);  // freed when the run completed
    EXPECT_FALSE(pool.IsBusy());
    // The pool takes new jobs and runs again.
    pool.Add<CountingJob>(count);
    pool.Run(true);
    EXPECT_EQ(count, 9);
  }
}

TEST(WorkerPool, AThrowingJobCountsAsFinishedAndItsErrorIsKept) {
  std::atomic<int> count{0};
  WorkerPool pool(2);
  // The pool catches the error, the other jobs still finish, and Run returns normally.
  pool.Add<CountingJob>(count, 5);
  pool.Add<ThrowingJob>();
  pool.Add<CountingJob>(count, 5);
  pool.Run(true);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(pool.Errors().size(), 1u);
  EXPECT_EQ(pool.Errors()[0], "frame 7 could not be read");
}

TEST(WorkerPool, HandOversAreServedByTheWaitingThread) {
  WorkerPool pool(3);
  const auto waiter = std::this_thread::get_id();
  std::atomic<int> onWaiter{0};
  // Every Synchronize call runs report on the thread blocked in Run(true), so all 60 calls from
  // the three jobs count as on the waiter.
  struct Reporter : ThreadJob {
    std::function<void()> report;
    void Execute() override {
      for (int i = 0; i < 20; ++i) Synchronize(report);
    }
  };
  for (int j = 0; j < 3; ++j) {
    auto& r = pool.Add<Reporter>();
    r.report = [&] { if (std::this_thread::get_id() == waiter) ++onWaiter; };
  }
  pool.Run(true);
  EXPECT_EQ(onWaiter, 60);
}

TEST(WorkerPool, ResetJobsOnlyWhenIdleAndSuspendedPoolsRefuseToRun) {
  std::atomic<int> count{0};
  std::atomic<bool> release{false};
  struct Gate : ThreadJob {
    std::atomic<bool>* release;
    void Execute() override { while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
  };
  WorkerPool pool(2);
  pool.JobFreeMode = 2;  // keep the jobs
  pool.Add<Gate>().release = &release;
  pool.Add<CountingJob>(count);
  // Run(false) returns at once while the gate holds a worker busy, so ResetJobs meets a running
  // pool and throws.
  pool.Run(false);
  try {
    pool.ResetJobs();
    ADD_FAILURE() << "ResetJobs during a run";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "The thread pool is currently busy, you need to wait until you can reset the jobs.");
  }
  release = true;
  // Wait blocks until the run ends; the kept jobs still show Finished until ResetJobs clears their
  // flags for another run.
  pool.Wait();
  EXPECT_TRUE(pool.Job(0).Finished);
  EXPECT_EQ(pool.LastFinishedJob() != nullptr, true);
  pool.ResetJobs();
  EXPECT_FALSE(pool.Job(0).Finished);
  EXPECT_FALSE(pool.Job(1).Started);
  pool.Run(true);
  EXPECT_EQ(count, 2);

  // A suspended pool refuses Run with an error; after Resume and a reset it runs again, and the
  // kept counting job brings the count to 3.
  pool.Suspend();
  EXPECT_TRUE(pool.IsSuspended());
  try {
    pool.Run(true);
    ADD_FAILURE() << "Run while suspended";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "The thread pool is currently suspended, you need to resume it first.");
  }
  pool.Resume();
  pool.ResetJobs();
  pool.Run(true);
  EXPECT_EQ(count, 3);
}

TEST(WorkerPool, SelectionPoliciesAndEvents) {
  std::vector<int> order;
  std::mutex m;
  struct Named : ThreadJob {
    int id;
    std::vector<int>* order;
    std::mutex* m;
    void Execute() override { std::lock_guard l(*m); order->push_back(id); }
  };
  WorkerPool pool(1);  // one worker: the order shows the policy
  pool.JobFreeMode = 2;
  // With this policy and one worker, a job starts only after its dependencies: c has none, a waits
  // for c and b waits for a, so the order is 3, 1, 2.
  pool.SelectionPolicy = 2;
  auto& a = pool.Add<Named>();
  auto& b = pool.Add<Named>();
  auto& c = pool.Add<Named>();
  a.id = 1; b.id = 2; c.id = 3;
  for (auto* j : {&a, &b, &c}) { j->order = &order; j->m = &m; }
  a.Dependencies = {&c};
  b.Dependencies = {&a};
  int finishedEvents = 0;
  // OnJobFinished fires once for each job.
  pool.OnJobFinished = [&](ThreadJob&) { ++finishedEvents; };
  pool.Run(true);
  EXPECT_EQ(order, (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(finishedEvents, 3);
  EXPECT_EQ(pool.FinishedCount(), 3);
  EXPECT_GE(a.FinishTime, a.StartTime);
}

TEST(WorkerPool, ThreadCountCanChangeBetweenRuns) {
  WorkerPool pool(2);
  EXPECT_EQ(pool.ThreadCount(), 2);
  // The count changes between runs, and all six jobs still run with four threads.
  pool.SetThreadCount(4);
  EXPECT_EQ(pool.ThreadCount(), 4);
  pool.SetThreadCount(0);  // ignored
  EXPECT_EQ(pool.ThreadCount(), 4);
  std::atomic<int> count{0};
  for (int i = 0; i < 6; ++i) pool.Add<CountingJob>(count);
  pool.Run(true);
  EXPECT_EQ(count, 6);
}

}  // namespace lumivane
