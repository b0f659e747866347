/*
 * Reads frame n of the open recording into the session's work bitmap. Videos go through the main
 * video reader, SER frames through the SER reader and stills through ReadStill. PrepareFrame
 * (debayer, then flat) follows unless it is suppressed. The source's depth and metadata are stored
 * in the recording state. The readers live in the session and are created on first use, and slot
 * reads leave a log that MergeSlotLog copies into the session.
 */
#include "input/frame_reader.hpp"

#include "input/debayer.hpp"
#include "input/debayer_controls.hpp"
#include "input/frame_calibration.hpp"

#include <algorithm>
#include <filesystem>

#include "codecs/fits_reader.hpp"
#include "input/frame_decoding.hpp"
#include "input/source_kind.hpp"
#include "platform/error.hpp"

namespace lumivane::input {

namespace {

VideoMode ModeOf(const Session& s) { return s.Recording.ExtendedVideo ? VideoMode::Indexed : VideoMode::Stream; }

void NoteLuminance(Session& s) {
  s.Recording.LuminanceFrameLoaded = true;
  s.Controls.SetChecked("LRGB", true);
  s.Controls.SetChecked("LRGB2", true);
}

void NoteChannelTag(Session& s, int n, int tag) {
  // Frame numbers outside the tag table are ignored. A negative tag stores nothing, but
  // Colourstack is still ticked if the frame already holds a tag.
  if (n < 0 || n >= kChannelTagSlots) return;
  if (tag >= 0) s.Frames.FrameChannelTag[static_cast<size_t>(n)] = static_cast<std::uint8_t>(tag);
  if (tag >= 0 || s.Frames.FrameChannelTag[static_cast<size_t>(n)] != kTagNone)
    s.Controls.SetChecked("Colourstack", true);
}

}  // namespace

FrameReaders& ReadersOf(Session& s) {
  // Whatever else Readers held is replaced by fresh readers.
  if (auto* r = dynamic_cast<FrameReaders*>(s.Readers.get())) return *r;
  s.Readers = std::make_unique<FrameReaders>();
  return static_cast<FrameReaders&>(*s.Readers);
}

VideoFrameRef LocateVideoFrame(const Session& s, int n) { return LayoutOf(s).LocateVideo(n); }

void PrepareFrame(Session& s) {
  const DebayerSettings d = ReadDebayerSettings(s.Controls);
  // Debayering comes before the flat, whose planes are per colour. With an empty bitmap both steps
  // are skipped, but the copy below is still made.
  if (!s.Work.Bitmap.Empty()) {
    const FrameCalibration cal = ReadFrameCalibration(s);
    if (d.Active) Debayer(s.Work.Bitmap, d.Pattern, cal.RawDarkOrNull(), ThreadDebayerScratch());
    if (cal.Flat) ApplyFlat(s.Work.Bitmap, *cal.Flat);
  }
  // The frame as the alignment jobs see theirs (debayered, flat-corrected), before the
  // alignment pre-filter: what a reference taken from the preview must be, or a strong flat
  // or a Bayer mosaic would leave the reference unlike every frame tracked against it.
  s.UntouchedLoaded = s.Work.Bitmap;
}

void ReadVideoFrame(Session& s, const std::string& file, int k) {
  s.Recording.HiVideo = false;
  // For k of 0 or 1, a missing file returns without reading and HiVideo stays false.
  if (k < 2 && !std::filesystem::exists(file)) return;
  VideoReader& r = ReadersOf(s).Main;
  EnsureVideoOpen(r, file, ModeOf(s));
  r.ReadFrame(k, s.Work.Bitmap, &s.Work.DeepFrame);
  const VideoStreamInfo& info = r.Info();
  if (k == 0) s.Recording.CodecText = info.CodecText;
  s.Recording.HiVideo = info.HiVideo;
  s.Recording.SourceBits = info.HiVideo ? 16 : 8;
  // During stacking the frame size stays as it was set. Otherwise the working size is capped at
  // kMaxFrameDim, while the Orig sizes keep the true one.
  if (!s.StackingActive) {
    s.OrigFrameW = s.FrameW = s.Work.Bitmap.Width();
    s.OrigFrameH = s.FrameH = s.Work.Bitmap.Height();
    s.FrameW = std::min(s.FrameW, kMaxFrameDim);
    s.FrameH = std::min(s.FrameH, kMaxFrameDim);
  }
  int firstGlobal = 0;
  // The lookup runs only when several video files are open. Example: k 3 in a file whose first
  // frame is 500 shows "Loading frame: 504".
  for (int i = 0; i <= s.Frames.LastAviFile && s.Frames.LastAviFile > 0; ++i)
    if (s.Frames.AviFiles[static_cast<size_t>(i)].FileName == file) firstGlobal = s.Frames.AviFiles[static_cast<size_t>(i)].FirstFrame;
  s.host().SetStatusText(kStatusActivity, "Loading frame: " + std::to_string(firstGlobal + k + 1));
  if (!s.StackingActive && !s.SuppressPreprocessing) PrepareFrame(s);
}

void ReadFrame(Session& s, int n) {
  if (!s.Recording.IndexedSource || s.Recording.Source == SourceKind::Video) {
    VideoFrameRef ref = LocateVideoFrame(s, n);
    ReadVideoFrame(s, ref.File, ref.Local);
    return;
  }
  if (n < 0 || n >= kFileNameSlots) throw Error(" Frame number wrong. ");
  const std::string& file = s.Frames.FrameFileNames[static_cast<size_t>(n)];
  if (s.Recording.Source == SourceKind::Ser) {
    ReadSerFrame(s, ReadersOf(s).Ser, n);
    if (!s.SuppressPreprocessing) PrepareFrame(s);
    s.FrameW = s.Work.Bitmap.Width();
    s.FrameH = s.Work.Bitmap.Height();
    return;
  }
  if (file.empty() || !std::filesystem::exists(file)) return;  // nothing to read: the previous frame stays

  StillResult r;
  r.Raw = &s.Work.RawPlane;
  // With PURE_RAWDSLR, a camera RAW still is debayered while it is read.
  r.PureRaw = ReadDebayerSettings(s.Controls).PureRaw;
  try {
    s.Recording.SourceBits = ReadStill(s.Recording.Source, s.Recording.TifStretch, file, s.Work.Bitmap, r);
  } catch (const codecs::FitsFormatError& e) {
    // The luminance note and the dialog are handled before the FITS error goes on to the caller;
    // other errors pass with neither.
    if (r.Luminance) NoteLuminance(s);
    CALLMessagedlg(s, codecs::FitsFormatError::kTitle, codecs::FitsFormatError::kText);
    throw;
  }
  if (r.Luminance) NoteLuminance(s);
  if (s.Recording.Source == SourceKind::Png) s.Recording.DeepPng = r.DeepPng;
  if (s.Recording.Source == SourceKind::Tiff) s.Recording.TiffMaximum = r.TiffMax;
  if (s.Recording.Source == SourceKind::Fits) {
    s.Recording.FitsBitpix = r.FitsBitpix;
    s.Recording.FitsMin = r.FitsMin;
    s.Recording.FitsMax = r.FitsMax;
    s.Recording.FitsRawStretch = s.Controls.Index("Fittifstretch") == 1;
  }
  // The deep frame is refilled only when the read gave 16-bit samples; otherwise it keeps what it
  // held.
  if (!r.Deep.Empty()) FillDeepFrame(s.Work.DeepFrame, r.Deep);
  NoteChannelTag(s, n, ChannelTagFromName(file));
  if (!s.SuppressPreprocessing) PrepareFrame(s);
  s.FrameW = s.Work.Bitmap.Width();
  s.FrameH = s.Work.Bitmap.Height();
}

void ReadFrameToSlot(Session& s, int slot, int n, SlotReadLog& log) {
  // A slot reader is built from the current settings on each call.
  MakeSlotReader(s, slot, ReadSlotSettings(s))->Read(n, s.Slots[static_cast<size_t>(slot)], log);
}

std::string FrameFileOf(const Session& s, int n) { return LayoutOf(s).FileOf(n); }

void MergeSlotLog(Session& s, const SlotReadLog& log) {
  // Tags for frames outside the table are dropped.
  for (auto [frame, tag] : log.ChannelTags)
    if (frame >= 0 && frame < kChannelTagSlots) s.Frames.FrameChannelTag[static_cast<size_t>(frame)] = tag;
  if (log.ChannelTagSeen) s.Controls.SetChecked("Colourstack", true);
  // For PNG sources, the slot's DeepPng replaces the session's value, whatever earlier reads
  // found.
  if (s.Recording.Source == SourceKind::Png) s.Recording.DeepPng = log.DeepPng;
  if (log.Luminance) NoteLuminance(s);
}

}  // namespace lumivane::input
