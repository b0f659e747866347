// SER recordings: a 178-byte header of little-endian 32-bit fields, then the frames back to
// back, each H rows of W samples, top row first, one byte a sample at 8 bits and a 16-bit
// word otherwise. A time-stamp trailer may follow; it is not read, nor are the observer,
// instrument, telescope and date texts.
//
// Files are treated as hostile: the header is checked against the file before anything is
// allocated or read. Refused: a width or height below 1, rows wider than the row limit of the
// readers (kReaderRowSamples), frames taller than kMaxFrameDim, depths outside 8..16 and the
// three-samples-per-pixel colour layouts (ColorID 100 RGB, 101 BGR). The frame count is cut
// to the first kSerMaxFrames frames and to the frames the file really holds; the header
// records both cuts so that the caller can warn (ShowSerOpenWarnings).
//
// A SerFile holds one file descriptor and reads with pread at 64-bit offsets, so every
// reader has its own position and needs no lock: the main thread and each worker slot use
// their own SerFile (SerReaders).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "session/image.hpp"
#include "session/limits.hpp"
#include "session/plane.hpp"

namespace lumivane {
class Controls;
class Session;
struct WorkerSlot;
}  // namespace lumivane

namespace lumivane::input {

inline constexpr int kSerHeaderBytes = 178;
inline constexpr int kSerMaxFrames = kMaxFrameIndex;  // frames opened at most
inline constexpr int kSerColourRgb = 100;             // three samples a pixel: red, green, blue
inline constexpr int kSerColourBgr = 101;             // blue, green, red

// Message titles and texts of the opening warnings.
inline constexpr const char* kSerTooManyFramesTitle = "Too many frames";
inline constexpr const char* kSerShortFileTitle = "File warning";

struct SerHeader {
  std::string FileId;              // up to 14 characters, as stored up to a zero byte (not checked)
  std::int32_t LuId = 0;
  std::int32_t ColorId = 0;        // 0 mono, 8 RGGB, 9 GRBG, 10 GBRG, 11 BGGR, 100 RGB, 101 BGR
  std::int32_t LittleEndian = 0;   // 1: the two bytes of every 16-bit sample are swapped
  int Width = 0, Height = 0;
  int PixelDepth = 0;              // 8..16 bits a sample
  std::int32_t AnnouncedFrames = 0;  // the header's frame count
  std::uint64_t FramesInFile = 0;    // whole frames between the header and the end of the file
  int FrameCount = 0;                // frames opened: announced, at most kSerMaxFrames and FramesInFile
  std::uint64_t FileBytes = 0;

  int BytesPerSample() const { return PixelDepth == 8 ? 1 : 2; }
  bool Colour() const { return ColorId == kSerColourRgb || ColorId == kSerColourBgr; }
  int SamplesPerPixel() const { return Colour() ? 3 : 1; }
  bool SwapBytes() const { return LittleEndian == 1; }
  std::uint64_t RowBytes() const { return static_cast<std::uint64_t>(Width) * BytesPerSample() * SamplesPerPixel(); }
  std::uint64_t FrameBytes() const { return RowBytes() * static_cast<std::uint64_t>(Height); }
  std::uint64_t FrameOffset(int n) const { return kSerHeaderBytes + static_cast<std::uint64_t>(n) * FrameBytes(); }
  // The file ends before the announced frames do.
  bool CutToFileSize() const { return FramesInFile < static_cast<std::uint64_t>(AnnouncedFrames); }
  // More frames than the program processes were there to open.
  bool CutToFrameLimit() const {
    return AnnouncedFrames > kSerMaxFrames && FramesInFile > static_cast<std::uint64_t>(kSerMaxFrames);
  }
};

// Reads and checks the header of a SER file against its size. Throws Error naming the file.
SerHeader ParseSerHeader(const std::string& path);

// Smallest and largest sample of a frame read.
struct SerFrameStats {
  int Min = 0, Max = 0;
};

// The range the 8-bit view spreads over 0..255: the smallest power of two at least `max`
// (1 for max <= 1), or 2^depth for the full-depth view.
int SerViewRange(int max, int depth, bool fullDepth);
// The grey view of a frame: g = round(v * 255 / (range + 1)), 255 above 254, 0 below 1.
// `view` is reallocated only when its size differs from the plane's.
void SerViewBitmap(const FloatPlane& raw, int range, Bitmap24& view);

class SerFile {
 public:
  SerFile() = default;
  ~SerFile();
  SerFile(SerFile&& other) noexcept;
  SerFile& operator=(SerFile&& other) noexcept;
  SerFile(const SerFile&) = delete;
  SerFile& operator=(const SerFile&) = delete;

  // Opens and checks the file; on success any file held before is closed, on failure
  // (Error naming the file) the object keeps what it held.
  void Open(const std::string& path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }
  const SerHeader& Header() const { return header_; }

  // Frame n (0 .. FrameCount - 1) into `raw`, W x H samples shifted to the pixel depth;
  // the plane is reallocated only when its size differs. Throws Error naming the file when
  // n is out of range, nothing is open or the file ends early.
  SerFrameStats ReadFrame(int n, FloatPlane& raw);
  // The same and the 8-bit view of it; `fullDepthView` spreads 0..2^depth instead of the
  // frame's own range (keeping the SER depth while stacking).
  SerFrameStats ReadFrame(int n, FloatPlane& raw, Bitmap24& view, bool fullDepthView);
  // The 8-bit view of a grey file's frame n alone, as ReadFrame makes it, without the
  // float samples (alignment looks at the view only). A colour file's frame is read whole.
  SerFrameStats ReadView(int n, Bitmap24& view, bool fullDepthView);
  // The same picture as one grey byte a pixel (the view holds it in all three channels).
  // Grey files only.
  SerFrameStats ReadGrey(int n, Plane<std::uint8_t>& grey, bool fullDepthView);
  // A colour file's frame n (three samples a pixel): red, green and blue at full depth, the
  // green also in `raw`, and the colour view. ReadFrame of a colour file reads this way
  // into planes of its own.
  SerFrameStats ReadColourFrame(int n, std::array<FloatPlane, 3>& rgb, FloatPlane& raw, Bitmap24& view,
                                bool fullDepthView);
  // A colour file's frame read last through ReadFrame or ReadView: red, green and blue
  // (empty planes before the first read).
  const std::array<FloatPlane, 3>& ColourPlanes() const { return colour_; }

 private:
  int fd_ = -1;
  std::string path_;
  SerHeader header_;
  std::vector<std::uint8_t> buffer_;  // whole rows, read with one call
  std::vector<std::uint8_t> greys_;   // grey level of every sample value, for the view
  std::vector<std::uint32_t> greyPixels_;  // the same in all four bytes: a B G R pixel and one more
  std::array<FloatPlane, 3> colour_;  // a colour frame's planes when the caller keeps none
  std::vector<std::uint8_t> frameBytes_;     // ReadView: a grey frame as stored
  std::vector<std::uint16_t> frameSamples_;  // ReadView: a deep frame's samples
  FloatPlane viewRaw_;                       // ReadView of a colour frame: its green

  SerFrameStats ReadSamples(int n, FloatPlane* mono, std::array<FloatPlane, 3>* rgb);
  // A grey frame's bytes (and deep samples) read whole, and the grey levels for its range.
  SerFrameStats ReadGreyFrame(int n, bool fullDepthView);
  void FillGreys(const SerFrameStats& stats, bool fullDepthView);
};

// The SER readers of a recording: the main thread's and one for each worker slot.
struct SerReaders {
  SerFile Main;
  std::array<SerFile, kWorkerSlots> Slots;
};

// Registers `KeepSerBits` ("Keep SER-bitdepth") and, when nobody has yet, the Bayer pattern
// group `debayergroup`.
void RegisterSerControls(Controls& c);

// The colour set-up a SER header asks for: debayering and the Bayer pattern by ColorID.
void ApplySerColour(Session& s, const SerHeader& h);

// Opens a SER recording on the main reader: colour set-up, FrameW x FrameH, the working
// image and the main RawPlane, frame 0 read and shown. Slot readers are closed (the next
// connection or slot read opens them again). A missing file does nothing; a file that
// cannot be used throws Error and leaves the session as it was. Warnings about the frame
// count are left to the caller (ShowSerOpenWarnings).
void ReadSerHeader(Session& s, SerReaders& r, const std::string& path);

// The warnings of an opening whose frame count was cut: "File warning" when the file holds
// fewer frames than its header announces, "Too many frames" beyond kSerMaxFrames.
// Each warning is a title and a text; none when nothing was cut.
std::vector<std::pair<std::string, std::string>> SerOpenWarnings(const SerFile& f);
void ShowSerOpenWarnings(Session& s, const SerFile& f);

// Main thread: frame n into the working image and the main RawPlane. Nothing happens when
// no SER file is open or n is outside 0 .. FrameCount - 1.
void ReadSerFrame(Session& s, SerReaders& r, int n);

// The driver, before the workers start: opens `path` for `slot`, sizes the slot's RawPlane
// and reads frame 0 into it; for slot 0 also the colour set-up and FrameW x FrameH.
void ConnectSerSlot(Session& s, SerReaders& r, int slot, const std::string& path);

// A worker: frame n through its own `file` into the slot's RawPlane and, when
// `pictureNeeded`, its SlotImage (spread over 0..2^depth with `keepBits`). A file not yet
// open opens the one `main` has open. Throws Error when no SER file is open or n is out of
// range.
struct SerSlotRead {
  bool Picture = true;    // the 8-bit view too (false: the samples alone, for the stack)
  bool KeepBits = false;  // the view spreads 0..2^depth
  bool Samples = true;    // false: a grey frame's view alone (the raw plane is left as it was)
  bool GreyOnly = false;  // a grey frame's picture alone, one byte a pixel, in SlotGrey (GreyOnly set)
};
void ReadSerSlotFrame(SerFile& file, const SerFile& main, int n, WorkerSlot& slot, const SerSlotRead& read);

// The same for worker slot `slot` with the session's stage flags: the view spreads
// 0..2^depth while stacking with `KeepSerBits`; a stack of raw samples alone reads no view.
void ReadSerFrameToSlot(Session& s, SerReaders& r, int slot, int n);

}  // namespace lumivane::input
