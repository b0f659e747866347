/*
 * Reads camera RAW files through LibRaw in two ways: as the visible part of the sensor's Bayer
 * mosaic, with its filter pattern and white level, or as LibRaw's own developed picture in 16-bit
 * RGB plus an 8-bit copy. Both readers go through RawFile first. RawFile checks that the path is a
 * regular file, opens it, refuses sizes outside 1..kMaxRawSide and unpacks the data. Every failure
 * throws Error naming the file, and the decoder is recycled when RawFile leaves scope.
 */
#include "codecs/camera_raw.hpp"

#include <libraw/libraw.h>

#include <algorithm>
#include <memory>

#include "platform/error.hpp"
#include "platform/regular_file.hpp"

namespace lumivane::codecs {

namespace {

// The largest side read (the session takes at most kMaxFrameDim of it, as of any frame).
constexpr int kMaxRawSide = 16384;

// One LibRaw decoder (large: kept on the heap), opened on `path`; every failure names the file.
class RawFile {
 public:
  // The size check sits between open_file, which reads the header, and unpack, which loads the
  // samples. An empty or oversized picture is therefore refused before its data are loaded.
  explicit RawFile(const std::string& path) : path_(path), raw_(std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE)) {
    // Hostile files: no allocation beyond what a frame of the largest size needs.
    raw_->imgdata.params.max_raw_memory_mb = 1024;
    platform::CheckRegularFile(path, platform::kAnySize);  // LibRaw opens by name: no FIFO, no device
    Check(raw_->open_file(path.c_str()));
    const auto& sz = raw_->imgdata.sizes;
    if (sz.width < 1 || sz.height < 1 || sz.width > kMaxRawSide || sz.height > kMaxRawSide)
      Fail("the picture is " + std::to_string(sz.width) + " x " + std::to_string(sz.height) + " pixels; at most " +
           std::to_string(kMaxRawSide) + " on a side can be read");
    Check(raw_->unpack());
  }
  ~RawFile() { raw_->recycle(); }
  LibRaw& operator*() { return *raw_; }
  LibRaw* operator->() { return raw_.get(); }

  void Check(int rc) const {
    if (rc != LIBRAW_SUCCESS) Fail(libraw_strerror(rc));
  }
  [[noreturn]] void Fail(const std::string& why) const { throw Error("Cannot read \"" + path_ + "\": " + why); }

 private:
  std::string path_;
  std::unique_ptr<LibRaw> raw_;
};

// Gives the smallest bit count whose top value, 2^bits - 1, reaches maximum, capped at 16. For
// example, 4095 gives 12, 4096 gives 13 and 1 gives 1.
int BitsFor(int maximum) {
  int bits = 1;
  while (bits < 16 && (1 << bits) - 1 < maximum) ++bits;
  return bits;
}

// LibRaw's colours: 0 red, 1 green, 2 blue, 3 the second green.
int PatternOf(LibRaw& raw) {
  auto c = [&](int row, int col) {
    const int k = raw.COLOR(row, col);
    return k == 3 ? 1 : k;
  };
  // Only the first row's two colours are needed. Green then red is GR (0), green then blue is GB
  // (3), red first is RG (1), and anything else is BG (2).
  const int a = c(0, 0), b = c(0, 1);
  if (a == 1) return b == 0 ? 0 : 3;  // GR or GB
  return a == 0 ? 1 : 2;              // RG or BG
}

}  // namespace

CameraRawMosaic ReadCameraRawMosaic(const std::string& path) {
  RawFile raw(path);
  const auto& sz = raw->imgdata.sizes;
  const unsigned short* image = raw->imgdata.rawdata.raw_image;
  const unsigned filters = raw->imgdata.idata.filters;
  if (!image || filters == 0 || filters < 1000)
    raw.Fail("it holds no Bayer mosaic (untick \"Debayer RAW-DSLR\" to read the developed picture)");
  // The margins place the visible area inside raw_image, so this check keeps every row read below
  // within that buffer.
  if (sz.top_margin + sz.height > sz.raw_height || sz.left_margin + sz.width > sz.raw_width)
    raw.Fail("its visible area lies outside the sensor");
  CameraRawMosaic m;
  // The white level is clamped to 1..65535, so BitsFor gets a positive value; each sample is then
  // capped at this level.
  m.Maximum = std::clamp(static_cast<int>(raw->imgdata.color.maximum), 1, 65535);
  m.Bits = BitsFor(m.Maximum);
  m.Pattern = PatternOf(*raw);
  m.Samples.Allocate(sz.width, sz.height);
  const size_t pitch = sz.raw_pitch / 2;  // bytes to samples
  for (int y = 0; y < sz.height; ++y) {
    // Reads raw row top_margin + y, starting left_margin samples in; with top_margin 2, visible
    // row 0 is sensor row 2.
    const unsigned short* in = image + (sz.top_margin + y) * pitch + sz.left_margin;
    float* out = m.Samples.Row(y);
    for (int x = 0; x < sz.width; ++x) out[x] = static_cast<float>(std::min<int>(in[x], m.Maximum));
  }
  return m;
}

CameraRawPicture ReadCameraRawPicture(const std::string& path) {
  RawFile raw(path);
  auto& p = raw->imgdata.params;
  p.output_bps = 16;
  p.gamm[0] = p.gamm[1] = 1.0;  // linear, as the stack wants it
  p.no_auto_bright = 1;
  p.use_camera_wb = 1;
  raw.Check(raw->dcraw_process());
  int rc = LIBRAW_SUCCESS;
  // Using dcraw_clear_mem as the deleter frees LibRaw's image on every path, including the Fail
  // throws below.
  std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t*)> img(raw->dcraw_make_mem_image(&rc),
                                                                                      &LibRaw::dcraw_clear_mem);
  if (!img) raw.Fail(libraw_strerror(rc));
  if (img->type != LIBRAW_IMAGE_BITMAP || img->bits != 16 || (img->colors != 3 && img->colors != 1) ||
      img->width > kMaxRawSide || img->height > kMaxRawSide)
    raw.Fail("LibRaw gave no 16-bit picture");
  CameraRawPicture out;
  const int w = img->width, h = img->height, colours = img->colors;
  out.Samples.Allocate(w, h);
  out.Picture = Bitmap24(w, h);
  const auto* in = reinterpret_cast<const std::uint16_t*>(img->data);
  for (int y = 0; y < h; ++y) {
    std::uint16_t* s = out.Samples.Row(y);
    std::uint8_t* b = out.Picture.Row(y);
    for (int x = 0; x < w; ++x, s += 3, b += 3) {
      // A one-colour picture holds one sample a pixel, and that value fills all three channels.
      // Samples are stored R, G, B, while Picture takes the high bytes in B, G, R order, so a red
      // sample of 0x1234 puts 0x12 in b[2].
      const std::uint16_t* px = in + (static_cast<size_t>(y) * w + x) * colours;
      for (int c = 0; c < 3; ++c) s[c] = px[colours == 3 ? c : 0];
      b[0] = static_cast<std::uint8_t>(s[2] >> 8);
      b[1] = static_cast<std::uint8_t>(s[1] >> 8);
      b[2] = static_cast<std::uint8_t>(s[0] >> 8);
    }
  }
  return out;
}

}  // namespace lumivane::codecs
