// The stacking core: the frames of a stack list added by one job per worker slot, merged,
// normalised by coverage, given their range and turned into the display and 16-bit images.
// It reads no session and asks nothing: the session adapter (stacking.hpp) plans the run,
// asks its questions before it and shows the outcome after it.
#pragma once
#include <array>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "input/recording_reader.hpp"
#include "session/frame_jobs.hpp"
#include "session/image.hpp"
#include "session/plane.hpp"
#include "session/recording_state.hpp"
#include "session/stage_outcome.hpp"
#include "session/worker_slot.hpp"
#include "stack/stack_worker.hpp"

namespace lumivane::stack {

// What decides the range of a stack: the source and the stretch switch.
struct RangeSource {
  SourceKind Source = SourceKind::Video;
  bool Stretch = false;       // Histostretch
  bool Debayer = false;       // Avidebay
  bool DebayerFullDepth = false;  // a deep Bayer SER debayered at its own depth: its range
  bool KeepSerBits = false;
  bool FitsRawStretch = false;
  bool DeepPng = false;
  bool HiVideo = false;       // 16- or 48-bit video
  int FitsBitpix = 0;
  int SourceBits = 8;
};
// The range mapped to 0..255 for a stack whose values lie in lo..hi.
std::pair<double, double> StackingRange(const RangeSource& r, double lo, double hi);

// How the summed channels become the stack's images.
struct StackRendering {
  bool Colour = false;       // Colourstack: red, green and blue; else green alone
  bool SwapRedBlue = false;  // RedBlueSwap (colour only)
  bool Lrgb = false;         // the luminance channel counts for the range
  RangeSource Range;
};

// The stack: channels R, G, B, L and the coverage, (OutW + margin) planes as the wavelet
// stage takes them; the range lo..hi and the images made from it; what the jobs did.
struct StackResult {
  std::array<FloatPlane, 4> Channels;
  FloatPlane Coverage;
  double Low = 0, High = 0;
  Bitmap24 Display;
  Image16 Stack16, Processed16;
  StageOutcome Outcome;                  // frames asked, added, skipped; cancelled
  std::vector<input::SlotReadLog> Logs;  // per job, for the facts the readers noted
  std::string Failure;                   // a job that failed as a whole (empty: none did)
};

// Stacks ctx.List with `jobs` jobs (job i in slots[i]) into `out`, whose planes and images
// are reused as buffers (a stack's worth of memory is not held twice); `run` carries cancel,
// progress and the phase texts. A job that fails is reported in Failure; the others' frames
// still count.
void StackFrames(const StackContext& ctx, const StackInputs& in, input::FrameSource& source, std::span<WorkerSlot> slots,
                 int jobs, const StageRun& run, const StackRendering& rendering, StackResult& out);

}  // namespace lumivane::stack
