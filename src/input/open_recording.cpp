/*
 * Opens a recording into the session: a video file or a set of AVI files, a SER file, a set of
 * still images, a frame list, dropped files or a clipboard picture. OpenFiles, OpenDroppedFiles
 * and OpenFrameList first check the chosen files and put them in order. ProbeOrSay then reads
 * frame 0 apart from the session, and only after that does ResetForOpening clear the old
 * recording, so a file that cannot be read leaves the session as it was. OpenVideo or OpenImageSet
 * (OpenSer for SER) then fills in the frame tables and ends in CommonTail, or in SingleImage when
 * there is one picture. An Error thrown after the reset is shown in a dialog and leaves AlignState
 * at Closed.
 */
#include "input/open_recording.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "codecs/bmp_writer.hpp"
#include "codecs/fits_reader.hpp"
#include "input/frame_list_file.hpp"
#include "input/input_controls.hpp"
#include "input/colour_test.hpp"
#include "input/ser_reader.hpp"
#include "input/frame_reader.hpp"
#include "input/source_kind.hpp"
#include "platform/error.hpp"
#include "session/recent_files.hpp"
#include "session/stage_tabs.hpp"
#include "session/text_format.hpp"

namespace fs = std::filesystem;

namespace lumivane::input {

namespace {

// Prefix of the too-large warning; OpenImageSet appends kMaxFrameDim twice, as width x height.
const char* const kTooLargeDialog = "AVI or BMP frames too large (max ";

// Modification time of a file in seconds since 1970 (0 when unknown).
double FileSeconds(const std::string& path) {
  // Zero-initialised, so a failed stat returns 0, which FileDateText takes as an unknown date.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  // The nanoseconds become a fraction of a second: tv_sec 100 with tv_nsec 500000000 gives 100.5.
  return static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 1e9;
}

std::string FileDateText(const std::string& path) {
  // Cut to whole seconds; 0, from a failed stat, gives an empty date text.
  const std::time_t tt = static_cast<std::time_t>(FileSeconds(path));
  if (tt == 0) return "";
  std::tm tm{};
  localtime_r(&tt, &tm);
  char buf[32];
  // The pattern gives 15 characters, which with the terminator fit in the 32-byte buffer.
  std::strftime(buf, sizeof buf, "%Y%m%d_%H%M%S", &tm);
  return buf;
}

// Days since 1970 (86400 seconds each), used as the FileDate sort key of a multi-file video set.
double FileDateDays(const std::string& path) { return FileSeconds(path) / 86400.0; }

// Puts the files of a video set in order (by date or by name) into the session's file
// table with contiguous frame ranges; returns the total frame count.
int OrderVideoFiles(Session& s, std::vector<AviFileEntry> entries, bool byTime) {
  // A stable sort keeps equal keys in their given order. By time it compares FileDate; by name it
  // compares case-sensitively, unlike the case-blind sort in OpenFiles.
  std::stable_sort(entries.begin(), entries.end(), [byTime](const AviFileEntry& a, const AviFileEntry& b) {
    return byTime ? a.FileDate < b.FileDate : a.FileName < b.FileName;
  });
  // Ranges follow on from each other: counts 100 and 50 give [0,99] and [100,149] and a return of
  // 150. A file with no frames gets LastFrame = FirstFrame - 1 and adds nothing.
  int next = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    entries[i].FirstFrame = next;
    entries[i].LastFrame = next + entries[i].FrameCount - 1;
    next = entries[i].LastFrame + 1;
    // Written by position into the session's fixed table; OpenVideo throws before more than
    // kMaxVideoFiles entries get here.
    s.Frames.AviFiles[i] = entries[i];
  }
  // The index of the last file: 0 for one file, which CommonTail and SortVideoFiles treat as not a
  // multi-file set.
  s.Frames.LastAviFile = static_cast<int>(entries.size()) - 1;
  return next;
}

// Every key this file stores goes under the "Files" section.
void WriteKey(Session& s, const std::string& key, const std::string& value) { s.KeyStore.Set("Files", key, value); }

// The cache folder; a session made without one (tests) keeps its scratch files in its own
// working folder rather than in a folder every process shares.
fs::path ScratchFolder(const Session& s) { return fs::path(s.CacheDir.empty() ? s.AppDir : s.CacheDir); }

// The error_code overload makes a missing temp.lap a no-op rather than a throw; CommonTail calls
// this on each open.
void DeleteTempLap(Session& s) {
  std::error_code ec;
  fs::remove(ScratchFolder(s) / "temp.lap", ec);
}

// A readable message for a file that cannot be opened.
std::string NamingFile(const std::string& message, const std::string& file) {
  // Appends the file name only when the message does not already contain it, so it is never named
  // twice.
  return message.find(file) != std::string::npos ? message : message + " (" + file + ")";
}

// What opening resets before it reads the new recording.
void ResetForOpening(Session& s) {
  // Runs only after the probe has passed, so a failed open never reaches this reset.
  s.AlignState = AlignStage::Opened;
  s.UseReferenceActive = false;
  s.AlignLocked = false;
  s.AlignPoints.Clear();
  for (auto& slot : s.Slots) {
    // Each slot's planes are set to a 2 by 2 size, so no plane keeps the previous recording's
    // frame size.
    slot.RawPlane.Allocate(2, 2);
    for (auto& p : slot.SlotDeepPlanes) p.Allocate(2, 2);
  }
  // Dropping the readers makes ReadersOf build new ones for the new recording on its next call.
  s.Readers.reset();
  s.StageReached = StagesOpen::AlignOnly;
  s.ViewState = PreviewShows::Closed;
  s.Controls.SetChecked("ProcessViewfull", false);
  s.CancelRequested = false;
  s.Frames.Reset();
  s.Recording.IndexedSource = false;
  s.Recording.ExtendedVideo = false;
  s.Recording.HiVideo = false;
  s.Recording.DeepPng = false;
  s.Recording.DeepStretch = false;
  s.Recording.TifStretch = false;
  s.Recording.FitsRawStretch = false;
  s.Recording.IsJpeg = s.Recording.IsFits = s.Recording.IsTiff = s.Recording.IsPng = s.Recording.IsSer = s.Recording.IsRaw = false;
  s.Recording.SerColour = false;
  s.Recording.SingleImage = false;
  s.NoAlignment = false;
  s.Alignment.QualitySortedView = false;
  s.ScanMode = false;
  s.Alignment.AlignedFrames.clear();
  s.Recording.LuminanceFrameLoaded = false;
  s.Recording.CodecText.clear();
  // The default bit depth until a reader reports more.
  s.Recording.SourceBits = 8;
  s.ResultSaved = false;
  s.ActiveOptions[kOptionExtendedAvi] = false;
  s.Work.DeepFrame.Release();
  SelectStageTab(s, kTabAlign);
}

// At most one Is flag ends up true; Video and Bmp leave all of them false.
void SetKindFlags(Session& s, SourceKind k) {
  s.Recording.Source = k;
  s.Recording.IsFits = k == SourceKind::Fits;
  s.Recording.IsJpeg = k == SourceKind::Jpeg;
  s.Recording.IsTiff = k == SourceKind::Tiff;
  s.Recording.IsPng = k == SourceKind::Png;
  s.Recording.IsSer = k == SourceKind::Ser;
  s.Recording.IsRaw = k == SourceKind::Raw;
}

// Rows can exceed count (a multi-file set has one extra row). The slider top is clamped at 0, so
// count 0 gives a 0..0 range; count 2 gives 0..1.
void SetFrameRange(Session& s, int count, int rows, int pointColumns) {
  s.Frames.FrameCount = count;
  s.Frames.ResizeEntries(rows);
  s.Alignment.FramePointResults.Resize(rows, pointColumns);
  s.AlignPoints.Clear();
  const int last = std::max(0, count - 1);
  for (const char* slider : {"PreviewSlider", "StackSlider", "AlignSlider", "Multi_QualSlider"}) {
    s.Controls.SetSliderRange(slider, 0, last);
    s.Controls.SetSliderPosition(slider, 0);
  }
}

// Size checks against the largest frame the program processes.
void CutToMaxFrameDim(Session& s, const std::string& title, const std::string& text) {
  // Too large: warns, records the full size, then clamps each side to kMaxFrameDim. Otherwise
  // OrigFrame only grows, so a larger size recorded earlier stays.
  if (s.FrameW > kMaxFrameDim || s.FrameH > kMaxFrameDim) {
    CALLMessagedlg(s, title, text);
    s.OrigFrameW = s.FrameW;
    s.OrigFrameH = s.FrameH;
    s.FrameW = std::min(s.FrameW, kMaxFrameDim);
    s.FrameH = std::min(s.FrameH, kMaxFrameDim);
  } else {
    s.OrigFrameW = std::max(s.OrigFrameW, s.FrameW);
    s.OrigFrameH = std::max(s.OrigFrameH, s.FrameH);
  }
}

// Reads frame 0 of the chosen files without touching the session, so that a file that
// cannot be read leaves everything as it was.
void Probe(Session& s, SourceKind kind, const std::string& first, bool forceIndexed) {
  // A local reader, not the session's: Indexed mode when forced, otherwise Stream.
  if (kind == SourceKind::Video) {
    VideoReader r;
    r.Open(first, forceIndexed ? VideoMode::Indexed : VideoMode::Stream);
    Bitmap24 picture;
    // Reading frame 0 throws when the file cannot be read; the picture itself is discarded.
    r.ReadFrame(0, picture, nullptr);
    return;
  }
  if (kind == SourceKind::Ser) {
    SerFile f;
    f.Open(first);  // checks the header against the file
    FloatPlane raw;
    f.ReadFrame(0, raw);
    return;
  }
  // A scratch session keeps every flag and image this read sets out of the real one; the input
  // controls are registered so that any of them the readers look up exist.
  Session probe;  // a scratch session reads the file with the same readers
  RegisterInputControls(probe.Controls);
  probe.Recording.Source = kind;
  probe.Recording.IndexedSource = true;
  // Per ReadFrame's contract, this skips PrepareFrame, so the probe only reads.
  probe.SuppressPreprocessing = true;
  probe.Frames.FrameFileNames[0] = first;
  ReadFrame(probe, 0);
  (void)s;
}

// Probe, and say why when the file cannot be read.
bool ProbeOrSay(Session& s, SourceKind kind, const std::string& first, bool forceIndexed) {
  // FitsFormatError gets its own fixed dialog; any other Error shows its message with the file
  // name. Both paths return false.
  try {
    Probe(s, kind, first, forceIndexed);
    return true;
  } catch (const codecs::FitsFormatError&) {
    CALLMessagedlg(s, codecs::FitsFormatError::kTitle, codecs::FitsFormatError::kText);
  } catch (const Error& e) {
    CALLMessagedlg(s, "Open error", NamingFile(e.what(), first));
  }
  return false;
}

// Declared ahead because OpenVideo, OpenSer and OpenImageSet call it before its definition.
void CommonTail(Session& s, bool multiFile);

// One picture is shown as a two-frame set whose entries both name the same file, so the stack
// range 0..1 and both quality entries (index 0) are valid. FITS forces Colourstack off even when
// colour is detected.
void SingleImage(Session& s) {
  s.Controls.SetChecked("Showstackgraph", false);
  const bool colour = colourimage(s.Work.Bitmap);
  if (colour) {
    s.Controls.SetChecked("Colourstack", true);
    s.Controls.SetChecked("Colourprocess2", true);
  }
  if (s.Recording.Source == SourceKind::Fits) s.Controls.SetChecked("Colourstack", false);
  s.Recording.SingleImage = true;
  s.ViewState = PreviewShows::Limited;
  s.Controls.SetChecked("Resampled", false);
  s.CentreX = s.FrameW / 2;
  s.CentreY = s.FrameH / 2;
  s.SetupImageDataSection(s.FrameW, s.FrameH);
  // Frame 1 repeats frame 0's file.
  s.Frames.FrameFileNames[1] = s.Frames.FrameFileNames[0];
  SetFrameRange(s, 2, 2, 2);
  s.Frames.QualityOrder[0] = {0, 1.0f, 0};
  s.Frames.QualityOrder[1] = {0, 1.0f, 0};
  s.Controls.SetSliderTag("StackSlider", 1);
  s.Unfiltered_Reference_Image = s.Work.Bitmap;
  s.AlignState = AlignStage::Opened;
  SelectStageTab(s, kTabWavelet);
}

// The normal reader is skipped for .mpg and .mpeg, when forced, or for files of 2^32 bytes or more
// (the size shifted right by 32 is not 0). A file whose size cannot be read skips only the size
// test.
bool OpenVideo(Session& s, std::vector<std::string> files) {
  SetKindFlags(s, SourceKind::Video);
  WriteKey(s, "Lasttype", "AVI");
  const std::string first = files.front();
  s.Recording.OpenedFileName = first;
  const std::string ext = LowerExtension(first);
  std::error_code ec;
  const auto size = fs::file_size(first, ec);
  bool extended = ext == ".mpg" || ext == ".mpeg" || s.Controls.Checked("ForceExtendedVideo") ||
                  (!ec && (static_cast<std::uint64_t>(size) >> 32) != 0);
  s.Controls.SetIndex("Avi_processing_mode", 0);
  s.Controls.SetIndex("AviSizeMode", 2);
  // The reads below skip PrepareFrame; the flag is cleared on both returns that follow.
  s.SuppressPreprocessing = true;
  bool multi = false;
  if (!extended) {
    try {
      if (files.size() == 1) {
        ReadVideoFrame(s, first, 0);
        const VideoStreamInfo& info = ReadersOf(s).Main.Info();
        const int n = info.FrameCount;
        // Reading the last frame tests the whole stream; a throw here sends the file to the
        // extended reader.
        if (n >= 1) ReadVideoFrame(s, first, n - 1);  // the last frame must read too
        s.Frames.FrameCount = n;
        // Read again so that the working image ends on frame 0.
        ReadVideoFrame(s, first, 0);
      } else {
        // A multi-file set: each file's frames follow the previous file's.
        std::vector<AviFileEntry> entries;
        // Only .avi files join a multi-file set; the others are dropped without a message.
        for (const auto& f : files)
          if (LowerExtension(f) == ".avi") entries.push_back({f, FileDateDays(f), 0, 0, 0});
        if (entries.size() > static_cast<size_t>(kMaxVideoFiles))
          throw Error("At most " + std::to_string(kMaxVideoFiles) + " video files can be opened together");
        for (auto& e : entries) {
          VideoReader r;
          r.Open(e.FileName, VideoMode::Stream);
          // Each file is opened in stream mode just to learn its frame count.
          e.FrameCount = r.Info().FrameCount;
        }
        const int next = OrderVideoFiles(s, entries, s.Controls.Checked("MultipleAVIsortontime"));
        s.Recording.OpenedFileName = s.Frames.AviFiles[0].FileName;  // the first in processing order
        ReadVideoFrame(s, s.Frames.AviFiles[0].FileName, 0);
        s.Frames.FrameCount = next;
        multi = true;
      }
    } catch (const Error&) {
      // Any Error in the normal path switches to the extended reader; LastAviFile 0 makes the
      // recording count as one file.
      extended = true;  // the second reader tries again
      s.Frames.LastAviFile = 0;
    }
  }
  // Only the first file is opened here. The readers are reset so Main reopens with the extended
  // flags set above.
  if (extended) {
    s.Recording.ExtendedVideo = true;
    s.Recording.IndexedSource = true;
    s.Controls.SetIndex("Avi_processing_mode", 1);
    s.Controls.SetIndex("AviSizeMode", 3);
    s.ActiveOptions[kOptionExtendedAvi] = true;
    s.Readers.reset();
    s.Recording.OpenedFileName = first;
    try {
      ReadVideoFrame(s, first, 0);
      const int n = ReadersOf(s).Main.Info().FrameCount;
      // Thrown and caught at once: no frames means a dialog, AlignState Closed and false.
      if (n < 1) throw Error("Cannot calculate amount of frames ");
      s.Frames.FrameCount = n;  // the full count; the tail warns and cuts
    } catch (const Error&) {
      s.SuppressPreprocessing = false;
      CALLMessagedlg(s, "Extended AVI error", "Failed to read number of frames ");
      s.AlignState = AlignStage::Closed;
      return false;
    }
  }
  s.SuppressPreprocessing = false;
  const std::string name = FileNameOf(s.Recording.OpenedFileName);
  if (s.Recording.ExtendedVideo) s.WindowCaption = "Lumivane processing Extended:" + name + " frame 0";
  else if (multi) s.WindowCaption = std::string("Lumivane processing ") + (s.Recording.HiVideo ? "HI-AVI: " : "AVI: ") + name + "(" + s.Recording.CodecText + ")";
  else s.WindowCaption = std::string("Lumivane processing ") + (s.Recording.HiVideo ? "HI-AVI: " : "AVI: ") + name + " (" + s.Recording.CodecText + ")";
  // A set gets one extra frame-table row and the multi-file point columns.
  CommonTail(s, multi);
  return true;
}

// A SER file: one recording, its frames named "Frame 0", "Frame 1", ...
bool OpenSer(Session& s, const std::string& path) {
  // Frame names are placeholders "Frame i", at most kFileNameSlots of them, while FrameCount keeps
  // the header's full count; CommonTail later caps it at kMaxFrameIndex + 1.
  s.Recording.OpenedFileName = path;
  WriteKey(s, "Dir", FolderOf(path));
  // ResetForOpening dropped the old readers, so this makes new ones.
  SerReaders& readers = ReadersOf(s).Ser;
  ReadSerHeader(s, readers, path);
  ShowSerOpenWarnings(s, readers.Main);
  const int count = readers.Main.Header().FrameCount;
  for (int i = 0; i < count && i < kFileNameSlots; ++i)
    s.Frames.FrameFileNames[static_cast<size_t>(i)] = "Frame " + std::to_string(i);
  s.WindowCaption = "Lumivane processing SER: " + FileNameOf(path) + " " + "0";
  s.Controls.SetText("Objectnameedit", BaseNameOf(path));
  s.Controls.SetText("Datetimeedit", FileDateText(path));
  s.Frames.FrameCount = count;
  CommonTail(s, false);
  return true;
}

// Not dropped: FITS, TIFF and SER get DeepStretch set. Dropped: SER asks for it through
// DecideStretch and Raw does not ask at all. DecideStretch shows a dialog only under the Ask
// policy.
bool OpenImageSet(Session& s, SourceKind kind, std::vector<std::string> files, bool dropped) {
  s.Recording.IndexedSource = true;
  SetKindFlags(s, kind);
  if (kind == SourceKind::Fits || kind == SourceKind::Tiff || kind == SourceKind::Ser) {
    if (!dropped) s.Recording.DeepStretch = true;
    s.Controls.SetChecked("Resampled", false);
  }
  if (kind == SourceKind::Fits) s.Recording.FitsRawStretch = DecideStretch(s, "Fit format");
  if (kind == SourceKind::Tiff) s.Recording.TifStretch = DecideStretch(s, "Tiff format");
  if (kind == SourceKind::Raw && !dropped) s.Recording.FitsRawStretch = DecideStretch(s, "16 bit Raw format");
  if (kind == SourceKind::Ser && dropped) s.Recording.DeepStretch = DecideStretch(s, "Ser format");
  WriteKey(s, "Lasttype", LastTypeText(kind));

  // SER is opened from the first file alone; any other chosen files are ignored.
  if (kind == SourceKind::Ser) return OpenSer(s, files.front());

  // Only files of accepted kinds form the set; at most 50001 names are kept.
  std::vector<std::string> names;
  for (const auto& f : files)
    if (IsAcceptedStillExtension(f)) names.push_back(f);
  // The count is taken before the names are cut to kFileNameSlots, so FrameCount can exceed the
  // number of names kept.
  const size_t total = names.size();
  if (names.size() > static_cast<size_t>(kFileNameSlots)) names.resize(static_cast<size_t>(kFileNameSlots));
  for (size_t i = 0; i < names.size(); ++i) s.Frames.FrameFileNames[i] = names[i];
  const std::string& first = names.front();
  WriteKey(s, "Dir", FolderOf(first));
  s.WindowCaption = std::string("Lumivane processing ") + LastTypeText(kind) + ": " + first;
  s.Controls.SetText("Objectnameedit", BaseNameOf(first));
  s.Controls.SetText("Datetimeedit", FileDateText(first));
  s.Recording.OpenedFileName = first;
  // Preprocessing is not suppressed here, so PrepareFrame runs after the read.
  ReadFrame(s, 0);
  if (dropped) CutToMaxFrameDim(s, "Frame size error", "Bitmap too large  !!!!");
  else
    CutToMaxFrameDim(s, "File warning",
                     kTooLargeDialog + std::to_string(kMaxFrameDim) + "x" + std::to_string(kMaxFrameDim) + " !!!");
  s.Frames.FrameCount = static_cast<int>(total);
  // Exactly one kept name goes to SingleImage, which sets colour without DecideColour's dialog and
  // skips CommonTail.
  if (names.size() == 1) {
    SingleImage(s);
    return true;
  }
  CommonTail(s, false);
  return true;
}

// For a multi-file video the first file in processing order supplies the object name, the date and
// the Dir key.
void CommonTail(Session& s, bool multiFile) {
  const std::string first = s.Recording.Source == SourceKind::Video && s.Frames.LastAviFile > 0
                                ? s.Frames.AviFiles[0].FileName : s.Recording.OpenedFileName;
  s.Controls.SetText("Objectnameedit", BaseNameOf(first));
  s.Controls.SetText("Datetimeedit", FileDateText(first));
  WriteKey(s, "Dir", FolderOf(first));
  DeleteTempLap(s);
  // Only video warns here; still-image sets were already warned by CutToMaxFrameDim.
  if (s.OrigFrameW > kMaxFrameDim || s.OrigFrameH > kMaxFrameDim) {
    if (s.Recording.Source == SourceKind::Video) CALLMessagedlg(s, "File warning", "AVI or BMP frame too large !!!!");
    s.FrameW = std::min(s.FrameW, kMaxFrameDim);
    s.FrameH = std::min(s.FrameH, kMaxFrameDim);
  }
  s.WindowCaption += " (" + std::to_string(s.FrameW) + "x" + std::to_string(s.FrameH) + ")";
  int count = s.Frames.FrameCount;
  // True when count is kMaxFrameIndex + 2 or more; the count is cut to kMaxFrameIndex + 1, indices
  // 0..kMaxFrameIndex. Only the local value is cut, and SetFrameRange stores it.
  if (count - 1 >= kMaxFrameIndex + 1) {
    CALLMessagedlg(s, "Too many frames",
                   "Warning : maximum processing limit is " + std::to_string(kMaxFrameIndex) + " frames ");
    count = kMaxFrameIndex + 1;
  }
  s.CentreX = s.FrameW / 2;
  s.CentreY = s.FrameH / 2;
  s.SetupImageDataSection(s.FrameW, s.FrameH);
  // The summary goes last so that it stays in view after the set-up texts.
  s.host().SetStatusText(kStatusSummary, "Frames : " + std::to_string(count) + " Imagesize : " +
                                             std::to_string(s.FrameW) + "x" + std::to_string(s.FrameH));
  SetFrameRange(s, count, multiFile ? count + 1 : count, multiFile ? kPointColumnsMultiFile : kPointColumnsAtOpen);
  // SER recordings skip the colour decision.
  if (s.Recording.Source != SourceKind::Ser) DecideColour(s);
  // Keeps frame 0 as read, before any later processing.
  s.Unfiltered_Reference_Image = s.Work.Bitmap;
  s.AlignState = AlignStage::Opened;
  s.ViewState = PreviewShows::Frames;
}

}  // namespace

// Policy 1 or 2 answers without a dialog; 0 asks. With the default box ticked, the answer is
// stored in both stretch controls.
bool DecideStretch(Session& s, const std::string& title) {
  const int item = s.Controls.Index("Fittifstretch");
  if (item == 1) return true;
  if (item == 2) return false;
  const bool yes = CALLMessagedlg(s, title, "Stretch intensity-levels ", "Make my choice the default for TIF/FITS", true,
                                  kButtonsYesNo) == kResultYes;
  if (s.MessageCheckState) {
    s.Controls.SetIndex("Fittifstretch", yes ? 1 : 2);
    s.Controls.SetIndex("RecFITTIFSTRETCH", yes ? 1 : 2);
  }
  return yes;
}

// With autodetect on, the colour flags follow colourimage silently. Otherwise a dialog appears
// only when detection disagrees with Colourstack; Yes applies it, and a ticked box turns
// autodetect on. No changes nothing.
void DecideColour(Session& s) {
  Controls& c = s.Controls;
  const bool colour = colourimage(s.Work.Bitmap);
  if (c.Checked("AutoDetectColour")) {
    c.SetChecked("Colourstack", colour);
    c.SetChecked("Colourprocess2", colour);
    if (!colour) c.SetChecked("LRGB", false);
    return;
  }
  const char* box = "Do not ask this again, autodetect colour/B-W ";
  if (colour && !c.Checked("Colourstack")) {
    if (CALLMessagedlg(s, "Colourimage", "Image seems to be in colour, process in colour ?", box, true, kButtonsYesNo) ==
        kResultYes) {
      c.SetChecked("Colourstack", true);
      c.SetChecked("Colourprocess2", true);
      c.SetChecked("AutoDetectColour", s.MessageCheckState);
    }
  } else if (!colour && c.Checked("Colourstack")) {
    if (CALLMessagedlg(s, "B/W image", "Image seems to be B/W, process in B/W ?", box, true, kButtonsYesNo) ==
        kResultYes) {
      c.SetChecked("Colourstack", false);
      c.SetChecked("Colourprocess2", false);
      c.SetChecked("LRGB", false);
      c.SetChecked("AutoDetectColour", s.MessageCheckState);
    }
  }
}

// Indexed stills show their file name; any other frame gets a 1-based five-digit label: n = 6
// gives "000007", whose last five give "Frame00007".
std::string FrameListItemText(const Session& s, int n) {
  if (s.Recording.IndexedSource && s.Recording.Source != SourceKind::Video && s.Recording.Source != SourceKind::Ser &&
      n < static_cast<int>(s.Frames.FrameFileNames.size()))
    return FileNameOf(s.Frames.FrameFileNames[static_cast<size_t>(n)]);
  std::string digits = "00000" + std::to_string(n + 1);
  return "Frame" + digits.substr(digits.size() - 5);
}

namespace {

// The kind of a listed frame, from its extension.
SourceKind KindOfListedFile(const std::string& path) {
  // An unrecognised extension is treated as BMP.
  const std::string ext = LowerExtension(path);
  if (ext == ".jpg" || ext == ".jpeg") return SourceKind::Jpeg;
  if (ext == ".fit" || ext == ".fts" || ext == ".fits") return SourceKind::Fits;
  if (ext == ".tif" || ext == ".tiff") return SourceKind::Tiff;
  if (ext == ".ser") return SourceKind::Ser;
  if (ext == ".png") return SourceKind::Png;
  if (IsRawExtension(path)) return SourceKind::Raw;
  return SourceKind::Bmp;
}

// A frame list: its frames in the list's order, of the first frame's kind. A listed file
// that is missing stays a frame (reading it reads nothing); the first must be there.
bool OpenFrameList(Session& s, const std::string& path) {
  // Unlike OpenImageSet, an over-long list warns before it is cut. A SER first entry is refused.
  // Only the first file is checked to exist and probed.
  std::vector<std::string> names;
  try {
    names = ReadFrameListFile(path);
  } catch (const Error& e) {
    CALLMessagedlg(s, "Open error", e.what());
    return false;
  }
  if (names.size() > static_cast<size_t>(kFileNameSlots)) {
    CALLMessagedlg(s, "Warning", "The frame list names " + std::to_string(names.size()) + " frames; the first " +
                                     std::to_string(kFileNameSlots) + " are opened");
    names.resize(static_cast<size_t>(kFileNameSlots));
  }
  const SourceKind kind = KindOfListedFile(names.front());
  if (kind == SourceKind::Ser) {
    CALLMessagedlg(s, "Open error", NamingFile("A frame list names still images, not SER recordings", path));
    return false;
  }
  if (!fs::is_regular_file(names.front())) {
    CALLMessagedlg(s, "Missing file", "non existing file :" + names.front());
    return false;
  }
  if (!ProbeOrSay(s, kind, names.front(), false)) return false;
  ResetForOpening(s);
  try {
    return OpenImageSet(s, kind, names, false);
  } catch (const Error& e) {
    CALLMessagedlg(s, "Open error", NamingFile(e.what(), names.front()));
    s.AlignState = AlignStage::Closed;
    return false;
  }
}

}  // namespace

// Every chosen file must exist. Files are put in case-blind name order, and FilterIndex 0 means
// the filter comes from the first file's extension.
bool OpenFiles(Session& s, const OpenRequest& request) {
  if (request.Files.empty()) return false;
  std::vector<std::string> files = request.Files;
  for (const auto& f : files)
    if (!fs::is_regular_file(f)) {
      CALLMessagedlg(s, "Missing file", "non existing file :" + f);
      return false;
    }
  // The chosen files in name order, without regard to case.
  std::stable_sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
    return ToLower(FileNameOf(a)) < ToLower(FileNameOf(b));
  });
  // Camera RAW stills have no dialog entry: named files open as a dropped set would.
  if (request.FilterIndex == 0 && IsRawExtension(files.front())) return OpenDroppedFiles(s, files);
  // A dialog filter index wins over the extension.
  int filter = request.FilterIndex ? request.FilterIndex : FilterIndexFromExtension(files.front());
  if (filter == kFilterNone) {
    CALLMessagedlg(s, "Warning", "Unknown file type: " + files.front());
    return false;
  }
  if (filter == kFilterFrameList) return OpenFrameList(s, files.front());
  const SourceKind kind = filter == kFilterVideo ? SourceKind::Video : KindOfFilter(filter);
  std::vector<std::string> accepted;
  for (const auto& f : files)
    if (kind == SourceKind::Video || kind == SourceKind::Ser || IsAcceptedStillExtension(f)) accepted.push_back(f);
  if (accepted.empty()) {
    CALLMessagedlg(s, "Open error", NamingFile("No frames of an accepted kind among the chosen files", files.front()));
    return false;
  }
  // A video that is not .avi is probed in Indexed mode.
  if (!ProbeOrSay(s, kind, accepted.front(), LowerExtension(accepted.front()) != ".avi")) return false;
  // Recorded only for a single chosen file and only when settings are written, after the probe has
  // passed.
  if (files.size() < 2 && s.WriteSettings) {
    try {
      AddRecentFile(s.AppDir, files.front());
    } catch (const Error&) {
      // A read-only working folder keeps no recent list; opening goes on.
    }
  }
  ResetForOpening(s);
  try {
    if (kind == SourceKind::Video) return OpenVideo(s, files);
    return OpenImageSet(s, kind, files, false);
  } catch (const Error& e) {
    CALLMessagedlg(s, "Open error", NamingFile(e.what(), files.front()));
    s.AlignState = AlignStage::Closed;
    return false;
  }
}

// The first file's extension picks the kind; only existing files with that same extension are
// kept, the others dropped without a message.
bool OpenDroppedFiles(Session& s, const std::vector<std::string>& dropped) {
  if (dropped.empty()) return false;
  const std::string ext = LowerExtension(dropped.front());
  SourceKind kind;
  if (ext == ".jpg" || ext == ".jpeg") kind = SourceKind::Jpeg;
  else if (ext == ".fit" || ext == ".fts" || ext == ".fits") kind = SourceKind::Fits;
  else if (ext == ".tif" || ext == ".tiff") kind = SourceKind::Tiff;
  else if (ext == ".png") kind = SourceKind::Png;
  else if (ext == ".ser") kind = SourceKind::Ser;
  else if (IsRawExtension(dropped.front())) kind = SourceKind::Raw;
  else if (ext == ".bmp") kind = SourceKind::Bmp;
  else {
    CALLMessagedlg(s, "Warning", "Used File-format not available for drag&drop");
    return false;
  }
  std::vector<std::string> files;
  for (const auto& f : dropped)
    if (LowerExtension(f) == ext && fs::is_regular_file(f)) files.push_back(f);
  if (files.empty()) {
    CALLMessagedlg(s, "Missing file", "non existing file :" + dropped.front());
    return false;
  }
  std::stable_sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
    return ToLower(FileNameOf(a)) < ToLower(FileNameOf(b));
  });
  if (!ProbeOrSay(s, kind, files.front(), false)) return false;
  ResetForOpening(s);
  try {
    return OpenImageSet(s, kind, files, true);
  } catch (const Error& e) {
    CALLMessagedlg(s, "Open error", NamingFile(e.what(), files.front()));
    s.AlignState = AlignStage::Closed;
    return false;
  }
}

}  // namespace lumivane::input

namespace lumivane::input {

// Needs a video set of at least two files. Re-sorts it by the AviSortRecord choice; the total
// frame count is unchanged, so the return is ignored.
void SortVideoFiles(Session& s) {
  if (s.Recording.Source != SourceKind::Video || s.Frames.LastAviFile < 1) return;
  std::vector<AviFileEntry> entries(s.Frames.AviFiles.begin(), s.Frames.AviFiles.begin() + s.Frames.LastAviFile + 1);
  OrderVideoFiles(s, entries, s.Controls.Checked("AviSortRecord"));
  s.Readers.reset();  // readers reconnect to the files in their new order
  s.Recording.OpenedFileName = s.Frames.AviFiles[0].FileName;
  // Reloads frame 0 from the new first file.
  ReadFrame(s, 0);
}

// The picture is written as a BMP in the scratch folder so it has a file to reread. A failed write
// returns before the reset, leaving the session unchanged.
bool OpenClipboardPicture(Session& s, const Bitmap24& picture) {
  if (picture.Empty()) return false;
  const std::string file = (ScratchFolder(s) / "cliplumivane.bmp").string();
  try {
    codecs::WriteBMP(file, picture);
  } catch (const Error& e) {
    CALLMessagedlg(s, "Open error", e.what());
    return false;
  }
  ResetForOpening(s);
  SetKindFlags(s, SourceKind::Bmp);
  s.Recording.IndexedSource = true;
  s.Frames.FrameFileNames[0] = file;
  s.Recording.OpenedFileName = file;
  s.Work.Bitmap = picture;
  // Sizes are set here directly, with no ReadFrame: the shown size is clamped to kMaxFrameDim and
  // the full size kept in OrigFrame.
  s.FrameW = std::min(picture.Width(), kMaxFrameDim);
  s.FrameH = std::min(picture.Height(), kMaxFrameDim);
  s.OrigFrameW = picture.Width();
  s.OrigFrameH = picture.Height();
  s.WindowCaption = "Lumivane processing BMP: " + file;
  SingleImage(s);
  return true;
}

}  // namespace lumivane::input
