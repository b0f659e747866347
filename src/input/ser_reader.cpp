/*
 * Reads SER recordings. It checks the header, reads frames by offset, turns samples into float
 * planes or 8-bit views, and sets the session's colour controls from the file's layout. A SerFile
 * owns one descriptor plus reusable buffers; each worker slot has its own SerFile, and a slot
 * whose file is not open is opened from the main file's path. Grey views go through a lookup table
 * that FillGreys builds for each frame from its largest sample and the view range SerViewRange
 * picks. ReadSerHeader reads frame 0 completely before it changes the session, so a file that
 * fails leaves the session as it was.
 */
#include "input/ser_reader.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

#include "codecs/codec_util.hpp"
#include "platform/error.hpp"
#include "platform/regular_file.hpp"
#include "session/controls.hpp"
#include "session/session.hpp"

namespace lumivane::input {

static_assert(sizeof(off_t) == 8, "SER files beyond 4 GB need a 64-bit off_t");

namespace {

using codecs::ThrowReadError;

// Rows are read in blocks of about this many bytes (at least one row), one call a block.
constexpr std::size_t kBlockBytes = std::size_t{256} << 10;

// Reads exactly `size` bytes at `offset`; false when the file ends first.
bool ReadAt(int fd, std::uint8_t* dst, std::size_t size, std::uint64_t offset, const std::string& path) {
  // pread may return fewer bytes than asked, so it loops, moving the offset on. An interrupted
  // call is retried, and any other error throws with the system's message.
  while (size > 0) {
    const ssize_t got = ::pread(fd, dst, size, static_cast<off_t>(offset));
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowReadError(path, std::string("read error: ") + std::strerror(errno));
    }
    // Zero bytes means the file ended first; the caller turns this into its own message.
    if (got == 0) return false;
    dst += got;
    size -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

std::int32_t Int32At(const std::uint8_t* header, int offset) {
  return static_cast<std::int32_t>(codecs::Get32(header + offset, false));
}

// The header fields and their checks against a file of `fileBytes` bytes.
SerHeader ParseHeaderBytes(const std::uint8_t* b, std::uint64_t fileBytes, const std::string& path) {
  SerHeader h;
  h.FileBytes = fileBytes;
  const char* id = reinterpret_cast<const char*>(b);
  // The file id is taken from at most 14 bytes, cut at the first NUL.
  h.FileId.assign(id, static_cast<std::size_t>(std::find(id, id + 14, '\0') - id));
  h.LuId = Int32At(b, 14);
  h.ColorId = Int32At(b, 18);
  h.LittleEndian = Int32At(b, 22);
  const std::int32_t width = Int32At(b, 26), height = Int32At(b, 30), depth = Int32At(b, 34);
  h.AnnouncedFrames = Int32At(b, 38);

  // The documented layouts: 0 mono, 8..11 the Bayer mosaics, 16..19 the CMY mosaics,
  // 100/101 three samples a pixel. Anything else is no SER layout at all.
  if (h.ColorId >= 16 && h.ColorId <= 19)
    ThrowReadError(path, "SER files of a CMY mosaic (colour id " + std::to_string(h.ColorId) + ") are not supported");
  // Mono (0), the four Bayer ids (8..11) and the layouts Colour() accepts pass. Every other id is
  // refused here, before any frame is read.
  if (h.ColorId != 0 && (h.ColorId < 8 || h.ColorId > 11) && !h.Colour())
    ThrowReadError(path, "unknown SER colour layout (colour id " + std::to_string(h.ColorId) +
                             "; 0 mono, 8 to 11 Bayer, 100 RGB and 101 BGR are read)");
  // Depths from 8 to 16 bits are accepted; the 16-bit reads shift by 16 - depth.
  if (depth < 8 || depth > 16)
    ThrowReadError(path, "unsupported SER pixel depth of " + std::to_string(depth) + " bits (8 to 16 bits are read)");
  if (width < 1 || height < 1)
    ThrowReadError(path, "the SER header gives no frame size (" + std::to_string(width) + " x " +
                             std::to_string(height) + ")");
  // Width and height are capped, so the frame size derived from them stays within the readers'
  // limits.
  if (width > kReaderRowSamples)
    ThrowReadError(path, "SER frames wider than " + std::to_string(kReaderRowSamples) +
                             " pixels are not supported (width " + std::to_string(width) + ")");
  if (height > kMaxFrameDim)
    ThrowReadError(path, "SER frames taller than " + std::to_string(kMaxFrameDim) +
                             " pixels are not supported (height " + std::to_string(height) + ")");
  if (h.AnnouncedFrames < 1) ThrowReadError(path, "the SER header announces no frames");
  h.Width = width;
  h.Height = height;
  h.PixelDepth = depth;

  // OpenChecked guarantees the file holds at least a header. A trailing partial frame is dropped:
  // with 1000-byte frames and 2500 bytes after the header, 2 frames are in the file.
  h.FramesInFile = (fileBytes - kSerHeaderBytes) / h.FrameBytes();
  if (h.FramesInFile == 0) ThrowReadError(path, "the file ends inside the first SER frame");
  // The frame count is the least of the announced frames, the processing limit and the frames the
  // file holds; SerOpenWarnings reports either cut.
  const std::uint64_t count = std::min<std::uint64_t>({static_cast<std::uint64_t>(h.AnnouncedFrames),
                                                       static_cast<std::uint64_t>(kSerMaxFrames), h.FramesInFile});
  h.FrameCount = static_cast<int>(count);
  return h;
}

// Opens the file and checks its header. Returns the descriptor; throws naming the file.
int OpenChecked(const std::string& path, SerHeader& header) {
  // RegularFile accepts any size here, because each frame is read at an offset checked against the
  // header.
  platform::RegularFile file(path, platform::kAnySize);  // frames are read at checked offsets
  const std::uint64_t size = file.Size();
  if (size < kSerHeaderBytes)
    ThrowReadError(path, "the file is too short for a SER header (" + std::to_string(size) + " bytes)");
  std::uint8_t bytes[kSerHeaderBytes];
  if (!ReadAt(file.Descriptor(), bytes, sizeof bytes, 0, path)) ThrowReadError(path, "the SER header is truncated");
  header = ParseHeaderBytes(bytes, size, path);
  // Release hands the descriptor to the caller, who must close it.
  return file.Release();
}

// Rows of one block: samples into the plane rows, the range into lo/hi.
void ConvertRows8(const std::uint8_t* src, int width, int rows, FloatPlane& raw, int firstRow, int& lo, int& hi) {
  // lo and hi come in as the range so far and carry over from block to block, so after the last
  // block they span the whole frame.
  for (int r = 0; r < rows; ++r, src += width) {
    float* dst = raw.Row(firstRow + r);
    int rowLo = lo, rowHi = hi;
    for (int x = 0; x < width; ++x) {
      const int v = src[x];
      dst[x] = static_cast<float>(v);
      rowLo = std::min(rowLo, v);
      rowHi = std::max(rowHi, v);
    }
    lo = rowLo;
    hi = rowHi;
  }
}

// 16-bit words stored low byte first; `swap` takes the first byte as the high one.
void ConvertRows16(const std::uint8_t* src, int width, int rows, bool swap, int shift, FloatPlane& raw,
                   int firstRow, int& lo, int& hi) {
  // Byte 0 is the low byte unless swap is set; the word is then shifted down by 16 - depth.
  const int low = swap ? 1 : 0, high = 1 - low;
  for (int r = 0; r < rows; ++r, src += 2 * static_cast<std::size_t>(width)) {
    float* dst = raw.Row(firstRow + r);
    int rowLo = lo, rowHi = hi;
    for (int x = 0; x < width; ++x) {
      // With a 12-bit depth the shift is 4: the stored word 65520 gives 4095. A 16-bit depth
      // shifts by nothing.
      const int v = (src[2 * x + low] | src[2 * x + high] << 8) >> shift;
      dst[x] = static_cast<float>(v);
      rowLo = std::min(rowLo, v);
      rowHi = std::max(rowHi, v);
    }
    lo = rowLo;
    hi = rowHi;
  }
}

// Rows of a colour block: three samples a pixel, in the order `first` (0 red, 2 blue), then
// green, then the other, into the red, green and blue planes.
void ConvertColourRows(const std::uint8_t* src, const SerHeader& h, int rows, std::array<FloatPlane, 3>& rgb,
                       int firstRow, int& lo, int& hi) {
  // A kSerColourRgb file fills red first; any other fills blue first. Green is always the middle
  // sample.
  const int width = h.Width, first = h.ColorId == kSerColourRgb ? 0 : 2, last = 2 - first;
  const bool deep = h.PixelDepth > 8;
  const int low = h.SwapBytes() ? 1 : 0, high = 1 - low, shift = 16 - h.PixelDepth;
  for (int r = 0; r < rows; ++r) {
    float* planes[3] = {rgb[static_cast<size_t>(first)].Row(firstRow + r), rgb[1].Row(firstRow + r),
                        rgb[static_cast<size_t>(last)].Row(firstRow + r)};
    int rowLo = lo, rowHi = hi;
    for (int x = 0; x < width; ++x)
      for (int k = 0; k < 3; ++k, src += deep ? 2 : 1) {
        const int v = deep ? (src[low] | src[high] << 8) >> shift : src[0];
        planes[k][x] = static_cast<float>(v);
        rowLo = std::min(rowLo, v);
        rowHi = std::max(rowHi, v);
      }
    lo = rowLo;
    hi = rowHi;
  }
}

bool SlotInRange(int slot) { return slot >= 0 && slot < kWorkerSlots; }

}  // namespace

// Opens the file only to check its header, then closes the descriptor at once.
SerHeader ParseSerHeader(const std::string& path) {
  SerHeader h;
  ::close(OpenChecked(path, h));
  return h;
}

int SerViewRange(int max, int depth, bool fullDepth) {
  // With the full depth, the range is 2 to the pixel depth: 12 bits gives 4096.
  if (fullDepth) return 1 << std::clamp(depth, 0, 30);
  int range = 1;
  while (range < max && range < (1 << 30)) range <<= 1;
  return range;
}

namespace {

// The grey level of one sample. The samples are whole numbers and range + 1 is odd above 1,
// so v * 255 / (range + 1) never lies halfway between two integers except 127.5 (range 1),
// which both rounding rules take to 128: adding a half and cutting rounds as the program's
// rule does.
std::uint8_t Grey(double v, double scale) {
  const double t = v * scale;
  if (!(t >= 0.5)) return 0;  // also NaN
  // Results above 254 become 255, and the cast never sees more than 256: t 300 gives 255.
  const int g = static_cast<int>(std::min(t + 0.5, 256.0));
  return static_cast<std::uint8_t>(g > 254 ? 255 : g);
}

// Sample v maps to v * 255 / (range + 1): with range 4096, sample 3000 gives about 186.7, then
// 187.
double Scale(int range) { return 255.0 / (static_cast<double>(range) + 1.0); }

// One row of the grey view: each sample's grey pixel from the table. A pixel is stored as
// four bytes whose last one the next pixel overwrites; the row's last pixel as three.
template <typename T>
void GreyViewRow(const T* src, const std::uint32_t* pixels, int w, std::uint8_t* dst) {
  if (w <= 0) return;
  // The sample itself indexes the table, so the table must cover every value in the row. FillGreys
  // fills it up to the frame's largest sample.
  for (int x = 0; x < w - 1; ++x) std::memcpy(dst + 3 * x, &pixels[static_cast<int>(src[x])], 4);
  const std::uint32_t last = pixels[static_cast<int>(src[w - 1])];
  // The last pixel copies only three bytes, so nothing past the row's end is written.
  std::memcpy(dst + 3 * (w - 1), &last, 3);
}

}  // namespace

// Takes each sample's grey level directly, with no table, and allocates the view only when its
// size differs.
void SerViewBitmap(const FloatPlane& raw, int range, Bitmap24& view) {
  const int w = raw.Width(), h = raw.Height();
  if (view.Width() != w || view.Height() != h) view.Allocate(w, h);
  const double scale = Scale(range);
  for (int y = 0; y < h; ++y) {
    const float* src = raw.Row(y);
    std::uint8_t* dst = view.Row(y);
    for (int x = 0; x < w; ++x) dst[3 * x] = dst[3 * x + 1] = dst[3 * x + 2] = Grey(src[x], scale);
  }
}

SerFile::~SerFile() { Close(); }

SerFile::SerFile(SerFile&& other) noexcept
    : fd_(other.fd_),
      path_(std::move(other.path_)),
      header_(std::move(other.header_)),
      buffer_(std::move(other.buffer_)),
      greys_(std::move(other.greys_)) {
  // The moved-from object loses its descriptor, so its destructor does not close the one now owned
  // here.
  other.fd_ = -1;
}

SerFile& SerFile::operator=(SerFile&& other) noexcept {
  if (this != &other) {
    // The descriptor held before is closed first, then the other's is taken over.
    Close();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    header_ = std::move(other.header_);
    buffer_ = std::move(other.buffer_);
    greys_ = std::move(other.greys_);
    other.fd_ = -1;
  }
  return *this;
}

void SerFile::Open(const std::string& path) {
  SerHeader header;
  // The new file is opened and checked before Close, so a failed open leaves the file already open
  // as it was.
  const int fd = OpenChecked(path, header);
  const std::size_t rowBytes = static_cast<std::size_t>(header.RowBytes());
  // Each read takes as many whole rows as fit in the block size, from 1 up to the frame height:
  // 8000-byte rows give 32 rows a read.
  const std::size_t rows = std::clamp<std::size_t>(kBlockBytes / rowBytes, 1, static_cast<std::size_t>(header.Height));
  Close();
  fd_ = fd;
  path_ = path;
  header_ = std::move(header);
  buffer_.assign(rows * rowBytes, 0);
}

void SerFile::Close() {
  // Closes the descriptor only when one is held, so Close may be called again safely.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  path_.clear();
  header_ = SerHeader{};
  buffer_.clear();
}

SerFrameStats SerFile::ReadSamples(int n, FloatPlane* mono, std::array<FloatPlane, 3>* rgb) {
  if (!IsOpen()) throw Error("No SER file is open");
  const SerHeader& h = header_;
  if (n < 0 || n >= h.FrameCount)
    ThrowReadError(path_, "SER frame " + std::to_string(n) + " does not exist (frames 0 to " +
                              std::to_string(h.FrameCount - 1) + ")");
  // Exactly one of mono and rgb is expected, and each plane is reallocated only when its size
  // differs from the header's.
  if (mono && (mono->Width() != h.Width || mono->Height() != h.Height)) mono->Allocate(h.Width, h.Height);
  if (rgb)
    for (FloatPlane& p : *rgb)
      if (p.Width() != h.Width || p.Height() != h.Height) p.Allocate(h.Width, h.Height);

  const std::size_t rowBytes = static_cast<std::size_t>(h.RowBytes());
  const int blockRows = static_cast<int>(buffer_.size() / rowBytes);
  const std::uint64_t start = h.FrameOffset(n);
  const bool swap = h.SwapBytes();
  const int shift = 16 - h.PixelDepth;
  int lo = INT_MAX, hi = INT_MIN;
  for (int y = 0; y < h.Height; y += blockRows) {
    const int rows = std::min(blockRows, h.Height - y);
    if (!ReadAt(fd_, buffer_.data(), static_cast<std::size_t>(rows) * rowBytes,
                start + static_cast<std::uint64_t>(y) * rowBytes, path_))
      ThrowReadError(path_, "the file ends inside SER frame " + std::to_string(n));
    // Colour planes when asked for, else the mono conversion for 8- or 16-bit samples. The stats
    // returned are the minimum and maximum of all samples.
    if (rgb)
      ConvertColourRows(buffer_.data(), h, rows, *rgb, y, lo, hi);
    else if (h.PixelDepth == 8)
      ConvertRows8(buffer_.data(), h.Width, rows, *mono, y, lo, hi);
    else
      ConvertRows16(buffer_.data(), h.Width, rows, swap, shift, *mono, y, lo, hi);
  }
  return {lo, hi};
}

SerFrameStats SerFile::ReadFrame(int n, FloatPlane& raw) {
  // For a colour file, the three planes go into colour_ and raw gets a copy of green.
  if (!header_.Colour()) return ReadSamples(n, &raw, nullptr);
  const SerFrameStats stats = ReadSamples(n, nullptr, &colour_);
  raw = colour_[1];
  return stats;
}

// The samples just read are whole numbers in 0 .. 65535: one grey level each from a table.
void SerFile::FillGreys(const SerFrameStats& stats, bool fullDepthView) {
  // The scale depends on the frame's own maximum unless the full-depth view is asked for. So two
  // frames of one file may map the same sample to different grey levels.
  const double scale = Scale(SerViewRange(stats.Max, header_.PixelDepth, fullDepthView));
  const int top = std::max(stats.Max, 0);
  // The table grows once to 65536 entries, enough for any 16-bit sample, and only the entries up
  // to the frame's maximum are filled.
  if (greys_.size() < static_cast<std::size_t>(top) + 1) greys_.resize(std::size_t{1} << 16);
  if (greyPixels_.size() < greys_.size()) greyPixels_.resize(greys_.size());
  for (int v = 0; v <= top; ++v) {
    const std::uint8_t g = Grey(v, scale);
    greys_[static_cast<std::size_t>(v)] = g;
    // Multiplying by 0x01010101 repeats the grey byte in all four bytes, so a copied pixel has
    // equal B, G and R.
    greyPixels_[static_cast<std::size_t>(v)] = g * 0x01010101u;
  }
}

SerFrameStats SerFile::ReadFrame(int n, FloatPlane& raw, Bitmap24& view, bool fullDepthView) {
  // A colour file uses colour_ for its planes. A mono file reads the samples into raw, fills the
  // table, then maps each row through it.
  if (header_.Colour()) return ReadColourFrame(n, colour_, raw, view, fullDepthView);
  const SerFrameStats stats = ReadFrame(n, raw);
  FillGreys(stats, fullDepthView);
  const int w = raw.Width(), h = raw.Height();
  if (view.Width() != w || view.Height() != h) view.Allocate(w, h);
  for (int y = 0; y < h; ++y) GreyViewRow(raw.Row(y), greyPixels_.data(), w, view.Row(y));
  return stats;
}

SerFrameStats SerFile::ReadGreyFrame(int n, bool fullDepthView) {
  if (!IsOpen()) throw Error("No SER file is open");
  const SerHeader& h = header_;
  if (n < 0 || n >= h.FrameCount)
    ThrowReadError(path_, "SER frame " + std::to_string(n) + " does not exist (frames 0 to " +
                              std::to_string(h.FrameCount - 1) + ")");
  const std::size_t rowBytes = static_cast<std::size_t>(h.RowBytes());
  const std::size_t pixels = static_cast<std::size_t>(h.Width) * static_cast<std::size_t>(h.Height);
  // The whole frame is read in one call into frameBytes_, unlike ReadSamples, which reads in
  // blocks.
  frameBytes_.resize(rowBytes * static_cast<std::size_t>(h.Height));
  if (!ReadAt(fd_, frameBytes_.data(), frameBytes_.size(), h.FrameOffset(n), path_))
    ThrowReadError(path_, "the file ends inside SER frame " + std::to_string(n));
  // The samples as ReadSamples takes them, their range, and the grey level of each value.
  SerFrameStats stats{INT_MAX, INT_MIN};
  // Deeper samples are decoded with the same swap and shift as ReadSamples into 16-bit values;
  // 8-bit frames keep their bytes and take their range directly.
  if (h.PixelDepth > 8) {
    frameSamples_.resize(pixels);
    const int low = h.SwapBytes() ? 1 : 0, high = 1 - low, shift = 16 - h.PixelDepth;
    const std::uint8_t* src = frameBytes_.data();
    int lo = INT_MAX, hi = INT_MIN;
    for (std::size_t i = 0; i < pixels; ++i) {
      const int v = (src[2 * i + low] | src[2 * i + high] << 8) >> shift;
      frameSamples_[i] = static_cast<std::uint16_t>(v);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    stats = {lo, hi};
  } else {
    std::uint8_t lo = 255, hi = 0;
    for (const std::uint8_t b : frameBytes_) lo = std::min(lo, b), hi = std::max(hi, b);
    if (!frameBytes_.empty()) stats = {int{lo}, int{hi}};
  }
  FillGreys(stats, fullDepthView);
  return stats;
}

SerFrameStats SerFile::ReadView(int n, Bitmap24& view, bool fullDepthView) {
  // A colour frame goes through the colour path, with viewRaw_ taking the green copy. A mono view
  // is built from the bytes or decoded samples with no float plane.
  if (header_.Colour()) return ReadColourFrame(n, colour_, viewRaw_, view, fullDepthView);
  const SerFrameStats stats = ReadGreyFrame(n, fullDepthView);
  const SerHeader& h = header_;
  if (view.Width() != h.Width || view.Height() != h.Height) view.Allocate(h.Width, h.Height);
  for (int y = 0; y < h.Height; ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(h.Width);
    if (h.PixelDepth > 8)
      GreyViewRow(frameSamples_.data() + at, greyPixels_.data(), h.Width, view.Row(y));
    else
      GreyViewRow(frameBytes_.data() + at, greyPixels_.data(), h.Width, view.Row(y));
  }
  return stats;
}

SerFrameStats SerFile::ReadGrey(int n, Plane<std::uint8_t>& grey, bool fullDepthView) {
  // One byte a pixel exists only for mono files.
  if (header_.Colour()) throw Error("A colour SER frame has no single grey picture");
  const SerFrameStats stats = ReadGreyFrame(n, fullDepthView);
  const SerHeader& h = header_;
  if (grey.Width() != h.Width || grey.Height() != h.Height) grey.Allocate(h.Width, h.Height);
  const std::uint8_t* greys = greys_.data();
  for (int y = 0; y < h.Height; ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(h.Width);
    std::uint8_t* dst = grey.Row(y);
    if (h.PixelDepth > 8)
      for (int x = 0; x < h.Width; ++x) dst[x] = greys[frameSamples_[at + static_cast<std::size_t>(x)]];
    else
      for (int x = 0; x < h.Width; ++x) dst[x] = greys[frameBytes_[at + static_cast<std::size_t>(x)]];
  }
  return stats;
}

SerFrameStats SerFile::ReadColourFrame(int n, std::array<FloatPlane, 3>& rgb, FloatPlane& raw, Bitmap24& view,
                                       bool fullDepthView) {
  const SerFrameStats stats = ReadSamples(n, nullptr, &rgb);
  // raw gets a copy of the green plane, as ReadFrame gives for colour files.
  raw = rgb[1];
  // A single table from the largest of all three channels maps every channel, so their relative
  // levels are kept.
  FillGreys(stats, fullDepthView);
  const int w = rgb[0].Width(), h = rgb[0].Height();
  if (view.Width() != w || view.Height() != h) view.Allocate(w, h);
  const std::uint8_t* greys = greys_.data();
  for (int y = 0; y < h; ++y) {
    const float *r = rgb[0].Row(y), *g = rgb[1].Row(y), *b = rgb[2].Row(y);
    std::uint8_t* dst = view.Row(y);
    for (int x = 0; x < w; ++x, dst += 3) {
      // The view is written blue, green, red, the picture's byte order.
      dst[0] = greys[static_cast<int>(b[x])];
      dst[1] = greys[static_cast<int>(g[x])];
      dst[2] = greys[static_cast<int>(r[x])];
    }
  }
  return stats;
}

void RegisterSerControls(Controls& c) {
  const std::string s = "input";
  // Each control is added only when absent, so calling this again adds no duplicates.
  if (!c.Has("KeepSerBits")) c.AddCheck(s, "KeepSerBits", false, "Keep SER-bitdepth");
  if (!c.Has("DebayerFullDepth")) {
    c.AddCheck(s, "DebayerFullDepth", false, "Full depth");
    c.Describe("DebayerFullDepth", "Full depth",
               "Debayer 12- and 16-bit SER frames at their own depth, so that the stack keeps it (instead of 8 bits)");
  }
  if (!c.Has("debayergroup")) {
    // Item 2, BG, is chosen until a file's colour id sets another.
    c.AddChoice(s, "debayergroup", {"GR", "RG", "BG", "GB"}, 2);
    c.Describe("debayergroup", "Method", "Select the correct Debayer method");
  }
}

void ApplySerColour(Session& s, const SerHeader& h) {
  Controls& c = s.Controls;
  // Bayer pattern items: 0 GR, 1 RG, 2 BG, 3 GB. Set first, so that the debayer handler
  // below already sees the recording's pattern.
  int pattern = -1;
  switch (h.ColorId) {
    case 8: pattern = 1; break;
    case 9: pattern = 0; break;
    case 10: pattern = 3; break;
    case 11: pattern = 2; break;
    default: break;
  }
  // A pattern is set only for the Bayer ids 8..11, and only when the group exists.
  if (pattern >= 0 && c.Has("debayergroup")) c.SetIndex("debayergroup", pattern);

  const std::string hint = c.Info("Colourstack").Hint;
  // A three-sample colour file turns debayering off and the colour stack on. A mono file turns
  // both off.
  if (h.Colour()) {  // a camera that debayers itself: a colour stack of the three samples
    c.SetChecked("Avidebay", false, Origin::Replay);
    c.Describe("Colourstack", "Colour", hint);
    c.SetChecked("Colourstack", true);
  } else if (h.ColorId < 8) {
    // The handler runs when the box really changes, so the debayer state follows it.
    c.SetChecked("Avidebay", false, Origin::Replay);
    c.Describe("Colourstack", "Colour", hint);
    c.SetChecked("Colourstack", false);
  } else {
    // Ticked and its handler run, also when it was ticked already.
    c.SetChecked("Avidebay", false);
    c.SetChecked("Avidebay", true, Origin::Replay);
    c.Describe("Colourstack", "Colour(Debayer_Active)", hint);
  }
}

void ReadSerHeader(Session& s, SerReaders& r, const std::string& path) {
  std::error_code ec;
  // A path that does not exist, or cannot be checked, returns with the session untouched.
  if (!std::filesystem::exists(path, ec)) return;
  // Everything is read before the session changes, so a refused file leaves it as it was.
  SerFile file;
  file.Open(path);
  FloatPlane raw;
  Bitmap24 view;
  file.ReadFrame(0, raw, view, false);

  // The slots' files are closed, so each is reopened from the new main file's path on its next
  // read.
  for (SerFile& slot : r.Slots) slot.Close();
  r.Main = std::move(file);
  const SerHeader& h = r.Main.Header();
  s.Recording.IsSer = true;
  s.Recording.SerColour = h.Colour();
  ApplySerColour(s, h);
  // Both the current and the original frame size take the file's size.
  s.FrameW = s.OrigFrameW = h.Width;
  s.FrameH = s.OrigFrameH = h.Height;
  s.Recording.SourceBits = h.PixelDepth;
  // The frame 0 already read becomes the working raw plane and picture.
  s.Work.RawPlane = std::move(raw);
  s.Work.Bitmap = std::move(view);
}

std::vector<std::pair<std::string, std::string>> SerOpenWarnings(const SerFile& f) {
  std::vector<std::pair<std::string, std::string>> out;
  // A closed file gives no warnings; an open one gives up to two, one for each cut of the frame
  // count.
  if (!f.IsOpen()) return out;
  const SerHeader& h = f.Header();
  if (h.CutToFileSize())
    out.emplace_back(kSerShortFileTitle,
                     "The SER file " + std::filesystem::path(f.Path()).filename().string() + " holds only " +
                         std::to_string(h.FramesInFile) + " of the " + std::to_string(h.AnnouncedFrames) +
                         " frames its header announces; the missing frames are left out");
  if (h.CutToFrameLimit())
    out.emplace_back(kSerTooManyFramesTitle,
                     "Warning : maximum processing limit is " + std::to_string(kSerMaxFrames) + " frames ");
  return out;
}

void ShowSerOpenWarnings(Session& s, const SerFile& f) {
  // Each warning is shown as its own message dialog.
  for (const auto& [title, text] : SerOpenWarnings(f)) CALLMessagedlg(s, title, text);
}

void ReadSerFrame(Session& s, SerReaders& r, int n) {
  // A closed file or a frame outside the file returns without a read, leaving the working frame as
  // it was.
  if (!r.Main.IsOpen() || n < 0 || n >= r.Main.Header().FrameCount) return;
  r.Main.ReadFrame(n, s.Work.RawPlane, s.Work.Bitmap, false);
}

void ConnectSerSlot(Session& s, SerReaders& r, int slot, const std::string& path) {
  if (!SlotInRange(slot)) throw Error("Worker slot out of range");
  SerFile file;
  file.Open(path);
  FloatPlane& raw = s.Slots[static_cast<std::size_t>(slot)].RawPlane;
  // Frame 0 is read into the slot's plane before the file is handed to the slot, so a file that
  // fails leaves the slot's handle as it was.
  raw.Allocate(file.Header().Width, file.Header().Height);
  file.ReadFrame(0, raw);
  r.Slots[static_cast<std::size_t>(slot)] = std::move(file);
  // Slot 0 also sets the colour controls and the frame size, but not the original size.
  if (slot == 0) {
    const SerHeader& h = r.Slots[0].Header();
    ApplySerColour(s, h);
    s.FrameW = h.Width;
    s.FrameH = h.Height;
  }
}

void ReadSerSlotFrame(SerFile& file, const SerFile& main, int n, WorkerSlot& slot, const SerSlotRead& read) {
  // A slot's handle is opened lazily from the main file's path on its first read.
  if (!file.IsOpen()) {
    if (!main.IsOpen()) throw Error("The SER file is not open");
    file.Open(main.Path());
  }
  // The message numbers frames from 1: frame index 4 is reported as frame 5.
  if (n < 0 || n >= file.Header().FrameCount)
    throw Error("Frame " + std::to_string(n + 1) + " is not in the SER file (it holds " +
                std::to_string(file.Header().FrameCount) + ")");
  // Colour files ignore every flag except KeepBits.
  if (file.Header().Colour()) {  // the stack takes the three planes at full depth
    file.ReadColourFrame(n, slot.SlotDeepPlanes, slot.RawPlane, slot.SlotImage, read.KeepBits);
    return;
  }
  // Otherwise the order is: samples only, grey picture only, picture without samples, and last
  // samples plus picture.
  if (!read.Picture) {
    file.ReadFrame(n, slot.RawPlane);
    return;
  }
  if (read.GreyOnly) {
    file.ReadGrey(n, slot.SlotGrey, read.KeepBits);
    // GreyOnly makes ReadToSlot skip the debayer and flat steps, and makes NoteSize report
    // SlotGrey's size.
    slot.GreyOnly = true;
    return;
  }
  if (!read.Samples) {
    file.ReadView(n, slot.SlotImage, read.KeepBits);
    return;
  }
  file.ReadFrame(n, slot.RawPlane, slot.SlotImage, read.KeepBits);
}

void ReadSerFrameToSlot(Session& s, SerReaders& r, int slot, int n) {
  if (!SlotInRange(slot)) throw Error("Worker slot out of range");
  SerSlotRead read;
  // Same flags as SerSlotReader's. Samples and GreyOnly keep their defaults, so a picture read
  // also gives the samples.
  read.Picture = !(s.StackingActive && !s.SlotPictureNeeded);
  read.KeepBits = s.StackingActive && s.SlotKeepsSerBits;
  ReadSerSlotFrame(r.Slots[static_cast<std::size_t>(slot)], r.Main, n, s.Slots[static_cast<std::size_t>(slot)], read);
}

}  // namespace lumivane::input
