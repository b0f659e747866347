// The open recording's frames for the workers of one stage: made on the driving thread
// when the stage starts, from the session's recording, its readers' file handles and its
// stage flags; afterwards the workers read through it without touching the session.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "input/recording_reader.hpp"
#include "input/video_reader.hpp"
#include "session/session.hpp"

namespace lumivane::input {

// Video file and local index of a global frame (multi-file sets included).
struct VideoFrameRef {
  std::string File;
  int Local = 0;
};

// Where the frames of the open recording are. `Frames` is the session's frame list, which
// no one changes while a stage runs.
struct RecordingLayout {
  SourceKind Kind = SourceKind::Video;
  bool Video = false;  // frames come from one or several video files
  VideoMode Mode = VideoMode::Stream;
  bool TifStretch = false;
  std::string OpenedFile;
  const FrameList* Frames = nullptr;

  VideoFrameRef LocateVideo(int n) const;
  // The file frame n lives in (the video file, the SER file or the frame's own file).
  std::string FileOf(int n) const;
};
RecordingLayout LayoutOf(const Session& s);

// The stage flags of the session as the readers take them.
SlotReadSettings ReadSlotSettings(const Session& s);

// The reader of worker slot `slot`, on the slot's own file handle (kept in the session's
// readers between stages). Driving thread only. A recording whose readers are not set up
// gives a reader that fails every read.
std::unique_ptr<RecordingReader> MakeSlotReader(Session& s, int slot, const SlotReadSettings& settings);

class RecordingFrames final : public FrameSource {
 public:
  explicit RecordingFrames(Session& s);
  RecordingFrames(Session& s, const SlotReadSettings& settings);
  void ReadToSlot(int slot, int frame, SlotReadLog& log) override;
  std::string FileOf(int frame) const override { return layout_.FileOf(frame); }

 private:
  RecordingLayout layout_;
  SlotReadSettings settings_;
  std::array<std::unique_ptr<RecordingReader>, kWorkerSlots> readers_;
  std::array<WorkerSlot*, kWorkerSlots> slots_{};
};

}  // namespace lumivane::input
