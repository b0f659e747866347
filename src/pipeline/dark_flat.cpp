#include "pipeline/dark_flat.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <vector>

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

// One plane of samples, times `unit`, into `out`.
void FromSamples(const FloatPlane& samples, float unit, FloatPlane& out) {
  out.Allocate(samples.Width(), samples.Height());
  for (int y = 0; y < samples.Height(); ++y)
    for (int x = 0; x < samples.Width(); ++x) out(x, y) = unit * samples(x, y);
}

// The three files of a colour FITS save (NAME_R, NAME_G, NAME_B with the extension of
// `path`), when `path` is one of them, or names their common stem and does not exist
// itself, and all three are there. Empty otherwise.
std::vector<std::string> ColourFitsSet(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path p(path);
  std::string stem = p.stem().string();
  const std::string suffix = stem.size() >= 2 ? stem.substr(stem.size() - 2) : "";
  if (suffix == "_R" || suffix == "_G" || suffix == "_B") stem.resize(stem.size() - 2);
  else if (fs::exists(p)) return {};
  std::vector<std::string> set;
  for (const char* c : {"_R", "_G", "_B"}) {
    const fs::path f = p.parent_path() / (stem + c + p.extension().string());
    if (!fs::is_regular_file(f)) return {};
    set.push_back(f.string());
  }
  return set;
}

// The FITS files of a dark or flat into planes, times `unit`: the three of a colour save
// each into its channel, a single file into all three. The values are kept as written
// (floats are not mapped), and nothing of the open recording changes.
bool ReadFitsPlanes(Session& s, const std::string& path, bool flat, float unit, Planes& out, bool& perChannel,
                    long long& blanks) {
  std::vector<std::string> files = ColourFitsSet(path);
  perChannel = !files.empty();
  if (!perChannel) files = {path};
  codecs::FitsLimits limits;
  limits.MapFloats = false;
  for (size_t c = 0; c < files.size(); ++c) {
    const codecs::FitsHeader header = codecs::ReadFITSHeader(files[c]);
    if (header.Naxis1 > kMaxFrameDim || header.Naxis2 > kMaxFrameDim) {
      CALLMessagedlg(s, flat ? "Flatfield warning" : "Frame size error", flat ? " Flatfield too large !!" : " Darkframe too large !!");
      return false;
    }
    if (header.Bitpix != -32 && header.Bitpix != -64 && header.Bitpix != 16 && header.Bitpix != 32) {
      CALLMessagedlg(s, flat ? "Fits file error" : "Fits format error", "Unsupported fits format");
      return false;
    }
    const codecs::FitsFrame frame = codecs::ReadFITS(files[c], limits);
    blanks += perChannel ? frame.Blanks : 3 * frame.Blanks;
    FromSamples(frame.Samples, unit, out[c]);
    if (c > 0 && (out[c].Width() != out[0].Width() || out[c].Height() != out[0].Height()))
      throw Error("\"" + files[c] + "\" is not the size of \"" + files[0] + "\"");
  }
  if (!perChannel) out[2] = out[0], out[1] = out[0];
  return true;
}

// Reads `path` as `entry` into planes in 128ths (a FITS flat keeps its values); `perChannel`
// says whether each plane has values of its own. False, with the message shown, when the
// file cannot be used.
bool ReadPlanes(Session& s, const std::string& path, int entry, bool flat, Planes& out, bool& perChannel,
                long long& blanks) {
  perChannel = true;
  blanks = 0;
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
    if (entry == kDarkFlatFits || entry == kDarkFlatSpecialFits)
      return ReadFitsPlanes(s, path, flat, entry == kDarkFlatFits && !flat ? 128.0f : 1.0f, out, perChannel, blanks);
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

// Each pixel's factor: mean / value. A black pixel of the flat saw no light (the border a
// debayered flat keeps black, a dead pixel, a blank the FITS reader read as 0): the picture
// is left as it is there (factor 1) rather than multiplied a millionfold. False, with the
// planes untouched, when the mean is not a positive normal number (a black, blank or
// broken flat would saturate every sample).
bool ToFactors(Planes& p, bool sameInAllPlanes) {
  double sum = 0;
  long long counted = 0;
  const int planes = sameInAllPlanes ? 1 : 3;
  for (int c = 0; c < planes; ++c)
    for (int y = 0; y < p[0].Height(); ++y)
      for (int x = 0; x < p[0].Width(); ++x) {
        const float v = p[static_cast<size_t>(c)](x, y);
        if (std::isfinite(v)) sum += v, ++counted;
      }
  const double mean = counted > 0 ? sum / static_cast<double>(counted) : 0.0;
  // Normal as a float, the samples' own type: a flat of denormals is no light either.
  if (!(std::isnormal(static_cast<float>(mean)) && mean > 0)) return false;
  for (FloatPlane& plane : p)
    for (int y = 0; y < plane.Height(); ++y)
      for (int x = 0; x < plane.Width(); ++x) {
        const double v = plane(x, y) / mean;
        const double factor = std::isfinite(v) && v > 0 ? 1.0 / v : 1.0;
        plane(x, y) = std::isfinite(factor) && factor < 3.0e38 ? static_cast<float>(factor) : 1.0f;
      }
  return true;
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
  bool perChannel = true;
  long long blanks = 0;
  if (!ReadPlanes(s, path, entry, false, planes, perChannel, blanks)) return false;
  if (blanks > 0)
    CALLMessagedlg(s, "Darkframe warning", std::to_string(blanks) + " samples of " + NameOf(path) +
                                               " are not numbers; nothing is taken off there");
  // Ticking UseDarkframe unticks the raw dark.
  Adopt(s, std::move(planes),
        {s.DarkPlanes, s.DarkFlat.DarkFile, s.DarkFlat.DarkEntry, "UseDarkframe", "Use Darkframe:", kOptionDarkframe}, path,
        entry, TypeKey(entry));
  return true;
}

bool LoadFlatField(Session& s, const std::string& path, int entry) {
  Planes planes;
  bool perChannel = true;
  long long blanks = 0;
  if (!ReadPlanes(s, path, entry, true, planes, perChannel, blanks)) return false;
  if (!ToFactors(planes, !perChannel)) {
    CALLMessagedlg(s, "Flatfield error", NameOf(path) + " holds no light to correct by (its mean is not a positive number)");
    return false;
  }
  if (blanks > 0)
    CALLMessagedlg(s, "Flatfield warning", std::to_string(blanks) + " samples of " + NameOf(path) +
                                               " are not numbers; the picture is left as it is there");
  Adopt(s, std::move(planes),
        {s.FlatPlanes, s.DarkFlat.FlatFile, s.DarkFlat.FlatEntry, "UseFlatfield", "Use Flatfield:", kOptionFlatfield}, path,
        entry, entry == kDarkFlatSpecialFits ? "FIT" : TypeKey(entry));
  return true;
}

}  // namespace lumivane::pipeline
