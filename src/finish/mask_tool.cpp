/*
 * Builds, loads, draws and saves the sharpening mask held in the session's AuxPlane.
 * CreateMaskHistogram measures the source (stack plane 1, by value or by a radius-2 gradient) and
 * stores its largest value as MaskSourceMax, which BuildMask uses to turn the 0..255 clip controls
 * into source units, so the histogram must be made before the mask whenever the mode changes, as
 * the CreateMask and Mask_mode handlers do. A loaded picture reaches the same plane through
 * LoadMaskFile and ConvertLoadedMask, and BuildMask leaves it alone while UseLoadedMask is ticked.
 * InstallMaskTool wires the controls to these steps; SaveMaskFile writes the plane out.
 */
#include "finish/mask_tool.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

#include "codecs/bmp_reader.hpp"
#include "codecs/bmp_writer.hpp"
#include "codecs/fits_reader.hpp"
#include "codecs/png_codec.hpp"
#include "codecs/tiff_codec.hpp"
#include "input/source_kind.hpp"
#include "session/controls.hpp"
#include "session/rounding.hpp"
#include "session/session.hpp"
#include "platform/system_info.hpp"
#include "wavelet/row_runner.hpp"
#include "wavelet/wavelet_stage.hpp"

namespace lumivane::finish {

namespace {

// Luminance weights for ConvertLoadedMask; they sum to 1, so a white pixel gives exactly 1 before
// normalising.
constexpr double kWeightR = 0.299, kWeightG = 0.587, kWeightB = 0.114;

// The mask is always measured on stack plane 1; every function here reads it through this.
const FloatPlane& Source(const Session& s) { return s.Data.StackPlanes[1]; }

// A Cores value of 0 or below still gives one thread, and a processor count of 0 still allows one.
int Threads(const Session& s) { return std::clamp(s.Controls.Int("Cores"), 1, std::max(1, platform::ProcessorCount())); }

// The picture of a mask file as 8-bit colour, whatever its format.
Bitmap24 MaskPicture(const std::string& path) {
  // The extension is lower-cased first so ".PNG" matches too; any extension not listed, or none,
  // is read as BMP.
  const std::string ext = input::LowerExtension(path);
  if (ext == ".png") return codecs::ReadPNG(path).Picture;
  if (ext == ".tif" || ext == ".tiff") {
    codecs::TiffImage image;
    // The TIFF scale is read and then ignored; only the 8-bit picture is kept.
    std::uint16_t scale = 0;
    codecs::ReadTIFF(image, path, scale);
    return image.Picture;
  }
  if (ext == ".fit" || ext == ".fits" || ext == ".fts") return codecs::ReadFITS(path).View;
  return codecs::ReadBMP(path);
}

}  // namespace

// Read afresh on every call, so each handler sees the controls as they are at that moment.
MaskSettings ReadMaskSettings(const Session& s) {
  const Controls& c = s.Controls;
  MaskSettings st;
  st.Mode = c.Index("Mask_mode");
  st.Low = c.Int("LoClip");
  st.High = c.Int("HiClip");
  st.Feather = c.Int("FeatherClip");
  st.Radius = c.Int("MaskRadius");
  st.UseLoaded = c.Checked("UseLoadedMask");
  return st;
}

// The window must lie strictly inside the smaller of frame and plane: x - r is at least 1, so
// column and row 0 never take part. The centre's own term is 0, which is why the sum is divided by
// (2r)^2 rather than (2r + 1)^2. Example with r = 2: centre 10 and all 24 neighbours 12 give 48 /
// 16 = 3.
double GradientMeasure(const FloatPlane& source, int x, int y, int r, int frameW, int frameH) {
  const int w = std::min(frameW, source.Width()), h = std::min(frameH, source.Height());
  if (!(r < x && r < y && x + r < w && y + r < h)) return 0;
  const double centre = source(x, y);
  double sum = 0;
  for (int j = -r; j <= r; ++j) {
    const float* row = source.Row(y + j);
    for (int i = -r; i <= r; ++i) sum += std::abs(centre - row[x + i]);
  }
  return sum / (4.0 * r * r);
}

void CreateMaskHistogram(Session& s) {
  auto& bins = s.Finishing.MaskHistogram;
  // Cleared first, so every early return leaves an empty histogram; MaskSourceMax then keeps its
  // previous value.
  bins.fill(0);
  const FloatPlane& src = Source(s);
  const int w = s.Data.StackSizeW, h = s.Data.StackSizeH;
  if (w < 1 || h < 1 || src.Width() < w) return;
  const bool gradient = s.Controls.Index("Mask_mode") == 1;
  // Gradient mode skips a two-pixel border, the width of the radius-2 window used below; the
  // histogram always uses radius 2, whatever MaskRadius says.
  const int from = gradient ? 2 : 0;
  if (w - 2 * from < 1 || h - 2 * from < 1) return;
  // The gradient is measured once, on the pool, and both passes read it.
  FloatPlane measured;
  if (gradient) {
    // Only the interior from..w-1-from is written, and only it is read below. RunRows hands each
    // thread an inclusive row range of its own, so no row is written twice.
    measured.Allocate(w, h);
    wavelet::RunRows(Threads(s), from, h - 1 - from, [&](int y0, int y1, int) {
      for (int y = y0; y <= y1; ++y)
        for (int x = from; x < w - from; ++x) measured(x, y) = static_cast<float>(GradientMeasure(src, x, y, 2, s.FrameW, s.FrameH));
    });
  }
  const FloatPlane& values = gradient ? measured : src;
  // hi starts at 0, so it is never negative even when every value is.
  double lo = 1e37, hi = 0;
  for (int y = from; y < h - from; ++y) {
    const float* row = values.Row(y);
    for (int x = from; x < w - from; ++x) {
      lo = std::min(lo, double(row[x]));
      hi = std::max(hi, double(row[x]));
    }
  }
  // The bins always start at 0 or below, so the picture's dark end sits in bin 0 rather than being
  // stretched.
  if (lo > 0) lo = 0;
  double range = hi - lo;
  // A flat or NaN range falls back to 0.01 to keep the division finite. Example: lo 0, hi 200, a
  // value of 40 lands in bin 40 * 255 / 200 = 51.
  if (!(range > 0)) range = 0.01;
  for (int y = from; y < h - from; ++y) {
    const float* row = values.Row(y);
    for (int x = from; x < w - from; ++x)
      ++bins[static_cast<size_t>(std::clamp(RoundInt((row[x] - lo) * 255 / range), 0, 255))];
  }
  // BuildMask scales the clips by this; in gradient mode it is the largest gradient, not the
  // largest brightness.
  s.Finishing.MaskSourceMax = static_cast<float>(hi);
}

double MaskValue(double v, double lo, double hi, double feather) {
  double m = 1;
  // A feather of 0 gives a hard edge without dividing by zero: any v below lo already makes v - lo
  // < -0. Example: lo 50, feather 10: v 45 gives 1 - 5 / 10 = 0.5, and v 39 gives 0.
  if (v < lo) m = v - lo < -feather ? 0 : 1 - (lo - v) / feather;
  if (v > hi) m = v - hi > feather ? 0 : 1 - (v - hi) / feather;
  return m;
}

void BuildMask(Session& s) {
  const MaskSettings st = ReadMaskSettings(s);
  const int w = s.Data.StackSizeW, h = s.Data.StackSizeH;
  FloatPlane& mask = s.Data.AuxPlane;
  if (w < 1 || h < 1 || Source(s).Width() < w) return;
  // Reallocated, and set to 1, only when the size differs, so a loaded mask survives calls at the
  // same size.
  if (mask.Width() != w || mask.Height() != h) {
    mask.Allocate(w, h);
    for (int y = 0; y < h; ++y) std::fill_n(mask.Row(y), w, 1.0f);
  }
  // With the loaded mask in use, the plane is left as ConvertLoadedMask made it, or all 1 when it
  // was just allocated.
  if (st.UseLoaded) return;
  const double top = s.Finishing.MaskSourceMax;
  // Clips of 255ths of MaskSourceMax become source units. Example: a MaskSourceMax of 200 and
  // LoClip 51 give lo = 40.
  const double lo = st.Low * top / 255, hi = st.High * top / 255, feather = st.Feather * top / 255;
  const FloatPlane& src = Source(s);
  wavelet::RunRows(Threads(s), 0, h - 1, [&](int y0, int y1, int) {
    for (int y = y0; y <= y1; ++y) {
      float* out = mask.Row(y);
      const float* in = src.Row(y);
      for (int x = 0; x < w; ++x) {
        // Pixels whose window leaves the frame measure 0 and get MaskValue(0, ...).
        const double v = st.Mode == 1 ? GradientMeasure(src, x, y, st.Radius, s.FrameW, s.FrameH) : double(in[x]);
        out[x] = static_cast<float>(MaskValue(v, lo, hi, feather));
      }
    }
  });
}

void DrawMaskOverlay(const FloatPlane& mask, Bitmap24& picture) {
  const int w = std::min(mask.Width(), picture.Width()), h = std::min(mask.Height(), picture.Height());
  double top = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) top = std::max(top, double(mask(x, y)));
  // A mask whose largest value is 1 or less is drawn unscaled (a value of 1 shows as 255, 0.5 as
  // about 128); a larger maximum is scaled down so it shows as 255. Example: a largest value of 2
  // gives t of about 0.5.
  const double t = 1 / (std::max(top, 1.0) + 0.0001);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) picture.Pixel(x, y)[2] = static_cast<std::uint8_t>(std::clamp(RoundInt(mask(x, y) * t * 255), 0, 255));
}

void ConvertLoadedMask(Session& s) {
  const Bitmap24& picture = s.Finishing.MaskImage;
  const int w = s.Data.StackSizeW, h = s.Data.StackSizeH;
  if (w < 1 || h < 1 || picture.Empty()) return;
  FloatPlane& mask = s.Data.AuxPlane;
  if (mask.Width() != w || mask.Height() != h) {
    mask.Allocate(w, h);
    for (int y = 0; y < h; ++y) std::fill_n(mask.Row(y), w, 1.0f);
  }
  // Only the overlap of stack and picture is converted; pixels outside it keep their previous
  // values.
  const int cw = std::min(w, picture.Width()), ch = std::min(h, picture.Height());
  double top = 0;
  for (int y = 0; y < ch; ++y)
    for (int x = 0; x < cw; ++x) {
      const std::uint8_t* p = picture.Pixel(x, y);
      const double m = (p[2] * kWeightR + p[1] * kWeightG + p[0] * kWeightB) / 255;
      mask(x, y) = static_cast<float>(m);
      top = std::max(top, m);
    }
  // An all-black picture would divide by 0; 0.001 keeps it finite and leaves the zeros as they
  // are.
  if (!(top > 0)) top = 0.001;
  // The brightest covered pixel becomes 1. Example: a brightest grey of 128 (about 0.502) becomes
  // 1, and a grey of 64 about 0.5.
  for (int y = 0; y < ch; ++y)
    for (int x = 0; x < cw; ++x) mask(x, y) = static_cast<float>(mask(x, y) / top);
}

bool LoadMaskFile(Session& s, const std::string& path) {
  Bitmap24 picture;
  try {
    picture = MaskPicture(path);
  } catch (const std::exception& e) {
    CALLMessagedlg(s, "Load Mask", e.what());
    return false;
  }
  // The stack is checked only after reading, so an unreadable file is reported before a missing
  // stack.
  if (s.Data.StackSizeW < 1 || picture.Empty()) {
    CALLMessagedlg(s, "Load Mask", s.Data.StackSizeW < 1 ? "Stack the frames first" : "The picture is empty");
    return false;
  }
  s.Finishing.MaskImage = std::move(picture);
  // The mask is converted before UseLoadedMask is ticked, so it is ready whatever the tick
  // triggers.
  ConvertLoadedMask(s);
  // Any extension other than ".png", TIFF and FITS included, is recorded as "BMP".
  s.KeyStore.Set("Files", "LastloadMask", input::LowerExtension(path) == ".png" ? "PNG" : "BMP");
  s.Controls.SetChecked("UseLoadedMask", true);
  return true;
}

namespace {

// The masked picture counts as shown only with a stack and a non-empty processed display bitmap.
bool Shown(const Session& s) { return s.Data.StackSizeW > 0 && !s.Finishing.ProcessedImage.DisplayBitmap.Empty(); }

// MaskingClick and, when the masked picture is shown, Change_Layers.
void Remask(Session& s) {
  if (!s.Controls.Checked("CreateMask") || !Shown(s)) return;
  BuildMask(s);
  // Recombines only when MaskMethod is on its second item, the wavelet one.
  if (s.Controls.Index("MaskMethod") == 1) wavelet::Change_Layers(s);
}

}  // namespace

// Every handler keeps a reference to `s`, so the session must outlive its controls.
void InstallMaskTool(Session& s) {
  Controls& c = s.Controls;
  c.OnChange("CreateMask", [&s](Origin) {
    if (!Shown(s)) return;
    if (s.Controls.Checked("CreateMask")) {
      // The histogram comes first so BuildMask scales by a current MaskSourceMax.
      CreateMaskHistogram(s);
      Remask(s);
      return;
    }
    // Closed: the loaded mask is let go and the picture is made again without the overlay.
    s.Controls.SetChecked("UseLoadedMask", false);
    wavelet::Calc_Waveletlayers(s);
  });
  c.OnChange("MaskUsed", [&s](Origin) {
    s.Controls.SetItems("MaskMethod", {"Mask", s.Controls.Checked("MaskUsed") ? "Wavelets (Mask ON)" : "Wavelets (Mask OFF)"});
    if (s.Controls.Index("MaskMethod") == 1 && Shown(s)) wavelet::Change_Layers(s);
  });
  c.OnChange("Mask_mode", [&s](Origin) {
    if (!s.Controls.Checked("CreateMask") || !Shown(s)) return;
    // Changing the mode changes what MaskSourceMax measures, so the histogram is made again before
    // the mask.
    CreateMaskHistogram(s);
    Remask(s);
  });
  // These reuse the stored MaskSourceMax; a new MaskRadius does not change the histogram, which
  // always uses radius 2.
  for (const char* name : {"LoClip", "HiClip", "FeatherClip", "MaskRadius", "MaskMethod"})
    c.OnChange(name, [&s](Origin) { Remask(s); });
  c.OnChange("UseLoadedMask", [&s](Origin o) {
    // Only a tick by the user reconverts the loaded picture; a tick from any other origin uses the
    // plane as it is.
    if (o == Origin::User && s.Controls.Checked("UseLoadedMask")) ConvertLoadedMask(s);
    Remask(s);
  });
}

void SaveMaskFile(const Session& s, const std::string& path) {
  const FloatPlane& mask = s.Data.AuxPlane;
  // Only the overlap of stack size and mask plane is saved; an unallocated mask throws.
  const int w = std::min(s.Data.StackSizeW, mask.Width()), h = std::min(s.Data.StackSizeH, mask.Height());
  if (w < 1 || h < 1) throw Error("There is no mask to save");
  double top = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) top = std::max(top, double(mask(x, y)));
  if (!(top > 0)) top = 0.001;
  if (input::LowerExtension(path) == ".png") {
    Image16 deep(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Each value is normalised by the largest one; the largest saves as 65535 in all three
        // channels.
        const auto v = static_cast<std::uint16_t>(std::clamp(RoundInt(mask(x, y) / top * 65535), 0, 65535));
        std::fill_n(deep.Pixel(x, y), 3, v);
      }
    codecs::WritePNG16(path, deep);
    return;
  }
  Bitmap24 grey(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) std::fill_n(grey.Pixel(x, y), 3, static_cast<std::uint8_t>(std::clamp(RoundInt(mask(x, y) / top * 250), 0, 250)));
  codecs::WriteBMP(path, grey);
}

}  // namespace lumivane::finish
