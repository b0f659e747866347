#include "pipeline/dark_flat.hpp"

#include <algorithm>
#include <array>
#include <filesystem>

#include "codecs/bmp_reader.hpp"
#include "codecs/fits_reader.hpp"
#include "codecs/png_codec.hpp"
#include "input/source_kind.hpp"
#include "session/session.hpp"

namespace lumivane::pipeline {

namespace {

using Planes = std::array<FloatPlane, 3>;  // R, G, B

// The 24-bit picture's channels, each byte x 128, cut to the largest frame.
void FromPicture(const Bitmap24& b, Planes& out) {
  const int w = std::min(b.Width(), kMaxFrameDim), h = std::min(b.Height(), kMaxFrameDim);
  for (FloatPlane& p : out) p.Allocate(w, h);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* px = b.Row(y);
    for (int x = 0; x < w; ++x, px += 3) {
      out[0](x, y) = 128.0f * px[2];
      out[1](x, y) = 128.0f * px[1];
      out[2](x, y) = 128.0f * px[0];
    }
  }
}

// A 16-bit PNG: each sample x 128 / 257, so that 65535 weighs as 255 and a 16-bit dark of
// 10 x 257 as an 8-bit dark of 10.
void FromSamples16(const Image16& img, Planes& out) {
  const int w = std::min(img.Width(), kMaxFrameDim), h = std::min(img.Height(), kMaxFrameDim);
  for (FloatPlane& p : out) p.Allocate(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) out[static_cast<size_t>(c)](x, y) = img.Pixel(x, y)[c] * 128.0f / 257.0f;
}

// One plane of samples, times `unit`, into all three.
void FromSamples(const FloatPlane& samples, float unit, Planes& out) {
  for (FloatPlane& p : out) p.Allocate(samples.Width(), samples.Height());
  for (int y = 0; y < samples.Height(); ++y)
    for (int x = 0; x < samples.Width(); ++x)
      for (FloatPlane& p : out) p(x, y) = unit * samples(x, y);
}

// Reads `path` as `entry` into planes in 128ths (`flatFits`: a FITS flat keeps its values).
// False, with the message shown, when the file cannot be used.
bool ReadPlanes(Session& s, const std::string& path, int entry, bool flat, Planes& out) {
  const char* tooLargeTitle = flat ? "Flatfield error" : "Frame size error";
  const char* truncated = flat ? " Warning: flatfield too large , truncated !" : " Warning : darkframe too large , truncated !";
  try {
    if (entry == kDarkFlatBmp || entry == kDarkFlatPng) {
      int w = 0, h = 0;
      if (entry == kDarkFlatPng) {
        const codecs::PngImage png = codecs::ReadPNG(path);
        w = png.Picture.Width(), h = png.Picture.Height();
        if (png.SixteenBit) FromSamples16(png.Samples, out);
        else FromPicture(png.Picture, out);
      } else {
        const Bitmap24 b = codecs::ReadBMP(path);
        w = b.Width(), h = b.Height();
        FromPicture(b, out);
      }
      if (w > kMaxFrameDim || h > kMaxFrameDim) CALLMessagedlg(s, tooLargeTitle, truncated);
      return true;
    }
    if (entry == kDarkFlatFits || entry == kDarkFlatSpecialFits) {
      const codecs::FitsHeader header = codecs::ReadFITSHeader(path);
      if (header.Naxis1 > kMaxFrameDim || header.Naxis2 > kMaxFrameDim) {
        CALLMessagedlg(s, flat ? "Flatfield warning" : "Frame size error", flat ? " Flatfield too large !!" : " Darkframe too large !!");
        return false;
      }
      if (header.Bitpix != -32 && header.Bitpix != 16 && header.Bitpix != 32) {
        CALLMessagedlg(s, flat ? "Fits file error" : "Fits format error", "Unsupported fits format");
        return false;
      }
      const codecs::FitsFrame f = codecs::ReadFITS(path);
      FromSamples(f.Samples, entry == kDarkFlatFits && !flat ? 128.0f : 1.0f, out);
      s.Controls.SetChecked("Colourstack", false);
      s.Recording.FitsBitpix = f.Bitpix;
      return true;
    }
  } catch (const codecs::FitsFormatError&) {
    CALLMessagedlg(s, flat ? "Fits file error" : "Fits format error", "Unsupported fits format");
    return false;
  } catch (const Error& e) {
    CALLMessagedlg(s, flat ? "Flatfield error" : "Darkframe error", e.what());
    return false;
  }
  CALLMessagedlg(s, flat ? "Flatfield error" : "Darkframe error", "Unknown file type: " + path);
  return false;
}

// Each pixel's factor: mean / value, a black pixel counting as 1e-6 of the mean.
void ToFactors(Planes& p, bool sameInAllPlanes) {
  double sum = 0;
  const int planes = sameInAllPlanes ? 1 : 3;
  for (int c = 0; c < planes; ++c)
    for (int y = 0; y < p[0].Height(); ++y)
      for (int x = 0; x < p[0].Width(); ++x) sum += p[static_cast<size_t>(c)](x, y);
  double mean = sum / (static_cast<double>(planes) * p[0].Width() * p[0].Height());
  if (mean == 0) mean = 1;
  for (FloatPlane& plane : p)
    for (int y = 0; y < plane.Height(); ++y)
      for (int x = 0; x < plane.Width(); ++x) {
        double v = plane(x, y) / mean;
        if (v == 0) v = 1.0e-6;
        plane(x, y) = static_cast<float>(1.0 / v);
      }
}

const char* TypeKey(int entry) {
  switch (entry) {
    case kDarkFlatSpecialFits: return "FTL";
    case kDarkFlatFits: return "FIT";
    case kDarkFlatPng: return "PNG";
    default: return "BMP";
  }
}

std::string NameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

void UpdateDarkFlatMenu(Session& s, bool changedTo) {
  bool& ticked = s.DarkFlat.MenuTicked;
  const Controls& c = s.Controls;
  if (!ticked) ticked = changedTo;
  else if (!c.Checked("UseDarkframe") && !c.Checked("Rawdark") && !c.Checked("UseFlatfield")) ticked = false;
}

void InstallDarkFlat(Session& s) {
  Controls& c = s.Controls;
  // The dark goes either into the mosaic before debayering or into the stack, never both.
  c.OnChange("UseDarkframe", [&s](Origin) {
    const bool on = s.Controls.Checked("UseDarkframe");
    if (on) s.Controls.SetChecked("Rawdark", false);
    s.ActiveOptions[kOptionDarkframe] = on || s.Controls.Checked("Rawdark");
    UpdateDarkFlatMenu(s, on);
  });
  c.OnChange("Rawdark", [&s](Origin) {
    const bool on = s.Controls.Checked("Rawdark");
    s.Controls.SetChecked("UseDarkframe", !on);
    s.ActiveOptions[kOptionDarkframe] = true;
    UpdateDarkFlatMenu(s, on);
  });
  c.OnChange("UseFlatfield", [&s](Origin) {
    const bool on = s.Controls.Checked("UseFlatfield");
    s.ActiveOptions[kOptionFlatfield] = on;
    UpdateDarkFlatMenu(s, on);
  });
}

int DarkFlatEntryForExtension(const std::string& path) {
  const std::string e = input::LowerExtension(path);
  if (e == ".bmp") return kDarkFlatBmp;
  if (e == ".fitl") return kDarkFlatSpecialFits;
  if (e == ".fit" || e == ".fits" || e == ".fts") return kDarkFlatFits;
  if (e == ".png") return kDarkFlatPng;
  return 0;
}

namespace {

// What loading either file does once its planes are read: they replace the session's, the
// file is remembered, its switch is captioned with the file's name and ticked (its handler
// keeps the other switches), the option and the menu show it in use, the type is kept.
struct LoadedKind {
  Planes& Target;
  std::string& File;
  int& Entry;
  const char* Control;
  const char* Caption;
  int Option;
};
void Adopt(Session& s, Planes planes, const LoadedKind& k, const std::string& path, int entry, const char* typeKey) {
  k.Target = std::move(planes);
  k.File = path;
  k.Entry = entry;
  Controls& c = s.Controls;
  c.Describe(k.Control, k.Caption + NameOf(path), c.Info(k.Control).Hint);
  c.SetChecked(k.Control, true);
  s.ActiveOptions[static_cast<size_t>(k.Option)] = true;
  UpdateDarkFlatMenu(s, true);
  s.KeyStore.Set("Files", "LastDarkFlattype", typeKey);
}

}  // namespace

bool LoadDarkFrame(Session& s, const std::string& path, int entry) {
  Planes planes;
  if (!ReadPlanes(s, path, entry, false, planes)) return false;
  // Ticking UseDarkframe unticks the raw dark.
  Adopt(s, std::move(planes),
        {s.DarkPlanes, s.DarkFlat.DarkFile, s.DarkFlat.DarkEntry, "UseDarkframe", "Use Darkframe:", kOptionDarkframe}, path,
        entry, TypeKey(entry));
  return true;
}

bool LoadFlatField(Session& s, const std::string& path, int entry) {
  Planes planes;
  if (!ReadPlanes(s, path, entry, true, planes)) return false;
  ToFactors(planes, entry == kDarkFlatFits || entry == kDarkFlatSpecialFits);
  Adopt(s, std::move(planes),
        {s.FlatPlanes, s.DarkFlat.FlatFile, s.DarkFlat.FlatEntry, "UseFlatfield", "Use Flatfield:", kOptionFlatfield}, path,
        entry, entry == kDarkFlatSpecialFits ? "FIT" : TypeKey(entry));
  return true;
}

}  // namespace lumivane::pipeline
