/*
 * Decodes single frames. A video reader is reopened only when needed, 16-bit samples are copied
 * into the deep-frame layout, and each still-image kind is read into an 8-bit BGR picture. Deep
 * samples and metadata go into a StillResult, and ReadStill returns the bits per sample.
 */
#include "input/frame_decoding.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "codecs/bmp_reader.hpp"
#include "codecs/camera_raw.hpp"
#include "codecs/fits_reader.hpp"
#include "codecs/jpeg_reader.hpp"
#include "codecs/png_codec.hpp"
#include "codecs/tiff_codec.hpp"
#include "input/debayer_deep.hpp"
#include "input/source_kind.hpp"
#include "platform/error.hpp"

namespace lumivane::input {

void EnsureVideoOpen(VideoReader& r, const std::string& file, VideoMode mode) {
  // A reader that is already open on the same path is kept as it is.
  if (!r.IsOpen() || r.Path() != file) {
    r.Close();
    r.Open(file, mode);
  }
}

void FillDeepFrame(Image16& deep, const Image16& samples) {
  const int w = samples.Width(), h = samples.Height();
  // The frame gets one extra column and row; only the first w columns of the first h rows are
  // copied, three values per pixel.
  deep.Allocate(w + 1, h + 1);
  for (int y = 0; y < h; ++y) std::copy_n(samples.Row(y), static_cast<size_t>(w) * 3, deep.Row(y));
}

namespace {

// A camera RAW still: the developed picture, or with PureRaw the sensor's mosaic debayered
// at its own depth; the 16-bit samples go to Deep either way.
int ReadCameraRawStill(const std::string& file, Bitmap24& picture, StillResult& r) {
  if (!r.PureRaw) {
    codecs::CameraRawPicture developed = codecs::ReadCameraRawPicture(file);
    picture = std::move(developed.Picture);
    r.Deep = std::move(developed.Samples);
    return 16;
  }
  const codecs::CameraRawMosaic m = codecs::ReadCameraRawMosaic(file);
  std::array<FloatPlane, 3> rgb;
  // The mosaic is debayered with its Maximum as the top and with no dark.
  DebayerDeep(m.Samples, m.Pattern, m.Maximum, rgb, ThreadDeepDebayerScratch());
  const int w = m.Samples.Width(), h = m.Samples.Height();
  r.Deep.Allocate(w, h);
  picture = Bitmap24(w, h);
  // Example: a Maximum of 16383 maps 16383 to 255 and 8192 to 128.
  const float toByte = 255.0f / static_cast<float>(m.Maximum);
  for (int y = 0; y < h; ++y) {
    std::uint16_t* deep = r.Deep.Row(y);
    std::uint8_t* view = picture.Row(y);
    for (int x = 0; x < w; ++x, deep += 3, view += 3)
      for (int c = 0; c < 3; ++c) {
        const float v = rgb[static_cast<size_t>(c)](x, y);
        deep[c] = static_cast<std::uint16_t>(v);
        // Deep keeps R G B order, while the picture's bytes are B G R, hence 2 - c.
        view[2 - c] = static_cast<std::uint8_t>(std::lround(v * toByte));
      }
  }
  return m.Bits;
}

}  // namespace

int ReadStill(SourceKind kind, bool tifStretch, const std::string& file, Bitmap24& picture, StillResult& r) {
  switch (kind) {
    case SourceKind::Bmp: picture = codecs::ReadBMP(file); return 8;
    case SourceKind::Jpeg: picture = codecs::ReadJPEG(file); return 8;
    case SourceKind::Png: {
      codecs::PngImage png = codecs::ReadPNG(file);
      picture = std::move(png.Picture);
      r.DeepPng = png.SixteenBit;
      if (png.SixteenBit) r.Deep = std::move(png.Samples);
      return png.SixteenBit ? 16 : 8;
    }
    case SourceKind::Tiff: {
      codecs::TiffImage tif;
      std::uint16_t max = 0;
      codecs::ReadTIFF(tif, file, max);
      if (tifStretch) {
        // The second read is given a copy of the first maximum, so TiffMax keeps the first read's
        // value.
        std::uint16_t again = max;
        codecs::ReadTIFF(tif, file, again);
      }
      r.TiffMax = max;
      picture = std::move(tif.Picture);
      r.Deep = std::move(tif.Pixels16);
      // 48 and 64 bits per pixel are three or four 16-bit samples.
      return tif.BitsPerPixel == 16 || tif.BitsPerPixel == 48 || tif.BitsPerPixel == 64 ? 16 : 8;
    }
    case SourceKind::Fits: {
      r.Luminance = codecs::IsFitsLuminanceName(file);  // noted even when the read fails
      codecs::FitsFrame f = codecs::ReadFITS(file);
      picture = std::move(f.View);
      if (r.Raw) *r.Raw = std::move(f.Samples);
      r.FitsBitpix = f.Bitpix;
      r.FitsMin = f.Min;
      r.FitsMax = f.Max;
      // A negative BITPIX means floating samples, reported as 32 bits.
      return f.Bitpix < 0 ? 32 : f.Bitpix;
    }
    case SourceKind::Raw: return ReadCameraRawStill(file, picture, r);
    default:
      throw Error(std::string("Reading ") + LastTypeText(kind) + " frames is not available in this version");
  }
}

}  // namespace lumivane::input
