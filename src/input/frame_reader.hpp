// The frame reader: any frame of the open recording into the working image (main thread)
// or into a worker slot, always as a 24-bit B G R bitmap, with the full-depth samples
// beside it (DeepFrame, the slot's deep planes).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "input/recording_frames.hpp"
#include "input/ser_reader.hpp"
#include "input/video_reader.hpp"
#include "session/session.hpp"

namespace lumivane::input {

// The reader state of one recording: one video reader for the main thread and one per
// worker slot, so that jobs decode in parallel.
struct FrameReaders : RecordingReaders {
  VideoReader Main;
  std::array<VideoReader, kWorkerSlots> Slots;
  SerReaders Ser;
};
// The readers of the recording, made on first use: call it from the driving thread only.
FrameReaders& ReadersOf(Session& s);

void MergeSlotLog(Session& s, const SlotReadLog& log);

// The file frame n lives in (the video file, the SER file or the frame's own file).
std::string FrameFileOf(const Session& s, int n);

// Frame n into the working image, then PrepareFrame unless SuppressPreprocessing (no
// pre-filter: see align::ReadPreviewFrame).
// Afterwards FrameW and FrameH are the picture's size. Throws Error when the frame cannot
// be read.
void ReadFrame(Session& s, int n);

// Frame n into the SlotImage of `slot` (and its deep planes for 16-bit PNG and TIFF), by
// the slot's reader with the session's stage flags (MakeSlotReader).
void ReadFrameToSlot(Session& s, int slot, int n, SlotReadLog& log);

// Local frame k of one video file into the working image.
void ReadVideoFrame(Session& s, const std::string& file, int k);

// The per-frame preparation after a main-thread read: keeps the untouched picture (the
// preview's pre-filter follows in alignment's ReadPreviewFrame).
void PrepareFrame(Session& s);

// Video file and local index of global frame n (multi-file sets included).
VideoFrameRef LocateVideoFrame(const Session& s, int n);

}  // namespace lumivane::input
