#include "input/frame_reader.hpp"

#include <algorithm>
#include <filesystem>

#include "codecs/fits_reader.hpp"
#include "input/frame_decoding.hpp"
#include "input/source_kind.hpp"
#include "platform/error.hpp"

namespace lumivane::input {

namespace {

VideoMode ModeOf(const Session& s) { return s.ExtendedVideo ? VideoMode::Indexed : VideoMode::Stream; }

void NoteLuminance(Session& s) {
  s.LuminanceFrameLoaded = true;
  s.Controls.SetChecked("LRGB", true);
  s.Controls.SetChecked("LRGB2", true);
}

void NoteChannelTag(Session& s, int n, int tag) {
  if (n < 0 || n >= kChannelTagSlots) return;
  if (tag >= 0) s.Frames.FrameChannelTag[static_cast<size_t>(n)] = static_cast<std::uint8_t>(tag);
  if (tag >= 0 || s.Frames.FrameChannelTag[static_cast<size_t>(n)] != kTagNone)
    s.Controls.SetChecked("Colourstack", true);
}

}  // namespace

FrameReaders& ReadersOf(Session& s) {
  if (auto* r = dynamic_cast<FrameReaders*>(s.Readers.get())) return *r;
  s.Readers = std::make_unique<FrameReaders>();
  return static_cast<FrameReaders&>(*s.Readers);
}

VideoFrameRef LocateVideoFrame(const Session& s, int n) { return LayoutOf(s).LocateVideo(n); }

void PrepareFrame(Session& s) { s.UntouchedLoaded = s.Work.Bitmap; }

void ReadVideoFrame(Session& s, const std::string& file, int k) {
  s.HiVideo = false;
  if (k < 2 && !std::filesystem::exists(file)) return;
  VideoReader& r = ReadersOf(s).Main;
  EnsureVideoOpen(r, file, ModeOf(s));
  r.ReadFrame(k, s.Work.Bitmap, &s.Work.DeepFrame);
  const VideoStreamInfo& info = r.Info();
  if (k == 0) s.CodecText = info.CodecText;
  s.HiVideo = info.HiVideo;
  s.SourceBits = info.HiVideo ? 16 : 8;
  if (!s.StackingActive) {
    s.OrigFrameW = s.FrameW = s.Work.Bitmap.Width();
    s.OrigFrameH = s.FrameH = s.Work.Bitmap.Height();
    s.FrameW = std::min(s.FrameW, kMaxFrameDim);
    s.FrameH = std::min(s.FrameH, kMaxFrameDim);
  }
  int firstGlobal = 0;
  for (int i = 0; i <= s.Frames.LastAviFile && s.Frames.LastAviFile > 0; ++i)
    if (s.Frames.AviFiles[static_cast<size_t>(i)].FileName == file) firstGlobal = s.Frames.AviFiles[static_cast<size_t>(i)].FirstFrame;
  s.host().SetStatusText(kStatusActivity, "Loading frame: " + std::to_string(firstGlobal + k + 1));
  if (!s.StackingActive && !s.SuppressPreprocessing) PrepareFrame(s);
}

void ReadFrame(Session& s, int n) {
  if (!s.IndexedSource || s.Source == SourceKind::Video) {
    VideoFrameRef ref = LocateVideoFrame(s, n);
    ReadVideoFrame(s, ref.File, ref.Local);
    return;
  }
  if (n < 0 || n >= kFileNameSlots) throw Error(" Frame number wrong. ");
  const std::string& file = s.Frames.FrameFileNames[static_cast<size_t>(n)];
  if (s.Source == SourceKind::Ser) {
    ReadSerFrame(s, ReadersOf(s).Ser, n);
    if (!s.SuppressPreprocessing) PrepareFrame(s);
    s.FrameW = s.Work.Bitmap.Width();
    s.FrameH = s.Work.Bitmap.Height();
    return;
  }
  if (file.empty() || !std::filesystem::exists(file)) return;  // nothing to read: the previous frame stays

  StillResult r;
  r.Raw = &s.Work.RawPlane;
  try {
    s.SourceBits = ReadStill(s.Source, s.TifStretch, file, s.Work.Bitmap, r);
  } catch (const codecs::FitsFormatError& e) {
    if (r.Luminance) NoteLuminance(s);
    CALLMessagedlg(s, codecs::FitsFormatError::kTitle, codecs::FitsFormatError::kText);
    throw;
  }
  if (r.Luminance) NoteLuminance(s);
  if (s.Source == SourceKind::Png) s.DeepPng = r.DeepPng;
  if (s.Source == SourceKind::Tiff) s.TiffMaximum = r.TiffMax;
  if (s.Source == SourceKind::Fits) {
    s.FitsBitpix = r.FitsBitpix;
    s.FitsMin = r.FitsMin;
    s.FitsMax = r.FitsMax;
    s.FitsRawStretch = s.Controls.Index("Fittifstretch") == 1;
  }
  if (!r.Deep.Empty()) FillDeepFrame(s.Work.DeepFrame, r.Deep);
  NoteChannelTag(s, n, ChannelTagFromName(file));
  if (!s.SuppressPreprocessing) PrepareFrame(s);
  s.FrameW = s.Work.Bitmap.Width();
  s.FrameH = s.Work.Bitmap.Height();
}

void ReadFrameToSlot(Session& s, int slot, int n, SlotReadLog& log) {
  MakeSlotReader(s, slot, ReadSlotSettings(s))->Read(n, s.Slots[static_cast<size_t>(slot)], log);
}

void MergeStageLogs(StageOutcome& outcome, const std::vector<SlotReadLog>& logs) {
  for (const auto& log : logs) {
    outcome.Done += log.Used;
    outcome.Skipped.insert(outcome.Skipped.end(), log.Skipped.begin(), log.Skipped.end());
  }
  std::stable_sort(outcome.Skipped.begin(), outcome.Skipped.end(),
                   [](const SkippedFrame& a, const SkippedFrame& b) { return a.Frame < b.Frame; });
}

std::string FrameFileOf(const Session& s, int n) { return LayoutOf(s).FileOf(n); }

void MergeSlotLog(Session& s, const SlotReadLog& log) {
  for (auto [frame, tag] : log.ChannelTags)
    if (frame >= 0 && frame < kChannelTagSlots) s.Frames.FrameChannelTag[static_cast<size_t>(frame)] = tag;
  if (log.ChannelTagSeen) s.Controls.SetChecked("Colourstack", true);
  if (s.Source == SourceKind::Png) s.DeepPng = log.DeepPng;
  if (log.Luminance) NoteLuminance(s);
}

}  // namespace lumivane::input
