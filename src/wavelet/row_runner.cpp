/*
 * Splits an inclusive row range into near-equal bands. Band 0 runs on the calling thread and the
 * other bands run as pool jobs. After every band has finished, the first failure is rethrown as an
 * Error.
 */
#include "wavelet/row_runner.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/error.hpp"
#include "session/worker_pool.hpp"

namespace lumivane::wavelet {
namespace {

// Below this many rows a pass runs on the calling thread.
constexpr int kRowsWorthSplitting = 16;

class BandJob : public ThreadJob {
 public:
  BandJob(const std::function<void(int, int, int)>& fn, int first, int last, int band)
      : fn_(fn), first_(first), last_(last), band_(band) {}
  void Execute() override { fn_(first_, last_, band_); }

 private:
  // Holds only a reference, so fn must outlive the job; RunRows waits for every job before it
  // returns.
  const std::function<void(int, int, int)>& fn_;
  int first_, last_, band_;
};

}  // namespace

void RunRows(int threads, int first, int last, const std::function<void(int, int, int)>& fn) {
  const int rows = last - first + 1;
  if (rows <= 0) return;
  // Each band gets at least 16 rows, and there are never more than 64 bands; 100 rows on 8 threads
  // give min(8, 100 / 16 = 6) = 6 bands.
  const int bands = std::clamp(std::min(threads, rows / kRowsWorthSplitting), 1, 64);
  if (bands == 1) {
    fn(first, last, 0);
    return;
  }
  // The calling thread takes band 0 while the pool's workers take the others.
  const PoolLease pool(bands - 1);
  // Band b starts at first + rows * b / bands, worked in 64 bits; with 100 rows in 6 bands, band 1
  // starts at first + 16 and the last band ends at last.
  auto from = [&](int b) { return first + static_cast<int>(static_cast<long long>(rows) * b / bands); };
  for (int b = 1; b < bands; ++b) pool->Add<BandJob>(fn, from(b), from(b + 1) - 1, b);
  pool->Run(false);
  std::string failure;
  try {
    fn(first, from(1) - 1, 0);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // The pool is waited on even when band 0 threw, and the calling thread's own exception is
  // reported ahead of any worker's error.
  pool->Wait();
  auto errors = pool->Errors();
  pool->ClearJobs();
  if (failure.empty() && !errors.empty()) failure = errors.front();
  if (!failure.empty()) throw Error(failure);
}

}  // namespace lumivane::wavelet
