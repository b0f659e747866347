#include "input/frame_decoding.hpp"

#include <algorithm>

#include "codecs/bmp_reader.hpp"
#include "codecs/fits_reader.hpp"
#include "codecs/jpeg_reader.hpp"
#include "codecs/png_codec.hpp"
#include "codecs/tiff_codec.hpp"
#include "input/source_kind.hpp"
#include "platform/error.hpp"

namespace lumivane::input {

void EnsureVideoOpen(VideoReader& r, const std::string& file, VideoMode mode) {
  if (!r.IsOpen() || r.Path() != file) {
    r.Close();
    r.Open(file, mode);
  }
}

void FillDeepFrame(Image16& deep, const Image16& samples) {
  const int w = samples.Width(), h = samples.Height();
  deep.Allocate(w + 1, h + 1);
  for (int y = 0; y < h; ++y) std::copy_n(samples.Row(y), static_cast<size_t>(w) * 3, deep.Row(y));
}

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
        std::uint16_t again = max;
        codecs::ReadTIFF(tif, file, again);
      }
      r.TiffMax = max;
      picture = std::move(tif.Picture);
      r.Deep = std::move(tif.Pixels16);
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
      return f.Bitpix < 0 ? 32 : f.Bitpix;
    }
    case SourceKind::Raw: return 8;  // no decoder: reads nothing
    default:
      throw Error(std::string("Reading ") + LastTypeText(kind) + " frames is not available in this version");
  }
}

}  // namespace lumivane::input
