// Reading the frames of a recording on the workers of a stage. A stage's jobs see a
// FrameSource and their own slot, never the session: the source hands frame n of the
// recording to the RecordingReader of the job's slot, which reads it into that slot's
// buffers with its own file handle.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "input/frame_calibration.hpp"
#include "session/stage_outcome.hpp"
#include "session/worker_slot.hpp"

namespace lumivane::input {

// What a worker read saw. Workers never write shared session state; the driver merges
// the logs on its own thread (MergeSlotLog, MergeStageLogs).
struct SlotReadLog {
  std::vector<std::pair<int, std::uint8_t>> ChannelTags;  // frame, tag
  bool ChannelTagSeen = false;
  bool DeepPng = false;
  bool Luminance = false;  // a FITS frame named *_L was read
  int Width = 0, Height = 0;
  int Used = 0;                        // frames the job used
  std::vector<SkippedFrame> Skipped;   // frames it could not read or use, with the reason
};

// How a stage reads its frames, fixed when it starts.
struct SlotReadSettings {
  bool Stacking = false;      // the frames go into a stack
  bool VideoPlanes = false;   // 16- and 48-bit video frames also fill the slot's full-depth planes
  bool KeepSerBits = false;   // SER: the 8-bit view spans the file's full bit depth
  bool PictureNeeded = true;  // SER: false when the stack adds the raw samples alone
  bool SamplesNeeded = true;  // grey SER: false when the 8-bit picture alone is looked at
  // Grey SER: the picture as one grey byte a pixel alone, in the slot's SlotGrey (for an
  // alignment that neither filters, debayers nor flattens the picture).
  bool GreyPicture = false;
  bool Debayer = false;       // Avidebay: the picture is a Bayer mosaic to debayer
  int BayerPattern = 2;       // debayergroup: GR, RG, BG, GB
  bool DebayerFullDepth = false;  // SER deeper than 8 bits: also debayer the raw samples into the deep planes
  int SourceBits = 8;
  bool PureRaw = false;  // camera RAW: the sensor's mosaic debayered at full depth
  FrameCalibration Calibration;  // the raw dark before debayering; the flat outside stacking
};

// One worker's reader of the open recording.
class RecordingReader {
 public:
  virtual ~RecordingReader() = default;
  // Frame n into `slot`: the 8-bit picture, and the full-depth planes or raw samples its
  // kind gives. Throws Error when the frame cannot be read.
  virtual void Read(int n, WorkerSlot& slot, SlotReadLog& log) = 0;
};

// Where the jobs of a stage get their frames: frame n into worker slot i, and the file a
// frame lives in.
class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // Throws Error when the frame cannot be read.
  virtual void ReadToSlot(int slot, int frame, SlotReadLog& log) = 0;
  virtual std::string FileOf(int frame) const = 0;
  // Logs frame as skipped with the reason.
  void Skip(SlotReadLog& log, int frame, const std::string& reason) const {
    log.Skipped.push_back({frame, FileOf(frame), reason});
  }
};

// Adds up the jobs' used and skipped frames (skipped in frame order) into `outcome`.
void MergeStageLogs(StageOutcome& outcome, const std::vector<SlotReadLog>& logs);

}  // namespace lumivane::input
