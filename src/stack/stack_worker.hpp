// One stacking job: a contiguous block of the stack list, each frame read into the job's
// worker slot and added, pixel by pixel at its local shift, into the job's own channel sums
// and coverage.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "input/recording_reader.hpp"
#include "session/frame_jobs.hpp"
#include "session/align_types.hpp"
#include "session/frame_list.hpp"
#include "session/plane.hpp"
#include "session/stack_types.hpp"
#include "session/worker_slot.hpp"
#include "stack/frame_transforms.hpp"

namespace lumivane::stack {

// Where the samples of a frame come from.
enum class SampleMode {
  Bytes = 0,      // the 24-bit slot image: G, and R and B for colour
  DeepPlanes = 1, // the slot's full-depth R, G, B planes (TIFF, 16-bit PNG)
  RawPlane = 2,   // the slot's raw plane (FITS, SER without debayering) into the frame's tag channel
  TaggedBytes = 3 // the G byte into the frame's tag channel (colour-tagged frames)
};

// What every job reads and nobody writes while the jobs run.
struct StackContext {
  std::vector<int> List;        // frame numbers, ascending
  SampleMode Mode = SampleMode::Bytes;
  bool Colour = false;          // add R and B too
  bool LocalGeometry = true;    // per-pixel shifts from the geometry table; else one shift
  bool PerPointQuality = false; // per-point quality limits apply
  bool CorrectGeometry = true;
  bool IntensityBalance = false;
  int Neighbours = 3;
  int OutW = 0, OutH = 0;       // the stack image
  int FrameW = 0, FrameH = 0;
  int OriginX = 0, OriginY = 0, OffsetX = 0, OffsetY = 0;
  bool TagCoverage = false;     // keep a coverage per channel (tagged modes)
  bool Derotate = false;        // turn frames back by their rotation (8-bit pictures)
  bool Resample = false;        // enlarge frames by Factor before adding them
  double Factor = 1.0;
  int Filter = 2;               // ResampleMethod
  bool Drizzle = false;         // drop every frame pixel into a 2x grid
  double PixFrac = 0.5;
  bool CorrectDroplets = true;  // droplets move against the sub-pixel shift (see the .cpp)
  bool Flat = false;            // multiply samples by the flat's green factor
  bool Dark = false;            // subtract the dark
  float DarkAdjust = 1.0f;
  bool Subpixel = false;        // SubpixelStack: bilinear samples at the fractional shift
  bool Bicubic = false;         // ... or bicubic ones (SubpixelInterpolation)
};

// The nine droplets of a drizzled frame: offsets in the 2x grid from (2x, 2y) and weights
// that sum to 4, moved by the sub-pixel part (fx, fy) of point 1's shift.
struct Droplet {
  int X = 0, Y = 0;
  float Weight = 0;
};
void DropletKernel(double fx, double fy, double pixFrac, bool againstShift, Droplet (&kernel)[9]);

// A job's sums: channels 0 R, 1 G, 2 B, 3 L, the coverage, and with TagCoverage one
// coverage per channel.
struct StackSums {
  std::array<FloatPlane, 4> Channels;
  FloatPlane Coverage;
  std::array<FloatPlane, 4> ChannelCoverage;
  void Allocate(int w, int h, bool perChannel);
};

// The alignment results and calibration frames every job reads. Each job writes the
// stacking shifts of its own frames into the results and nothing else.
struct StackInputs {
  const ::lumivane::AlignPoints& AlignPoints;
  ::lumivane::FramePointResults& FramePointResults;
  const ::lumivane::PointLimits& PointLimits;
  const ::lumivane::AverageGeometry& AverageGeometry;
  const FrameList& Frames;
  const ::lumivane::GeometryTable& GeometryTable;
  const std::array<FloatPlane, 3>& DarkPlanes;  // R, G, B in 1/128 of a grey level
  const std::array<FloatPlane, 3>& FlatPlanes;  // R, G, B correction factors
};

// Frames of raw samples sampled bicubically on the plain path are added in groups of this
// many: one pass over the geometry table and the sums for the group, each pixel taking the
// frames in order (the same sums as one frame after the other, with less memory traffic).
constexpr int kFrameGroup = 4;

class StackJob : public FrameJob {
 public:
  // Frames come from `source` into `slot` (worker slot `index`).
  StackJob(const StageRun& run, JobRange positions, int index, int interval, const StackContext& ctx,
           const StackInputs& in, input::FrameSource& source, WorkerSlot& slot, StackSums& sums,
           input::SlotReadLog& log);
  void Execute() override;

 private:
  void StackFrame(int frame);
  void Accumulate(int frame);
  void AddFrame(const WorkerSlot& slot, SampleMode mode, int tag, float offset);
  void AccumulateResampled(int frame, float offset);
  void AccumulateDrizzled(int frame, float offset);
  // (sample - dark) x flat for the three samples v (R, G, B) of frame pixel (x, y), as the
  // plain rows do.
  void Calibrate(int x, int y, float (&v)[3]) const;
  // Whether frames of raw samples take the plain path in groups (bicubic samples).
  bool GroupsFrames() const;
  // Moves the frame now in the slot (its samples, use flags and shifts) into the group;
  // adds the group when it is full.
  void DeferFrame(int tag, float offset);
  // Adds the frames of the group, if any.
  void AddGroup();

  const StackContext& ctx_;
  const StackInputs& in_;
  input::FrameSource& source_;
  WorkerSlot& slot_;
  StackSums& sums_;
  input::SlotReadLog& log_;
  std::vector<std::uint8_t> use_;   // per point: may steer pixels in this frame
  std::vector<float> shiftX_, shiftY_;  // per point: the stacking shift in this frame
  Bitmap24 rotated_, resampled_;
  FloatPlane rotatedPlane_;
  Resampler resampler_;
  Droplet droplets_[9];
  struct GroupFrame {
    WorkerSlot Slot;  // its raw samples (swapped with the job's slot)
    std::vector<std::uint8_t> Use;
    std::vector<float> ShiftX, ShiftY;
    int Tag = 1;
    float Offset = 0;
  };
  std::array<GroupFrame, kFrameGroup> group_;
  int grouped_ = 0;
};

}  // namespace lumivane::stack
