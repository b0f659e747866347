// The one session of the program: the open recording's frames, the working image and the
// worker slots, the image data section, the state that records how far processing has
// come, and the options (controls) every stage reads. Only the thread that drives the
// session changes it; worker jobs use only their own slot.
#pragma once
#include <array>
#include <atomic>
#include <mutex>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "session/controls.hpp"
#include "session/frame_list.hpp"
#include "session/host.hpp"
#include "session/image.hpp"
#include "session/image_data_section.hpp"
#include "session/ini_file.hpp"
#include "session/limits.hpp"
#include "session/plane.hpp"
#include "session/progress.hpp"
#include "session/recording_state.hpp"
#include "session/stage_outcome.hpp"
#include "session/align_types.hpp"
#include "session/finish_types.hpp"
#include "session/gamma_curve.hpp"
#include "session/stack_types.hpp"
#include "session/wavelet_types.hpp"
#include "session/worker_slot.hpp"

namespace lumivane {

// How far the open recording has come; later stages compare greater.
enum class AlignStage : int {
  Closed = 0,   // nothing open
  Opened = 1,   // a recording is open
  Tracked = 2,  // frames tracked (or alignment data loaded), not yet evaluated
  Aligned = 3,  // aligned and ranked
  Stacked = 4,  // stacked
};

// What the frame preview shows; later views compare greater.
enum class PreviewShows : int {
  Closed = 0,   // nothing open
  Frames = 1,   // the frames of the recording
  Limited = 5,  // the frames after the limit (or the single image)
  Stack = 6,    // the stack tab
  Wavelet = 7,  // the wavelet tab
};

// The frame read last by the main thread.
struct WorkImage {
  Bitmap24 Bitmap;      // FrameW x FrameH, B G R, top to bottom
  Image16 DeepFrame;    // (FrameW + 1) x (FrameH + 1), for sources deeper than 8 bits
  FloatPlane RawPlane;  // FrameW x FrameH samples of SER and FITS frames at full precision
};


// Items of the status list of active options, in their order.
enum ActiveOption : int {
  kOptionDarkframe, kOptionFlatfield, kOptionDebayer, kOptionExtendedAvi,
  kOptionFitTifStretch, kOptionFiltering, kOptionResample, kOptionRegionOfInterest, kActiveOptionCount
};
extern const std::array<const char*, kActiveOptionCount> kActiveOptionNames;
inline constexpr const char* kActiveOptionsMessage = "This is only a display of the active options";

// Scroll ranges and positions of the stack and wavelet views, as the last set-up left them
// (a position of -1 was not set).
struct ViewScroll {
  int RangeW = 0, RangeH = 0;
  int PosX = -1, PosY = -1;
};

// The readers of the open recording (main thread and worker slots). The frame reader
// defines what they hold; the session owns them so that they live as long as the recording.
struct RecordingReaders {
  virtual ~RecordingReaders() = default;
};

// The highest stage tab the user may open (its value is that tab's index): the align tab
// alone, up to the stack tab once a limit was set, every tab once a stack exists.
enum class StagesOpen : int { AlignOnly = 0, UpToStack = 1, All = 3 };

// What the last alignment run found and the frame choice made from it, kept together so
// that a stage, a project or a batch run takes or restores it whole.
struct AlignmentResult {
  int ReferenceFrame = 0;  // frame the reference was taken from (preview position)
  int ReferenceCentreX = 0, ReferenceCentreY = 0;  // the reference's centre of gravity
  bool QualitySortedView = false;  // the preview and the lists walk the frames in QualityOrder
  int LimitRank = 0;               // last rank of QualityOrder that goes into the stack
  std::vector<std::uint8_t> AlignedFrames;  // per frame: aligned by the last run
  ::lumivane::RegionOfInterest RegionOfInterest;
  ::lumivane::ScanArea ScanArea;
  ::lumivane::FramePointResults FramePointResults;
  ::lumivane::AverageGeometry AverageGeometry;
  ::lumivane::PointLimits PointLimits;
  StageOutcome Outcome;  // frames used, skipped; cancelled
};

// The last stack: the table of each pixel's points, the stack image and what the run did.
struct StackState {
  ::lumivane::GeometryTable GeometryTable;
  ::lumivane::StackImage StackImage;
  // The frame the stack slider points at, with every point's shift drawn on it (shown on
  // the Stack page while the slider moves; the stack itself stays in StackImage).
  Bitmap24 StackSliderPicture;
  int StackSliderFrame = -1;  // its frame number (-1: none yet)
  StageOutcome Outcome;       // frames added, skipped; cancelled
};

// The sharpening: the processing area and its detail layers, the kernels and the
// de-noising state.
struct WaveletState {
  ProcessingArea Area;
  int AreaSize = kDefaultAreaSize;
  ::lumivane::LayerSet LayerSet;
  ::lumivane::WaveletKernels WaveletKernels;
  ::lumivane::DenoiseState Denoise;
  bool LayersDirty = false;    // the layers must be decomposed again before they are shown
  bool SchemeLoading = false;  // a wavelet scheme is being applied: no decomposition meanwhile
};

// The finishing of the processed picture: its tone tables, stretch, balance and channel
// alignment, the crop, and the picture and histograms the display pass makes.
struct FinishingState {
  ::lumivane::ProcessedImage ProcessedImage;
  ::lumivane::DisplayHistograms DisplayHistograms;
  ::lumivane::CropRect CropRect;
  ::lumivane::GammaLUT GammaLUT;  // also the pre-filter's preview gamma
  GammaCurve Curve;               // the tone curve the master table is built from
  ::lumivane::StretchBounds StretchBounds;
  ::lumivane::RgbBalance RgbBalance;
  ::lumivane::RgbAlignment RgbAlignment;
  // The gamma panel's masking marker: 1000 off, 1001 masking active (Alt+A).
  int GammaMaskMarker = 1000;
  // Where the histogram's gamma midpoint marker stood for red, green, blue and all (0..1024
  // on the markers' scale).
  std::array<int, 4> MidpointPos{512, 512, 512, 512};
  // The point of the processed image that a rotation puts in the picture's middle, in image
  // pixels; negative: the image's own centre.
  double RotationCentreX = -1, RotationCentreY = -1;
  // The resized copy of the shown picture (resize tool), saved on its own.
  Bitmap24 ResizeImage;
  // The mask source's histogram (256 bins) and largest value; the loaded mask picture.
  std::array<int, 256> MaskHistogram{};
  float MaskSourceMax = 0;
  Bitmap24 MaskImage;
  // The inspection views: the point the zoom and the comparison show (0, 0 until set) and
  // the comparison strip, whose other slot keeps an earlier state.
  int ZoomCentreX = 0, ZoomCentreY = 0;
  Bitmap24 CompareStrip;
};

class Session {
 public:
  Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Options. Every subsystem registers its controls here.
  ::lumivane::Controls Controls;
  // Who shows messages and progress; never null (a silent host until a front end sets one).
  Host& host() const { return *host_; }
  void SetHost(Host* host);

  // Recording.
  FrameList Frames;
  int FrameW = 0, FrameH = 0;
  int OrigFrameW = 0, OrigFrameH = 0;
  double CentreX = 0, CentreY = 0;  // image centre recorded at opening
  RecordingState Recording;  // what is open, and what its reader found
  std::array<bool, kActiveOptionCount> ActiveOptions{};
  std::string WindowCaption;        // "Lumivane processing ..." while a recording is open
  std::unique_ptr<RecordingReaders> Readers;
  // Per-user keys ("Files" section: "Lasttype", "Dir", ...).
  IniFile KeyStore;

  // Images.
  WorkImage Work;
  Bitmap24 UntouchedLoaded;
  Bitmap24 TempImage;
  Bitmap24 Unfiltered_Reference_Image;
  Bitmap24 Filtered_Reference_Image;
  std::array<WorkerSlot, kWorkerSlots> Slots;
  ImageDataSection Data;
  ViewScroll Scroll;

  // The alignment points, and what the last alignment run found.
  ::lumivane::AlignPoints AlignPoints;
  AlignmentResult Alignment;
  bool ScanMode = false;           // a frame scan aligns with the first few points only
  // The frame a long stage is working on, for a live preview ("ShowAlign"): written by the
  // first job under the lock, read by the window; LiveSerial counts the updates.
  std::mutex LiveMutex;
  Bitmap24 LiveFrame;
  std::atomic<int> LiveSerial{0};
  bool NoAlignment = false;        // stacking without alignment
  // Drizzle droplets move against the sub-pixel part of the shift (the measured sense);
  // false puts them along it, as an older description had it (kept for comparison tests).
  bool DrizzleAgainstShift = true;

  // Dark frame and flat field (loaded by their own stage): per channel R, G, B the dark in
  // 1/128 of an 8-bit sample, and the flat's correction factor, each of its file's size.
  std::array<FloatPlane, 3> DarkPlanes;
  std::array<FloatPlane, 3> FlatPlanes;
  // The files they came from and the dialog entry each was read as (projects name them),
  // and whether the dark / flat menu shows itself ticked (in use).
  struct {
    std::string DarkFile, FlatFile;
    int DarkEntry = 0, FlatEntry = 0;
    bool MenuTicked = false;
  } DarkFlat;

  // The stack, then sharpening and finishing.
  StackState Stack;
  WaveletState Wavelet;
  FinishingState Finishing;

  // Progress of the session.
  AlignStage AlignState = AlignStage::Closed;
  StagesOpen StageReached = StagesOpen::AlignOnly;  // the stage tabs the user may open
  PreviewShows ViewState = PreviewShows::Closed;  // what the frame preview shows
  int SelectedTab = 0;   // stage tab shown: 0 align, 1 stack, 2 wavelet
  bool StackingActive = false;
  bool SlotPictureNeeded = true;  // false while a stack reads only the slots' raw samples
  bool SlotKeepsSerBits = false;  // KeepSerBits, as the running stack read it
  bool SuppressPreprocessing = false;
  // An integrated sequence is being written: its stacks of one frame are made without asking.
  bool IntegratingSequence = false;
  // A loaded reference image stands for frame 0 in the preview (and so for the reference of
  // an alignment started there); cleared when a recording is opened.
  bool UseReferenceActive = false;
  // The limit closes point setting and alignment until they are re-activated, the image
  // is realigned, or a recording is opened.
  bool AlignLocked = false;
  int ScanBestFrame = 0;
  bool ResultSaved = false;
  std::atomic<bool> CancelRequested{false};
  bool MessageCheckState = false;  // the check box of the last message that had one
  Message LastMessage;             // the last message shown, and how many were shown
  int MessagesShown = 0;
  ProgressMonitor Progress;

  // Folders.
  std::string AppDir = ".";
  // Scratch files ("temp.lap", "cliplumivane.bmp"); empty: the working folder.
  std::string CacheDir;
  // Whether opening and closing may write the settings files (the recent list); the
  // command line reads settings but writes none.
  bool WriteSettings = true;

  // Sizes the image data section for a stack image of w x h pixels (see the .cpp).
  void SetupImageDataSection(int w, int h);
  void ClearImageDataSection() { Data.Clear(); }

  // " Memory Used/Free/Total: 120/20000/24000Mb"
  std::string MemoryReadout() const;
  void RefreshMemoryReadout() { host().ShowMemory(MemoryReadout()); }

 private:
  Host* host_;
};

// The one message routine: shows the message through the host, plays the question sound
// when sounds are on, keeps the check box state (only for messages that have one) and
// returns the button result (1 OK, 2 Cancel, 6 Yes, 7 No).
int CALLMessagedlg(Session& s, const std::string& title, const std::string& text, const std::string& checkText = "",
                   bool withCheck = false, int buttons = kButtonsOK);

}  // namespace lumivane
