/*
 * Writes a recording out as a frame sequence in one of three ways. Registered export shifts each
 * frame by its first point's shift into one shared geometry and writes it to AVI, SER or numbered
 * BMP files. PNG export stacks each ticked frame on its own. The integrated sequence writes stacks
 * of sliding or consecutive windows. A FrameSink chosen by kind takes the frames and lists the
 * files and count written on Close. The stacking exports hold StackScope, ExclusionScope and
 * FlagScope, which put the user's stack, exclusions and flags back on every exit, exceptions
 * included. Each export clears the cancel request at its start and reports it in the outcome.
 */
#include "pipeline/sequence_export.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "align/frame_limit.hpp"
#include "align/prefilter.hpp"
#include "codecs/bmp_writer.hpp"
#include "codecs/ser_writer.hpp"
#include "files/image_saving.hpp"
#include "input/frame_reader.hpp"
#include "input/open_recording.hpp"
#include "input/source_kind.hpp"
#include "input/video_writer.hpp"
#include "platform/error.hpp"
#include "session/controls.hpp"
#include "session/rounding.hpp"
#include "stack/frame_transforms.hpp"
#include "stack/registered_export.hpp"
#include "stack/stack_settings.hpp"
#include "stack/stacking.hpp"

namespace lumivane::pipeline {

namespace fs = std::filesystem;

namespace {

// Sets a session flag for the length of an export and clears it on every way out.
class FlagScope {
 public:
  FlagScope(bool& flag, bool on) : flag_(flag) { flag_ = on; }
  // The destructor writes false, not the value the flag had before the scope.
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

// The user's stack, and whether it was saved, put back when an export that stacks frames of
// its own (single-frame PNGs, the integrated sequence) ends: the exported pictures are not
// the result, and must neither replace it nor count as its save.
class StackScope {
 public:
  // Copies the stack, image data, crop, rotation centre, reference image and stage state into
  // members held by value.
  explicit StackScope(Session& s)
      : s_(s), data_(s.Data), stack_(s.Stack), crop_(s.Finishing.CropRect), centreX_(s.Finishing.RotationCentreX),
        centreY_(s.Finishing.RotationCentreY), reference_(s.Unfiltered_Reference_Image), state_(s.AlignState),
        reached_(s.StageReached), saved_(s.ResultSaved) {}
  ~StackScope() {
    s_.Data = std::move(data_);
    s_.Stack = std::move(stack_);
    s_.Finishing.CropRect = crop_;
    s_.Finishing.RotationCentreX = centreX_;
    s_.Finishing.RotationCentreY = centreY_;
    s_.Unfiltered_Reference_Image = std::move(reference_);
    s_.AlignState = state_;
    s_.StageReached = reached_;
    s_.ResultSaved = saved_;
    // Marks the wavelet layers stale so they are rebuilt from the restored stack, not from the
    // last exported picture.
    s_.Wavelet.LayersDirty = true;
  }
  StackScope(const StackScope&) = delete;
  StackScope& operator=(const StackScope&) = delete;

 private:
  Session& s_;
  ImageDataSection data_;
  StackState stack_;
  ::lumivane::CropRect crop_;
  double centreX_, centreY_;
  Bitmap24 reference_;
  AlignStage state_;
  StagesOpen reached_;
  bool saved_;
};

// The Excluded flags of every frame, put back when the export ends.
class ExclusionScope {
 public:
  explicit ExclusionScope(FrameList& frames) : frames_(frames) {
    for (const FrameEntry& e : frames.Entries) kept_.push_back(e.Excluded);
  }
  ~ExclusionScope() {
    for (size_t i = 0; i < kept_.size() && i < frames_.Entries.size(); ++i) frames_.Entries[i].Excluded = kept_[i];
  }
  // Reads the flags as they were before the export, not as Only has since set them. A frame
  // outside the saved list counts as not excluded.
  bool WasExcluded(int f) const { return f >= 0 && f < static_cast<int>(kept_.size()) && kept_[static_cast<size_t>(f)]; }
  // Every frame left out but those given.
  void Only(const std::vector<int>& frames) {
    // For example, Only({7}) leaves frame 7 as the only frame in; numbers outside the list are
    // ignored.
    for (FrameEntry& e : frames_.Entries) e.Excluded = 1;
    for (int f : frames)
      if (f >= 0 && f < static_cast<int>(frames_.Entries.size())) frames_.Entries[static_cast<size_t>(f)].Excluded = 0;
  }
  ExclusionScope(const ExclusionScope&) = delete;
  ExclusionScope& operator=(const ExclusionScope&) = delete;

 private:
  FrameList& frames_;
  std::vector<std::uint8_t> kept_;
};

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// The design's question before a file is replaced; "Overwrite all" is offered for numbered
// files and, once ticked, answers every further question of the export.
bool MayWrite(Session& s, const std::string& path, bool numbered, bool& overwriteAll) {
  // An absent file, or an earlier "Overwrite all", is written without asking.
  if (!Exists(path) || overwriteAll) return true;
  Message m{"File exists", fs::path(path).filename().string() + " overwrite existing file ?", numbered ? "Overwrite all" : "",
            numbered, kButtonsYesNo};
  const MessageAnswer a = s.host().ShowMessage(m);
  // The tick only counts for numbered files, where the box was offered.
  if (numbered && a.Checked) overwriteAll = true;
  return a.Result == kResultYes;
}

// Where written frames go: a video, a SER recording or numbered files.
class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // One frame; `deep` holds 16-bit grey words of the same frame when the source has them.
  virtual void Add(const Bitmap24& frame, const std::vector<std::uint16_t>* deep, int frameNumber) = 0;
  virtual void Finish() = 0;
  // Files lists every file finished or written, and Written counts frames handed to a writer.
  std::vector<std::string> Files;
  int Written = 0;

 protected:
  // A single-file writer, once made, finished and named as what was written.
  template <typename Writer>
  void FinishFile(std::unique_ptr<Writer>& writer, const std::string& path) {
    // A sink that never received a frame has no writer, so nothing is finished or listed.
    if (!writer) return;
    writer->Finish();
    Files.push_back(path);
  }
};

class VideoSink final : public FrameSink {
 public:
  // The Y800 fourcc is a grey format, so it forces grey whatever the first frame was.
  VideoSink(const SequenceExport& e, bool grey) : e_(e), grey_(grey || e.Fourcc == "Y800") {}
  void Add(const Bitmap24& frame, const std::vector<std::uint16_t>*, int) override {
    // The writer is made at the first frame, because the layout takes its size from that frame.
    if (!writer_) {
      input::VideoLayout layout{frame.Width(), frame.Height(), !grey_, e_.Fourcc, e_.Quality, e_.FrameRate};
      if (e_.Fourcc == "DIB ") layout.Colour = true;  // a DIB is 24-bit
      writer_ = std::make_unique<input::VideoWriter>(e_.Path, layout);
      // The colour decision is fixed at the first frame, and every later frame is written the same
      // way.
      colour_ = layout.Colour;
    }
    if (colour_) {
      writer_->Add(frame.Data());
    } else {
      // Grey output writes one byte per pixel, taken from the colour frame by GreyBytes.
      stack::GreyBytes(frame, grey_bytes_);
      writer_->Add(grey_bytes_.data());
    }
    ++Written;
  }
  void Finish() override { FinishFile(writer_, e_.Path); }

 private:
  const SequenceExport& e_;
  bool grey_, colour_ = true;
  std::unique_ptr<input::VideoWriter> writer_;
  std::vector<std::uint8_t> grey_bytes_;
};

class SerSink final : public FrameSink {
 public:
  SerSink(const SequenceExport& e, bool grey) : e_(e), grey_(grey) {}
  void Add(const Bitmap24& frame, const std::vector<std::uint16_t>* deep, int) override {
    // 16-bit words are written only for grey output given deep samples. The first frame decides 16
    // or 8 bits for the file.
    const bool words = grey_ && deep;
    if (!writer_) {
      codecs::SerLayout layout{frame.Width(), frame.Height(), !grey_, words ? 16 : 8, "", "Lumivane", ""};
      writer_ = std::make_unique<codecs::SerWriter>(e_.Path, layout);
    }
    if (words) {
      writer_->Add(deep->data());
    } else if (grey_) {
      stack::GreyBytes(frame, bytes_);
      writer_->Add(bytes_.data());
    } else {
      writer_->Add(frame.Data());
    }
    ++Written;
  }
  void Finish() override { FinishFile(writer_, e_.Path); }

 private:
  const SequenceExport& e_;
  bool grey_;
  std::unique_ptr<codecs::SerWriter> writer_;
  std::vector<std::uint8_t> bytes_;
};

class BmpSink final : public FrameSink {
 public:
  BmpSink(Session& s, const SequenceExport& e, bool addName) : s_(s), e_(e), addName_(addName) {}
  void Add(const Bitmap24& frame, const std::vector<std::uint16_t>*, int frameNumber) override {
    std::string stem;
    // The frame number indexes the frame file names; at() throws when it is out of range.
    if (addName_) stem = fs::path(s_.Frames.FrameFileNames.at(static_cast<size_t>(frameNumber))).filename().string();
    // position_ advances on every call, declined files included, so numbers follow the list
    // position. The stem is cut at its first '.'.
    const std::string name = NumberedFileName(e_.Path, position_++, stem.substr(0, stem.find('.')), SequenceKind::Bmp);
    // A declined file is neither written, listed nor counted.
    if (!MayWrite(s_, name, true, overwriteAll_)) return;
    codecs::WriteBMP(name, frame);
    s_.host().SetStatusText(kStatusActivity, "Saving BMP:" + fs::path(name).filename().string());
    Files.push_back(name);
    ++Written;
  }
  void Finish() override {}

 private:
  Session& s_;
  const SequenceExport& e_;
  bool addName_, overwriteAll_ = false;
  int position_ = 0;
};

// The sink of the export's kind; `grey` writes one sample a pixel where the kind can.
std::unique_ptr<FrameSink> MakeSink(Session& s, const SequenceExport& e, bool grey, bool addName) {
  if (e.Kind == SequenceKind::Ser) return std::make_unique<SerSink>(e, grey);
  if (e.Kind == SequenceKind::Bmp) return std::make_unique<BmpSink>(s, e, addName);
  // Every kind other than SER and BMP gets the video writer.
  return std::make_unique<VideoSink>(e, grey);
}

// Reads frame f as the export shows it, turned back by its rotation when asked.
void ReadExportFrame(Session& s, const SequenceExport& e, int f, Bitmap24& scratch) {
  // Both readers are followed by use of s.Work.Bitmap, which the rotation and placement below take
  // the frame from.
  if (e.Prefilter)
    align::ReadPreviewFrame(s, f);
  else
    input::ReadFrame(s, f);
  // Rotation turns the frame about point 1's position plus its stack shift, by the frame's
  // RotationAngle. Frames without a point-1 result, or with no points, are left as read.
  if (!e.Derotate || s.Frames.Entries.empty()) return;
  const FramePointResults& r = s.Alignment.FramePointResults;
  if (!r.Contains(f, 1) || s.AlignPoints.AlignPointCount < 1) return;
  const PointShift& p = r(f, 1);
  const AlignPoint& a = s.AlignPoints[1];
  stack::FastImageRotate(s.Work.Bitmap, RoundInt(a.X + p.StackShiftX), RoundInt(a.Y + p.StackShiftY),
                         s.Frames.Entries[static_cast<size_t>(f)].RotationAngle, scratch);
}

// Deep grey samples that a SER export keeps at full depth.
bool DeepGreySource(const Session& s) {
  // Only a mono SER of more than 8 bits has samples that a byte frame would lose.
  return s.Recording.Source == SourceKind::Ser && !s.Recording.SerColour && s.Recording.SourceBits > 8;
}

// A video needs its encoder.
bool CodecChosen(Session& s, const SequenceExport& e) {
  // Only an AVI needs a fourcc; SER and numbered files pass.
  if (e.Kind != SequenceKind::Avi || !e.Fourcc.empty()) return true;
  CALLMessagedlg(s, "Missing Codec", "Select a codec before saving the AVI-file.");
  return false;
}

// The end of an export, cancelled or not: what was written is closed and counted.
void Close(Session& s, FrameSink* sink, SequenceOutcome& out) {
  // The cancel is recorded, then cleared so the next action does not start cancelled. Files are
  // finished even after a cancel.
  out.Cancelled = s.CancelRequested;
  s.CancelRequested = false;
  if (!sink) return;
  sink->Finish();
  out.Files = sink->Files;
  out.Written = sink->Written;
}

// The stack slider's maximum, never below 0, is the last rank taken.
int LastRank(const Session& s) { return std::max(s.Controls.Slider("StackSlider").Max, 0); }

// The maximum is kept at least 1, so a one-frame export still has a valid range.
void Progress(Session& s, int position, int maximum) { s.host().SetProgress(position, std::max(maximum, 1)); }

}  // namespace

// A kind is set only for the four known extensions; any other leaves kind untouched and returns
// false.
bool SequenceKindOf(const std::string& path, SequenceKind& kind) {
  const std::string e = input::LowerExtension(path);
  if (e == ".avi") kind = SequenceKind::Avi;
  else if (e == ".ser") kind = SequenceKind::Ser;
  else if (e == ".bmp") kind = SequenceKind::Bmp;
  else if (e == ".png") kind = SequenceKind::Png;
  else return false;
  return true;
}

SequenceExport ReadSequenceExport(const Controls& c, const std::string& path, SequenceKind kind) {
  SequenceExport e;
  e.Path = path;
  e.Kind = kind;
  // Each control is read only when it exists; otherwise SequenceExport's defaults stay.
  e.SizeChoice = c.Has("Registeravichoice") ? c.Int("Registeravichoice") : 0;
  e.QualityOrder = c.Has("SortOnQuality") && c.Checked("SortOnQuality");
  e.Derotate = c.Has("derotate1") && c.Checked("derotate1");
  e.Prefilter = c.Has("PrefilterSaveAVI") && c.Checked("PrefilterSaveAVI");
  if (c.Has("FourCCCombo")) e.Fourcc = c.Text("FourCCCombo");
  if (c.Has("CompressQual")) e.Quality = c.Int("CompressQual");
  if (c.Has("SaveAVIframerate")) e.FrameRate = c.Int("SaveAVIframerate");
  return e;
}

std::string NumberedFileName(const std::string& path, int k, const std::string& frameStem, SequenceKind kind) {
  const char* ext = kind == SequenceKind::Png ? ".png" : ".bmp";
  // With a pattern, "out_%04d.bmp" and k = 7 give "out_0007.bmp". The path's own ending is kept
  // and ext is not added.
  const size_t pct = path.find('%');
  if (pct != std::string::npos) {
    // A printf number: "%d" or "%0Nd", nothing else.
    size_t end = pct + 1;
    while (end < path.size() && std::isdigit(static_cast<unsigned char>(path[end]))) ++end;
    // Only '%', at most two digits, then 'd' is taken as a pattern. Anything else, such as "%s" or
    // "%004d", falls through to the default name.
    if (end < path.size() && path[end] == 'd' && end - pct <= 3) {
      char number[16];
      const std::string spec = path.substr(pct, end - pct + 1);
      std::snprintf(number, sizeof number, spec.c_str(), k);
      return path.substr(0, pct) + number + path.substr(end + 1);
    }
  }
  const fs::path p(path);
  char digits[16];
  std::snprintf(digits, sizeof digits, "%05d", k);
  // Without a pattern, "out.bmp" and k = 7 give "outS00007.bmp". With frameStem "f12" they give
  // "outS00007out_f12.bmp", and the kind's ending replaces the path's own.
  const std::string name = p.stem().string() + "S" + digits + (frameStem.empty() ? "" : p.stem().string() + "_" + frameStem) + ext;
  return (p.parent_path() / name).string();
}

SequenceOutcome SaveRegisteredAVI(Session& s, const SequenceExport& e) {
  // PNG frames are stacks of one frame each, so they take a separate path.
  if (e.Kind == SequenceKind::Png) return StackSinglePNG(s, e);
  Host& h = s.host();
  s.CancelRequested = false;
  SequenceOutcome out;
  if (!CodecChosen(s, e)) return out;
  const bool bmp = e.Kind == SequenceKind::Bmp;
  // The frames up to the stack slider's last rank, in quality order when SortOnQuality is ticked.
  const std::vector<int> list = stack::RegisteredExportList(s.Frames, LastRank(s), e.QualityOrder);
  if (list.empty()) {
    CALLMessagedlg(s, "Empty file", "No data written, zero frames to stack");
    return out;
  }
  if (!bmp) {
    // The estimate counts the frames of the stack slider at 24 bits.
    const double kib = (static_cast<double>(LastRank(s)) * 3 * s.FrameW * s.FrameH) / 1024.0;
    if (kib >= 1049600.0 && CALLMessagedlg(s, "Large AVI ", "Final AVI might be larger than 1Gb, do you wish to continue ",
                                           "", false, kButtonsYesNo) != kResultYes)
      return out;
  }
  bool addName = false;
  // Adding the original frame's name is offered only for BMP files sorted by quality, where the
  // numbering no longer follows frame order.
  if (bmp && e.QualityOrder)
    addName = CALLMessagedlg(s, "Saving frames sorted on quality", " add originalframenumber ?", "", false, kButtonsYesNo) == kResultYes;
  bool overwriteAll = false;
  // A single-file sink is asked once for the whole file; BMP files are asked one by one inside
  // BmpSink.
  if (!bmp && !MayWrite(s, e.Path, false, overwriteAll)) return out;

  FlagScope suppress(s.SuppressPreprocessing, !e.Prefilter);
  // The geometry is computed once from the whole list, so every written frame has the same size.
  const stack::ExportFrame geometry = stack::RegisteredFrameSize(e.SizeChoice, s.FrameW, s.FrameH, s.Alignment.ScanArea,
                                                                 s.Alignment.RegionOfInterest, s.Alignment.FramePointResults, list);
  h.SetStatusText(kStatusActivity, bmp ? "Writing registered BMP or PNG frames" : "Writing registered AVI");
  const bool deep = e.Kind == SequenceKind::Ser && DeepGreySource(s);
  std::unique_ptr<FrameSink> sink;
  Bitmap24 frame, scratch;
  std::vector<std::uint16_t> words;
  const int last = static_cast<int>(list.size()) - 1;
  const FramePointResults& results = s.Alignment.FramePointResults;
  for (int i = 0; i <= last; ++i) {
    // The cancel is checked before reading and again after Refresh, which can deliver a cancel
    // while the frame is shown.
    if (s.CancelRequested) break;
    Progress(s, i, last);
    const int f = list[static_cast<size_t>(i)];
    ReadExportFrame(s, e, f, scratch);
    h.Refresh();
    if (s.CancelRequested) break;
    // A frame without a point-1 result is placed with a default PointShift.
    const PointShift p = results.Contains(f, 1) ? results(f, 1) : PointShift{};
    stack::PlaceRegisteredFrame(s.Work.Bitmap, p.ShiftX, p.ShiftY, geometry, frame);
    if (!sink) {
      // The first frame decides whether the recording is written grey.
      sink = MakeSink(s, e, stack::IsGreyPicture(frame) && !s.Recording.SerColour && !s.Recording.DebayerActive, addName);
    }
    // The 16-bit plane is used only when the raw plane matches the frame size. 16 - SourceBits is
    // 4 for a 12-bit source.
    const bool words16 = deep && s.Work.RawPlane.Width() == s.FrameW && s.Work.RawPlane.Height() == s.FrameH;
    if (words16) stack::PlaceRegisteredPlane(s.Work.RawPlane, p.ShiftX, p.ShiftY, geometry, 16 - s.Recording.SourceBits, words);
    // The frame number is passed so BmpSink can add the original file name.
    sink->Add(frame, words16 ? &words : nullptr, f);
  }
  // Close runs after a cancel too, so a partly written file is finished and counted.
  Close(s, sink.get(), out);
  Progress(s, last, last);
  h.SetStatusText(kStatusActivity, "Registered Files Saved");
  return out;
}

SequenceOutcome StackSinglePNG(Session& s, const SequenceExport& e) {
  Host& h = s.host();
  s.CancelRequested = false;
  SequenceOutcome out;
  // The list is copied, so the loop walks the entries as they stood at the start.
  const std::vector<StackListEntry> entries = s.Frames.StackFramesList;
  StackScope result(s);
  ExclusionScope exclusions(s.Frames);
  FlagScope single(s.IntegratingSequence, true);
  FlagScope suppress(s.SuppressPreprocessing, !e.Prefilter);
  h.SetStatusText(kStatusActivity, "Saving Registered");
  const int last = static_cast<int>(entries.size()) - 1;
  stack::StackSettings st = stack::ReadStackSettings(s.Controls);
  // The stack takes ranks up to the last frame, with limit method 0 and no per-point limit; only
  // the frame Only leaves in can be stacked.
  st.SliderPosition = st.SliderTag = std::max(s.Frames.FrameCount - 1, 0);
  st.LimitMethod = 0;
  st.PerPointLimit = false;
  bool overwriteAll = false;
  const int entry = files::StackEntryForExtension(".png");
  int n = 0;
  for (int i = 0; i <= last; ++i) {
    const StackListEntry& item = entries[static_cast<size_t>(i)];
    if (!item.Ticked) continue;
    // n counts every ticked entry, even ones skipped later, so names and numbers follow the ticked
    // position.
    ++n;
    if (s.CancelRequested) break;
    Progress(s, i, last);
    // A frame the user had excluded before the export stays out; the saved flags are checked,
    // since Only changes the current ones.
    if (exclusions.WasExcluded(item.Frame)) continue;
    exclusions.Only({item.Frame});
    stack::Stacking(s, st);
    // A stack that produced nothing writes no file.
    if (s.Stack.Outcome.Done < 1) continue;
    const std::string text = input::FrameListItemText(s, item.Frame);
    std::string name = fs::path(text.substr(0, text.find('.'))).filename().string();
    // A list text with nothing before its first '.' names the file by its 1-based frame, such as
    // "frame1" for frame 0.
    if (name.empty()) name = "frame" + std::to_string(item.Frame + 1);
    if (e.QualityOrder) {
      char prefix[16];
      std::snprintf(prefix, sizeof prefix, "S%05d", n);
      // For example, the third ticked entry gets "S00003" in front of its name.
      name = prefix + name;
    }
    const bool pattern = e.Path.find('%') != std::string::npos;
    // A pattern numbers files from 0 (n - 1); otherwise each file is named after its frame, beside
    // e.Path.
    const std::string path = pattern ? NumberedFileName(e.Path, n - 1, "", SequenceKind::Png)
                                     : (fs::path(e.Path).parent_path() / (name + ".png")).string();
    if (!MayWrite(s, path, true, overwriteAll)) continue;
    files::SaveStackImage(s, {path, entry, true});
    h.SetStatusText(kStatusActivity, "Saving PNG:" + fs::path(path).filename().string());
    out.Files.push_back(path);
    ++out.Written;
  }
  out.Cancelled = s.CancelRequested;
  s.CancelRequested = false;
  Progress(s, last, last);
  return out;
}

SequenceOutcome IntegratedClick(Session& s, const SequenceExport& e, int method, int size) {
  Host& h = s.host();
  s.CancelRequested = false;
  SequenceOutcome out;
  if (!CodecChosen(s, e)) return out;
  // A window is at least one frame, and d is its half-width: size 5 gives m = 5 and d = 2.
  const int m = std::max(size, 1), d = m / 2;
  const stack::StackSettings kept = stack::ReadStackSettings(s.Controls);
  // This is a warning only; the export goes on with the frames the stack list has.
  if (kept.SliderTag < s.Frames.FrameCount - 1)
    CALLMessagedlg(s, "Saving AVI warning",
                   "Not all frames are available in the stacklist, this option can only frames from the stacklist");
  bool overwriteAll = false;
  if (e.Kind != SequenceKind::Bmp && !MayWrite(s, e.Path, false, overwriteAll)) return out;
  // The frames of ranks 0..the limit, in frame order.
  std::vector<int> list;
  // Ranks 0..SliderTag, clipped to the last frame, are mapped to frames, then sorted and made
  // unique so the output follows frame order.
  for (int r = 0; r <= std::min(kept.SliderTag, s.Frames.FrameCount - 1); ++r)
    list.push_back(align::FrameAtRank(s.Frames, true, r));
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
  const int n = static_cast<int>(list.size());
  if (n == 0) {
    CALLMessagedlg(s, "Empty Avi File", "No avi written, zero frames to stack");
    return out;
  }
  // This estimate counts the n frames actually used, at 24 bits.
  const double kib = static_cast<double>(n) * s.FrameW * s.FrameH * 3 / 1024.0;
  if (e.Kind != SequenceKind::Bmp && kib >= 1049600.0 &&
      CALLMessagedlg(s, "Large AVI ", "Final AVI might be larger than 1Gb, do you wish to continue ", "", false,
                     kButtonsYesNo) != kResultYes)
    return out;

  // The scopes are made after every early return, so a refused export never touches the stack or
  // exclusions.
  StackScope result(s);
  ExclusionScope exclusions(s.Frames);
  FlagScope integrating(s.IntegratingSequence, true);
  FlagScope suppress(s.SuppressPreprocessing, true);
  h.SetStatusText(kStatusActivity, "Writing AVI");
  // Each stack has the frame's size: the default size, no resampling or drizzle.
  stack::StackSettings st = kept;
  st.SliderPosition = st.SliderTag = std::max(s.Frames.FrameCount - 1, 0);
  st.LimitMethod = 0;
  st.PerPointLimit = false;
  // Size option 0 with no resampling or drizzle keeps each stack at frame size, so every written
  // frame matches the first one's layout.
  st.SizeOption = 0;
  st.Resampled = st.Drizzling = false;
  std::unique_ptr<FrameSink> sink;
  Bitmap24 frame;
  auto stackWindow = [&](int first, int last) {
    h.SetStatusText(kStatusActivity, "Stacking frames " + std::to_string(first) + " - " + std::to_string(last));
    // first and last are positions in list, not frame numbers; last is clipped to n - 1.
    exclusions.Only(std::vector<int>(list.begin() + first, list.begin() + std::min(last, n - 1) + 1));
    stack::Stacking(s, st);
    if (s.Stack.Outcome.Cancelled || s.Stack.Outcome.Done < 1) {
      // Setting the cancel stops both loops, and Close then reports the export as cancelled.
      s.CancelRequested = true;  // a stack cut short is not written
      return false;
    }
    frame = s.Stack.StackImage.Display;
    if (!sink) {
      // The first stack decides whether the sequence is written grey.
      sink = MakeSink(s, e, stack::IsGreyPicture(frame), false);
    }
    return true;
  };
  auto write = [&](int copies) {
    // Writes the latest stack `copies` times; the frame number is unused by the single-file sinks.
    for (int c = 0; c < copies; ++c) sink->Add(frame, nullptr, 0);
  };
  if (method == 0) {
    // A window moved on frame by frame; the ends repeat the nearest full window.
    const int first = std::min(d, n - 1), lastCentre = std::max(n - 1 - d, first);
    const int total = lastCentre - first + 1;
    for (int j = first; j <= lastCentre && !s.CancelRequested; ++j) {
      Progress(s, j - first, total);
      h.SetStatusText(kStatusActivity, "Writing frame " + std::to_string(j - first + 1) + " of " + std::to_string(total));
      if (!stackWindow(std::max(j - d, 0), j + d)) break;
      write(j == first ? first + 1 : 1);
      if (j == lastCentre) write(n - 1 - lastCentre);
      h.Refresh();
    }
  } else {
    // The frames are split into ceil(n/m) consecutive windows, the last one clipped. n = 10 and m
    // = 4 give windows 0-3, 4-7 and 8-9, one output frame each.
    const int windows = (n + m - 1) / m;
    for (int v = 0; v < windows && !s.CancelRequested; ++v) {
      Progress(s, v, windows - 1);
      h.SetStatusText(kStatusActivity, "Writing frame " + std::to_string(v + 1) + " of " + std::to_string(windows));
      if (!stackWindow(v * m, (v + 1) * m - 1)) break;
      write(1);
      h.Refresh();
    }
  }
  // Close finishes whatever the sink wrote, even after a window was cut short.
  Close(s, sink.get(), out);
  h.SetStatusText(kStatusActivity, "Avi written");
  return out;
}

}  // namespace lumivane::pipeline
