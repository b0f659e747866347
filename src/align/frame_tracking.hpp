// The alignment core: the reference prepared once for the trackers, every enabled frame
// tracked at every point by one job per worker slot. The run's evaluation follows it
// (alignment_evaluation.hpp). It reads no session and asks nothing; AlignLK
// (frame_alignment.hpp) is its session adapter.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "align/alignment_job.hpp"
#include "session/image.hpp"
#include "session/stage_outcome.hpp"
#include "session/worker_slot.hpp"

namespace lumivane::align {

// The trackers' side of the reference: its grey pyramid and the points' features.
// `points` holds points 1..n; `filteredReference` is the reference as the frames will be
// filtered.
void PrepareReference(const Bitmap24& filteredReference, const std::vector<AlignPoint>& points, AlignContext& ctx);

// What a tracking run did.
struct TrackingResult {
  std::vector<std::uint8_t> Aligned;     // per frame: tracked
  StageOutcome Outcome;                  // frames asked (enabled), aligned, skipped; cancelled
  std::vector<input::SlotReadLog> Logs;  // per job, for the facts the readers noted
  std::string Failure;                   // a job that failed as a whole (empty: none did)
};

// Tracks the frames of ctx.Enabled (job i in slots[i]) into `out`; `run` carries cancel and
// progress.
TrackingResult TrackFrames(const AlignContext& ctx, input::FrameSource& source, std::span<WorkerSlot> slots, int jobs,
                           const StageRun& run, const AlignTargets& out);

}  // namespace lumivane::align
