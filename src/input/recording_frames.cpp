/*
 * Turns the session's open recording into one frame reader per worker slot, and runs the steps
 * every frame takes after it is read. A RecordingFrames is built on the driving thread. It copies
 * a layout and the stage's read settings out of the session. It then has MakeSlotReader give each
 * slot a video, SER or still-image reader, or a reader that throws on every read when the
 * session's file readers are not set up. Workers call ReadToSlot: the slot's reader fills the
 * slot's buffers, then the frame is debayered and, outside stacking, flattened, each thread with
 * its own scratch. RecordingLayout maps a global frame number to its file, across multi-file video
 * sets too.
 */
#include "input/recording_frames.hpp"

#include "input/debayer.hpp"
#include "input/debayer_controls.hpp"
#include "input/debayer_deep.hpp"

#include <algorithm>
#include <filesystem>

#include "input/frame_decoding.hpp"
#include "input/frame_reader.hpp"
#include "input/source_kind.hpp"
#include "platform/error.hpp"

namespace lumivane::input {

namespace {

// The slot planes from the w x h corner of a 16-bit image: plane value = sample (+ extra
// fraction). w and h of 0 take the whole image.
void FillSlotPlanes(WorkerSlot& slot, const Image16& samples, const Bitmap24* fraction, int w = 0, int h = 0) {
  // A w of 0 takes the full width, and a w wider than the image is cut to it: w 5000 on a
  // 4000-wide image gives 4000.
  w = w > 0 ? std::min(w, samples.Width()) : samples.Width();
  h = h > 0 ? std::min(h, samples.Height()) : samples.Height();
  // A plane already at least w x h is cleared and keeps its size, so a plane can stay larger than
  // w x h. Only a plane too small in either direction is allocated anew.
  for (auto& p : slot.SlotDeepPlanes)
    if (p.Width() < w || p.Height() < h) p.Allocate(w, h);
    else p.Clear();
  // Each samples row holds three 16-bit values a pixel in R, G, B order. The fraction bitmap is B,
  // G, R, so its bytes go to the planes in reverse.
  for (int y = 0; y < h; ++y) {
    const std::uint16_t* row = samples.Row(y);
    const std::uint8_t* bgr = fraction ? fraction->Row(y) : nullptr;
    float* r = slot.SlotDeepPlanes[0].Row(y);
    float* g = slot.SlotDeepPlanes[1].Row(y);
    float* b = slot.SlotDeepPlanes[2].Row(y);
    for (int x = 0; x < w; ++x) {
      r[x] = row[3 * x];
      g[x] = row[3 * x + 1];
      b[x] = row[3 * x + 2];
      if (bgr) {
        // Each byte adds between 0 and 1: a sample of 1000 with a fraction byte of 128 gives about
        // 1000.502.
        r[x] += bgr[3 * x + 2] / 255.0f;
        g[x] += bgr[3 * x + 1] / 255.0f;
        b[x] += bgr[3 * x] / 255.0f;
      }
    }
  }
}

// Logs the size of the picture the reader actually filled: SlotGrey when it gave only the grey
// picture, else SlotImage.
void NoteSize(const WorkerSlot& slot, SlotReadLog& log) {
  log.Width = slot.GreyOnly ? slot.SlotGrey.Width() : slot.SlotImage.Width();
  log.Height = slot.GreyOnly ? slot.SlotGrey.Height() : slot.SlotImage.Height();
}

// Frames of one or several video files. 16- and 48-bit frames are stacked at their full
// depth (debayering works on the 8-bit picture); alignment reads the picture only.
class VideoSlotReader final : public RecordingReader {
 public:
  // planes_ comes from VideoPlanes, which ReadSlotSettings sets only when stacking without
  // debayering.
  VideoSlotReader(VideoReader& reader, RecordingLayout layout, const SlotReadSettings& st)
      : reader_(reader), layout_(std::move(layout)), planes_(st.VideoPlanes) {}
  void Read(int n, WorkerSlot& slot, SlotReadLog& log) override {
    // Turns the global frame into a file and a local index, so EnsureVideoOpen can switch the
    // slot's reader to the right file of a multi-file set first.
    const VideoFrameRef ref = layout_.LocateVideo(n);
    EnsureVideoOpen(reader_, ref.File, layout_.Mode);
    reader_.ReadFrame(ref.Local, slot.SlotImage, planes_ ? &slot.SlotDeepFrame : nullptr);
    // Only a high-bit video fills the planes, cut to the picture's size, so a plane never takes
    // more than the 8-bit frame shows.
    if (planes_ && reader_.Info().HiVideo)
      FillSlotPlanes(slot, slot.SlotDeepFrame, nullptr, slot.SlotImage.Width(), slot.SlotImage.Height());
    NoteSize(slot, log);
  }

 private:
  VideoReader& reader_;
  RecordingLayout layout_;
  bool planes_;
};

class SerSlotReader final : public RecordingReader {
 public:
  // file_ is the slot's own SER handle; main_ gives the path when that handle is not open yet.
  SerSlotReader(SerFile& file, const SerFile& main, const SlotReadSettings& st)
      : file_(file), main_(main) {
    // The picture is read unless a stack wants the samples without it, and the view keeps the
    // file's bit depth only while stacking.
    read_.Picture = !st.Stacking || st.PictureNeeded;
    read_.KeepBits = st.Stacking && st.KeepSerBits;
    read_.Samples = st.SamplesNeeded;
    read_.GreyOnly = st.GreyPicture;
  }
  void Read(int n, WorkerSlot& slot, SlotReadLog& log) override {
    ReadSerSlotFrame(file_, main_, n, slot, read_);
    NoteSize(slot, log);
  }

 private:
  SerFile& file_;
  const SerFile& main_;
  SerSlotRead read_;
};

// A set of still images, one file per frame.
class StillSlotReader final : public RecordingReader {
 public:
  StillSlotReader(SourceKind kind, bool tifStretch, bool pureRaw, const FrameList& frames)
      : kind_(kind), tifStretch_(tifStretch), pureRaw_(pureRaw), frames_(frames) {}
  void Read(int n, WorkerSlot& slot, SlotReadLog& log) override {
    // The frame number is checked against the name table's size before it is used as an index.
    if (n < 0 || n >= kFileNameSlots) throw Error(" Frame number wrong. ");
    const std::string& file = frames_.FrameFileNames[static_cast<size_t>(n)];
    if (file.empty()) return;  // a single image's second frame: the slot keeps the first
    // Only a file that exists is read.
    if (!std::filesystem::exists(file)) throw Error("the file is missing");
    StillResult r;
    // ReadStill gets the slot's RawPlane, so raw sensor samples land in the slot directly.
    r.Raw = &slot.RawPlane;
    r.PureRaw = pureRaw_;
    ReadStill(kind_, tifStretch_, file, slot.SlotImage, r);
    log.Luminance = r.Luminance;
    // PNG fills the planes only for a deep file, RAW always, TIFF when it gave deep samples; for
    // TIFF the 8-bit picture adds its byte / 255 to each sample.
    if (kind_ == SourceKind::Png) {
      log.DeepPng = r.DeepPng;
      if (r.DeepPng) FillSlotPlanes(slot, r.Deep, nullptr);
    } else if (kind_ == SourceKind::Raw) {
      FillSlotPlanes(slot, r.Deep, nullptr);
    } else if (kind_ == SourceKind::Tiff && !r.Deep.Empty()) {
      FillSlotPlanes(slot, r.Deep, &slot.SlotImage);
    }
    // A tag found in the file name is logged with its frame. Without one, a tag already in the
    // frame list for that frame sets only the seen flag.
    const int tag = ChannelTagFromName(file);
    if (tag >= 0) {
      log.ChannelTags.emplace_back(n, static_cast<std::uint8_t>(tag));
      log.ChannelTagSeen = true;
    } else if (n < kChannelTagSlots && frames_.FrameChannelTag[static_cast<size_t>(n)] != kTagNone) {
      log.ChannelTagSeen = true;
    }
    NoteSize(slot, log);
  }

 private:
  SourceKind kind_;
  bool tifStretch_, pureRaw_;
  const FrameList& frames_;
};

// A recording whose readers were never set up: every read fails with the reason.
class UnavailableReader final : public RecordingReader {
 public:
  explicit UnavailableReader(std::string why) : why_(std::move(why)) {}
  // Every call throws the reason given when the reader was made.
  void Read(int, WorkerSlot&, SlotReadLog&) override { throw Error(why_); }

 private:
  std::string why_;
};

}  // namespace

VideoFrameRef RecordingLayout::LocateVideo(int n) const {
  // LastAviFile is the last entry's index, so this branch runs for sets of two or more files. Each
  // file is scanned in order for the range holding n: with files 0..99 and 100..249, frame 150 is
  // local frame 50 of the second.
  if (Frames && Frames->LastAviFile > 0) {
    for (int i = 0; i <= Frames->LastAviFile; ++i) {
      const AviFileEntry& e = Frames->AviFiles[static_cast<size_t>(i)];
      if (n >= e.FirstFrame && n <= e.LastFrame) return {e.FileName, n - e.FirstFrame};
    }
    // A frame outside every file's range throws rather than falling back to the opened file.
    throw Error(" Frame number wrong. ");
  }
  // A single video file uses n as its own local index.
  return {OpenedFile, n};
}

std::string RecordingLayout::FileOf(int n) const {
  // For video, a frame outside every range gives the opened file instead of throwing, so a skipped
  // frame still gets a file name.
  if (Video) {
    try {
      return LocateVideo(n).File;
    } catch (const Error&) {
      return OpenedFile;
    }
  }
  // SER frames all live in the opened file. A frame outside the name table, or a missing frame
  // list, also falls back to it.
  if (Kind == SourceKind::Ser || n < 0 || n >= kFileNameSlots || !Frames) return OpenedFile;
  return Frames->FrameFileNames[static_cast<size_t>(n)];
}

RecordingLayout LayoutOf(const Session& s) {
  RecordingLayout l;
  l.Kind = s.Recording.Source;
  // The frames come from video files when the source is not indexed, or when it is a video.
  l.Video = !s.Recording.IndexedSource || s.Recording.Source == SourceKind::Video;
  l.Mode = s.Recording.ExtendedVideo ? VideoMode::Indexed : VideoMode::Stream;
  l.TifStretch = s.Recording.TifStretch;
  l.OpenedFile = s.Recording.OpenedFileName;
  // The layout points into the session's frame list, so it must not outlive the session.
  l.Frames = &s.Frames;
  return l;
}

SlotReadSettings ReadSlotSettings(const Session& s) {
  SlotReadSettings st;
  st.Stacking = s.StackingActive;
  st.KeepSerBits = s.SlotKeepsSerBits;
  st.PictureNeeded = s.SlotPictureNeeded;
  const DebayerSettings d = ReadDebayerSettings(s.Controls);
  // Full-depth video planes are filled only when stacking without debayering. SamplesNeeded and
  // GreyPicture are not set here and keep their defaults (true and false).
  st.VideoPlanes = s.StackingActive && !d.Active;
  st.Debayer = d.Active;
  st.BayerPattern = d.Pattern;
  st.DebayerFullDepth = DebayersAtFullDepth(s.Recording, d.Active, d.FullDepth);
  st.SourceBits = s.Recording.SourceBits;
  st.Calibration = ReadFrameCalibration(s);
  st.PureRaw = d.PureRaw;
  return st;
}

std::unique_ptr<RecordingReader> MakeSlotReader(Session& s, int slot, const SlotReadSettings& settings) {
  // The slot is checked before it indexes the readers' slot arrays.
  if (slot < 0 || slot >= kWorkerSlots) throw Error("Worker slot out of range");
  const size_t k = static_cast<size_t>(slot);
  // Workers use the readers the main thread made when it opened the recording; they never
  // create shared state themselves.
  auto* readers = dynamic_cast<FrameReaders*>(s.Readers.get());
  RecordingLayout layout = LayoutOf(s);
  // Video is tried first, then SER. Every other source is read as one still file per frame, with
  // no shared readers needed.
  if (layout.Video) {
    if (!readers) return std::make_unique<UnavailableReader>("The video readers are not set up: open the recording first");
    return std::make_unique<VideoSlotReader>(readers->Slots[k], std::move(layout), settings);
  }
  if (s.Recording.Source == SourceKind::Ser) {
    if (!readers) return std::make_unique<UnavailableReader>("The SER reader is not set up: open the recording first");
    return std::make_unique<SerSlotReader>(readers->Ser.Slots[k], readers->Ser.Main, settings);
  }
  return std::make_unique<StillSlotReader>(s.Recording.Source, s.Recording.TifStretch, settings.PureRaw, s.Frames);
}

// Takes the stage settings from the session at construction; the other constructor lets a stage
// pass its own.
RecordingFrames::RecordingFrames(Session& s) : RecordingFrames(s, ReadSlotSettings(s)) {}

RecordingFrames::RecordingFrames(Session& s, const SlotReadSettings& settings)
    : layout_(LayoutOf(s)), settings_(settings) {
  // Every reader and slot pointer is made once here, so ReadToSlot needs no session.
  for (int i = 0; i < kWorkerSlots; ++i) {
    readers_[static_cast<size_t>(i)] = MakeSlotReader(s, i, settings);
    slots_[static_cast<size_t>(i)] = &s.Slots[static_cast<size_t>(i)];
  }
}

void RecordingFrames::ReadToSlot(int slot, int frame, SlotReadLog& log) {
  // Checked before the slot index reaches the fixed arrays.
  if (slot < 0 || slot >= kWorkerSlots) throw Error("Worker slot out of range");
  const size_t k = static_cast<size_t>(slot);
  slots_[k]->GreyOnly = false;  // until a reader gives the grey picture alone
  readers_[k]->Read(frame, *slots_[k], log);
  // The one place after the reader: every worker's frame is debayered here, each worker
  // with its own scratch, so they run side by side.
  WorkerSlot& target = *slots_[k];
  const FrameCalibration& cal = settings_.Calibration;
  // The 8-bit picture is post-processed only when the stage needs it, the reader gave a colour
  // picture rather than SlotGrey alone, and the picture is not empty.
  const bool picture = settings_.PictureNeeded && !target.GreyOnly && !target.SlotImage.Empty();
  if (settings_.Debayer && picture)
    DebayerCore(target.SlotImage, settings_.BayerPattern, cal.RawDarkOrNull(), ThreadDebayerScratch());
  // The raw samples are debayered into the deep planes only when stacking at full depth with a raw
  // plane present. The white level is (1 << bits) - 1: 12-bit sources give 4095.
  if (settings_.Debayer && settings_.DebayerFullDepth && settings_.Stacking && !target.RawPlane.Empty())
    DebayerDeep(target.RawPlane, settings_.BayerPattern, (1 << settings_.SourceBits) - 1, target.SlotDeepPlanes,
                ThreadDeepDebayerScratch(), cal.Dark.Green);
  // The stack multiplies by the flat as it adds; alignment sees the corrected frame.
  if (cal.Flat && picture && !settings_.Stacking) ApplyFlat(target.SlotImage, *cal.Flat);
}

}  // namespace lumivane::input
