/*
 * Drives the wavelet stage for the session. It sizes the buffers, prepares the work planes,
 * decomposes the processing area into six layers when LayersDirty is set, and then recombines and
 * shows the result. The same pipeline serves moving the area and tiling the whole image in "Do
 * All". The shared state is s.Wavelet: the LayersDirty flag, the kernels and the area. The order
 * is always SetupWaveletBuffers, then PrepareChannels, then decomposition, then Recombine and
 * DisplayPass. InstallWavelets ties each control to one of these entry points.
 */
#include "wavelet/wavelet_stage.hpp"

#include "wavelet/tile_sharpening.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "session/controls.hpp"
#include "session/rounding.hpp"
#include "session/session.hpp"
#include "wavelet/final_rotation.hpp"
#include "wavelet/colour_inputs.hpp"
#include "wavelet/decomposition.hpp"
#include "wavelet/layer_statistics.hpp"
#include "wavelet/recombination.hpp"
#include "wavelet/wavelet_controls.hpp"
#include "wavelet/wavelet_kernels.hpp"

namespace lumivane::wavelet {

namespace {

constexpr int kWorkMargin = 10;  // work planes are 10 elements larger than the image

// Only stack plane 1 is checked for size; a zero width or height means there is nothing to process
// yet.
bool HasStack(const Session& s) {
  const ImageDataSection& d = s.Data;
  return d.StackSizeW > 0 && d.StackSizeH > 0 && d.StackPlanes[1].Width() >= d.StackSizeW &&
         d.StackPlanes[1].Height() >= d.StackSizeH;
}

// The picture outside the area shows the unsharpened stack, in both the picture and its
// 16-bit twin, so that a 16-bit save shows what the screen shows (flipped as the view is).
void CopyStackPictures(const Bitmap24& stack, const Image16& stack16, bool flipX, bool flipY, Bitmap24& bmp,
                       Image16& out16) {
  // Rows are mirrored by writing source row y to h - 1 - y, and columns are mirrored pixel by
  // pixel as 3-channel groups. Both targets must be at least w x h, which SetupWaveletBuffers
  // ensures.
  const int w = stack.Width(), h = stack.Height();
  for (int y = 0; y < h; ++y) {
    const int dy = flipY ? h - 1 - y : y;
    const std::uint8_t* src = stack.Row(y);
    const std::uint16_t* src16 = stack16.Row(y);
    std::uint8_t* dst = bmp.Row(dy);
    std::uint16_t* dst16 = out16.Row(dy);
    if (!flipX) {
      std::copy_n(src, static_cast<size_t>(w) * 3, dst);
      std::copy_n(src16, static_cast<size_t>(w) * 3, dst16);
      continue;
    }
    for (int x = 0; x < w; ++x) {
      std::copy_n(src + 3 * x, 3, dst + 3 * (w - 1 - x));
      std::copy_n(src16 + 3 * x, 3, dst16 + 3 * (w - 1 - x));
    }
  }
}

void ShowStackOutsideArea(Session& s) {
  const Bitmap24& stack = s.Stack.StackImage.Display;
  // When the display copy of the stack does not match the stack size, the picture outside the area
  // is left as it was.
  if (stack.Width() != s.Data.StackSizeW || stack.Height() != s.Data.StackSizeH) return;
  CopyStackPictures(stack, s.Data.Stack16, s.Controls.Checked("FlipXWave"), s.Controls.Checked("FlipYWave"),
                    s.Finishing.ProcessedImage.DisplayBitmap, s.Data.Processed16);
}

// The corners are inclusive, hence the - 1.
AreaRect WholeImage(const Session& s) { return {0, 0, s.Data.StackSizeW - 1, s.Data.StackSizeH - 1}; }

void Status(Session& s, const std::string& text) { s.host().SetStatusText(kStatusActivity, text); }

void DecomposeArea(Session& s, const LayerSettings& st, const std::string& prefix) {
  for (int l = 1; l <= kWaveletLayers; ++l) {
    // With no prefix each layer shows its own progress text; a given prefix is shown for all six
    // layers.
    Status(s, prefix.empty() ? "Calculating Layer " + std::to_string(l) : prefix);
    ComputeLayer(ViewOf(s), st, l);
  }
}

void WriteStepCaptions(Session& s) {
  const StepScheme scheme = ReadStepScheme(s.Controls);
  for (int l = 1; l <= kWaveletLayers; ++l) {
    const char* name = kShowLayerNames[static_cast<size_t>(l - 1)];
    // The existing hint is passed back, so only the caption changes.
    s.Controls.Describe(name, LayerCaption(scheme, l), s.Controls.Info(name).Hint);
  }
}

void Caption(Session& s, const char* name, const std::string& caption) {
  s.Controls.Describe(name, caption, s.Controls.Info(name).Hint);
}

// The threshold and de-noising check boxes show their slider values while ticked.
void WriteThresholdCaptions(Session& s) {
  Controls& c = s.Controls;
  // The dark and bright captions are rewritten only while deringing is ticked; otherwise they keep
  // whatever text they last had.
  if (c.Checked("DeringingThreshold")) {
    Caption(s, "Dark_side", c.Checked("Dark_side") ? "Dark side: " + std::to_string(c.Slider("Waveletthresh").Position) : "Dark side");
    Caption(s, "Bright_side",
            c.Checked("Bright_side") ? "Bright side: " + std::to_string(c.Slider("WaveletthreshBright").Position) : "Bright side");
  }
  Caption(s, "Denoisethreshold",
            c.Checked("Denoisethreshold") ? "De-noising: " + std::to_string(c.Slider("NoiseTrackbar").Position) : "De-noising");
}

}  // namespace

// Every member is a reference into the session, so a view must not outlive the session it was
// taken from.
WaveletView ViewOf(Session& s) {
  return {s.Data,     s.Wavelet.LayerSet, s.Wavelet.WaveletKernels, s.Wavelet.Area, s.Wavelet.Denoise, s.Finishing.GammaLUT, s.Finishing.RgbAlignment, s.Finishing.ProcessedImage,
          s.Finishing.DisplayHistograms};
}

void SetupWaveletBuffers(Session& s) {
  ImageDataSection& d = s.Data;
  const int w = d.StackSizeW, h = d.StackSizeH;
  // Buffers are allocated again only when their size differs from the stack, so repeated calls
  // with an unchanged stack leave them alone.
  for (auto& p : d.WaveletPlanes)
    if (p.Width() != w || p.Height() != h) p.Allocate(w, h, kWorkMargin);
  if (d.WaveletScratch.Width() != w || d.WaveletScratch.Height() != h) d.WaveletScratch.Allocate(w, h, kWorkMargin);
  // The layer set is square and sized to the largest of AreaSize, width and height, so it can hold
  // a rectangular area.
  const int area = std::max({s.Wavelet.AreaSize, s.Wavelet.Area.Width, s.Wavelet.Area.Height});
  if (s.Wavelet.LayerSet.AreaSize() != area) s.Wavelet.LayerSet.Allocate(area);
  Bitmap24& bmp = s.Finishing.ProcessedImage.DisplayBitmap;
  if (bmp.Width() != w || bmp.Height() != h) bmp.Allocate(w, h);
  if (d.Processed16.Width() != w || d.Processed16.Height() != h) d.Processed16.Allocate(w, h);
  if (d.Stack16.Width() != w || d.Stack16.Height() != h) d.Stack16.Allocate(w, h);
}

void Calc_Waveletlayers(Session& s) {
  // SchemeLoading suppresses recomputation while a scheme sets many controls, each of whose
  // handlers would otherwise land here.
  if (s.Wavelet.SchemeLoading || !HasStack(s)) return;
  SetupWaveletBuffers(s);
  ShowStackOutsideArea(s);
  // Decomposition runs only when something upstream marked the layers dirty. Recombination in
  // Change_Layers runs on every call, which is why slider moves are cheap.
  if (s.Wavelet.LayersDirty) {
    const LayerSettings st = ReadLayerSettings(s);
    // The work planes must be filled from the stack before DecomposeArea reads them.
    PrepareChannels(ViewOf(s), st, WholeImage(s));
    DecomposeArea(s, st, "");
    s.Wavelet.LayersDirty = false;
  }
  Status(s, "Calculating wavelets done");
  Change_Layers(s);
}

void Change_Layers(Session& s) {
  if (!HasStack(s)) return;
  SetupWaveletBuffers(s);
  WriteThresholdCaptions(s);
  const LayerSettings st = ReadLayerSettings(s);
  Recombine(ViewOf(s), st);
  const int w = s.Data.StackSizeW, h = s.Data.StackSizeH;
  const AreaRect area = AreaRect::Of(s.Wavelet.Area, w, h);
  DisplayPass(ViewOf(s), st, ReadDisplayInputs(s), UpdateRect(area, w, h, UpdateMargin(st, s.Wavelet.WaveletKernels)));
  RotateAfterDisplayPass(s);
}

void PrepareWorkPlanes(Session& s) {
  if (!HasStack(s)) return;
  SetupWaveletBuffers(s);
  // Neither decomposes nor clears LayersDirty, so the existing layers stay until the next
  // decomposition.
  PrepareChannels(ViewOf(s), ReadLayerSettings(s), WholeImage(s));
}

void Start_LayerCHange(Session& s) {
  Status(s, "layer setting changed");
  if (s.Controls.Checked("Autoprocessbox")) Change_Layers(s);
  // Evaluated whether or not Autoprocessbox is ticked: the area counts as the whole image only
  // when both of its sides reach the stack size.
  s.Finishing.ProcessedImage.FullyProcessed = !(s.Wavelet.Area.Width < s.Data.StackSizeW || s.Wavelet.Area.Height < s.Data.StackSizeH);
}

void MoveProcessingArea(Session& s, int x, int y) {
  // The area is centred on the pointer and clamped only at the left and top. With width 256, x =
  // 100 gives origin 0 and x = 500 gives 372. The origin is stored even when there is no stack
  // yet.
  s.Wavelet.Area.OriginX = std::max(x - s.Wavelet.Area.Width / 2, 0);
  s.Wavelet.Area.OriginY = std::max(y - s.Wavelet.Area.Height / 2, 0);
  if (!HasStack(s)) return;
  SetupWaveletBuffers(s);
  ShowStackOutsideArea(s);
  const LayerSettings st = ReadLayerSettings(s);
  // Only the region PrepareRegion returns is prepared again, rather than the whole image.
  PrepareChannels(ViewOf(s), st, PrepareRegion(ViewOf(s), st));
  DecomposeArea(s, st, "X1= " + std::to_string(s.Wavelet.Area.OriginX) + " Y1=" + std::to_string(s.Wavelet.Area.OriginY));
  // The area was just decomposed with the current settings, so the flag can be cleared before
  // Change_Layers.
  s.Wavelet.LayersDirty = false;
  Change_Layers(s);
}

void ProcessareaChange(Session& s) {
  const std::string text = s.Controls.Text("Processarea");
  // atoi yields 0 for text that is not a number, so the < 16 test also rejects it and leaves the
  // area unchanged.
  const int size = std::atoi(text.c_str());
  if (size < 16) return;
  s.Wavelet.AreaSize = size;
  s.Wavelet.Area.Width = s.Wavelet.Area.Height = size;
  s.Wavelet.LayerSet.Allocate(size);
  // This only marks the layers dirty; a caller must still run Calc_Waveletlayers, as the
  // Processarea handler does.
  s.Wavelet.LayersDirty = true;
}

// Example: size 1000, area 256 and margin 20 give a step of 216 and origins 0, 216, 432, 648 and
// 864. The loop stops at 864 because 864 + 256 reaches 1000, so the last tile may extend past the
// edge.
std::vector<int> TileOrigins(int size, int area, int margin) {
  if (area >= size) return {0};
  const int step = area - 2 * margin;
  if (step <= 0) return {};
  std::vector<int> origins;
  for (int o = 0;; o += step) {
    origins.push_back(o);
    if (o + area >= size) break;
  }
  return origins;
}

int TileMargin(Session& s) {
  const LayerSettings st = ReadLayerSettings(s);
  // LevelStep 2 with Multiplicant 3 gives 2 + 15 + 10 = 27, unless UpdateMargin for the current
  // kernels is larger.
  return std::max(RoundInt(st.Scheme.LevelStep + 5.0 * st.Scheme.Multiplicant) + 10, UpdateMargin(st, s.Wavelet.WaveletKernels));
}

bool SharpenWholeImage(Session& s) {
  Controls& c = s.Controls;
  // Only the kernel of the chosen method is rebuilt. LayersDirty then forces the area to be
  // decomposed again with it after the tiling.
  if (c.Index("ConvolveMethod") == 0) BuildFilterKernel(ReadKernelSettings(c), s.Wavelet.WaveletKernels);
  else BuildGaussianKernels(ReadKernelSettings(c), s.Wavelet.WaveletKernels);
  s.Wavelet.LayersDirty = true;
  return CALL_DOALL(s);
}

std::pair<int, int> ImagePixelOfView(const Session& s, int x, int y) {
  const Controls& c = s.Controls;
  // Each flip is its own inverse, so the same mapping turns view pixels into image pixels and back
  // again.
  if (c.Checked("FlipXWave")) x = s.Data.StackSizeW - 1 - x;
  if (c.Checked("FlipYWave")) y = s.Data.StackSizeH - 1 - y;
  return {x, y};
}

bool CALL_DOALL(Session& s) {
  if (!HasStack(s)) return false;
  const int w = s.Data.StackSizeW, h = s.Data.StackSizeH;
  const int margin = TileMargin(s);
  const std::vector<int> xs = TileOrigins(w, s.Wavelet.Area.Width, margin), ys = TileOrigins(h, s.Wavelet.Area.Height, margin);
  // Nothing has been touched yet when either side cannot be tiled, so the session is left as it
  // was.
  if (xs.empty() || ys.empty()) {
    CALLMessagedlg(s, "Do All", "The processing area is too small to tile the image: choose a larger processing area");
    return false;
  }
  // Cancel is cleared before tiling; the Tile callback checks it before each tile and returns
  // false to stop the run.
  s.CancelRequested = false;
  SetupWaveletBuffers(s);
  // FullyProcessed is set before tiling and reset at the end only when the run was cancelled.
  s.Finishing.ProcessedImage.FullyProcessed = true;
  ShowStackOutsideArea(s);
  const LayerSettings st = ReadLayerSettings(s);
  PrepareChannels(ViewOf(s), st, WholeImage(s));
  // The progress total is the tile count, for example 5 x 4 = 20 tiles.
  s.host().SetProgress(0, static_cast<int>(xs.size() * ys.size()));
  WriteThresholdCaptions(s);
  auto position = [](int x, int y) { return "position X1= " + std::to_string(x) + " Y1=" + std::to_string(y); };
  TileSteps steps;
  steps.Tile = [&](int done, int tiles, int x, int y) {
    if (s.CancelRequested) return false;
    s.host().SetProgress(done, tiles);
    Status(s, position(x, y));
    return true;
  };
  steps.Layer = [&](int x, int y) { Status(s, position(x, y)); };
  steps.TileShown = [&] { s.host().Refresh(); };
  SharpenTiles(ViewOf(s), st, ReadDisplayInputs(s), xs, ys, steps);
  // After tiling, the user's own area is prepared and decomposed again, so the layers match the
  // current settings for later slider moves.
  PrepareChannels(ViewOf(s), st, PrepareRegion(ViewOf(s), st));
  DecomposeArea(s, st, "");
  s.Wavelet.LayersDirty = false;
  // The area's own update leaves its inner margins as the tiles made them.
  const AreaRect area = AreaRect::Of(s.Wavelet.Area, w, h);
  Recombine(ViewOf(s), st);
  DisplayPass(ViewOf(s), st, ReadDisplayInputs(s), UpdateRect(area, w, h, UpdateMargin(st, s.Wavelet.WaveletKernels)));
  RotateAfterDisplayPass(s);
  Status(s, "Do_all processing");
  // A cancelled run still returns true; only FullyProcessed records that the image is incomplete.
  if (s.CancelRequested) s.Finishing.ProcessedImage.FullyProcessed = false;
  return true;
}

void SetGaussian(Session& s) {
  Controls& c = s.Controls;
  c.SetIndex("ConvolveMethod", 1);
  s.Wavelet.LayersDirty = true;
  // The Gaussian kernels are rebuilt before Calc_Waveletlayers, because the decomposition reads
  // them once LayersDirty is set.
  BuildGaussianKernels(ReadKernelSettings(c), s.Wavelet.WaveletKernels);
  Calc_Waveletlayers(s);
}

void Setwavelet(Session& s) {
  Controls& c = s.Controls;
  c.SetIndex("ConvolveMethod", 0);
  s.Wavelet.LayersDirty = true;
  BuildFilterKernel(ReadKernelSettings(c), s.Wavelet.WaveletKernels);
  Calc_Waveletlayers(s);
}

void ResetWavelets(Session& s) {
  Controls& c = s.Controls;
  c.SetInt("LevelStep", 1);
  c.SetInt("Multiplicant", 0);
  s.Wavelet.LayersDirty = true;
  // Resets the sliders to 10, the widths to 0.1 and the pre-blur to 0, which the kernel builder
  // turns into a near-identity blur. Only the Gaussian kernels are rebuilt.
  for (const char* n : kLayerSliderNames) c.SetSliderPosition(n, 10);
  for (const char* n : kGaussLayerNames) c.SetDouble(n, 0.1);
  for (const char* n : kBlurLayerNames) c.SetDouble(n, 0.0);
  WriteStepCaptions(s);
  BuildGaussianKernels(ReadKernelSettings(c), s.Wavelet.WaveletKernels);
  Calc_Waveletlayers(s);
}

void ResetWaveletFilter(Session& s) {
  Controls& c = s.Controls;
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 5; ++y) c.SetInt(FilterName(x, y), DefaultFilterValue(x, y));
  BuildFilterKernel(ReadKernelSettings(c), s.Wavelet.WaveletKernels);
  Calc_Waveletlayers(s);
}

void SetFilterlayers(Session& s) {
  Controls& c = s.Controls;
  // A Gauss of 0 is replaced by 0.05 so that not every layer width becomes zero. Gauss 0.05, start
  // 1 and step 0.5 give layer 3 a width of 0.05 x (1 + 2 x 0.5) = 0.1.
  if (c.Double("Gauss") == 0) c.SetDouble("Gauss", 0.05);
  const float gauss = static_cast<float>(c.Double("Gauss")), start = static_cast<float>(c.Double("Gaussstart")),
              step = static_cast<float>(c.Double("Gaussstep"));
  for (int l = 1; l <= kWaveletLayers; ++l)
    c.SetDouble(kGaussLayerNames[static_cast<size_t>(l - 1)], gauss * (start + static_cast<float>(l - 1) * step));
  SetGaussian(s);
}

void ComputeMaxRinging(Session& s) { s.Wavelet.Denoise.MaxRinging = MaxRinging(s.Data.StackPlanes, s.Data.StackSizeW, s.Data.StackSizeH); }

void calcstatslayer1(Session& s) {
  // The area is clamped to the layer set's size, so the statistics read only what layer 1 holds.
  const int aw = std::min(s.Wavelet.Area.Width, s.Wavelet.LayerSet.AreaSize()), ah = std::min(s.Wavelet.Area.Height, s.Wavelet.LayerSet.AreaSize());
  Layer1Statistics(s.Wavelet.LayerSet.DetailLayers[1], aw, ah, s.Wavelet.Denoise);
}

// The RxSpinEdit6 value is truncated to an int before it is used.
void DenoiseThresholds(Session& s) { Layer1Thresholds(s.Wavelet.Denoise, static_cast<int>(s.Controls.Double("RxSpinEdit6"))); }

void PreviewLayer(Session& s, int layer) {
  const int w = s.Data.StackSizeW, h = s.Data.StackSizeH;
  const AreaRect r = AreaRect::Of(s.Wavelet.Area, w, h);
  // An empty area, or a layer outside 1..6, draws nothing.
  if (r.Empty() || layer < 1 || layer > kWaveletLayers) return;
  const Controls& c = s.Controls;
  const LayerPreviewSettings st{c.Checked("Colourprocess2"), ReadLumWeights(c), c.Checked("FlipXWave"), c.Checked("FlipYWave")};
  DrawLayer(s.Wavelet.LayerSet.DetailLayers[static_cast<size_t>(layer)], r, w, h, st, s.Finishing.ProcessedImage.DisplayBitmap);
}

std::string AreaStatusText(const Session& s, int x, int y) {
  const ImageDataSection& d = s.Data;
  const int w = d.StackSizeW, h = d.StackSizeH;
  if (x < 0 || y < 0 || x >= w - 10 || y >= h - 10) return {};
  char text[256];
  // The coverage reads 0 when the coverage plane is smaller than the position.
  const float coverage = d.Coverage.Width() > x && d.Coverage.Height() > y ? d.Coverage(x, y) : 0.0f;
  std::snprintf(text, sizeof text, "X=%d Y=%d Stack=%.0f", x, y, static_cast<double>(coverage));
  std::string out = text;
  const GeometryTable& g = s.Stack.GeometryTable;
  if (g.Built() && !g.Empty()) {
    // The cell read for this pixel: the table has the frame's scale.
    const int gx = std::clamp(static_cast<int>(static_cast<long long>(x) * g.Width() / w), 0, g.Width() - 1);
    const int gy = std::clamp(static_cast<int>(static_cast<long long>(y) * g.Height() / h), 0, g.Height() - 1);
    out += " PT=" + std::to_string(g(gx, gy).Points[0]);
  }
  const Controls& c = s.Controls;
  const bool scaled = c.Checked("Resampled") || c.Checked("Drizzling");
  const auto& work = d.WaveletPlanes;
  const Bitmap24& bmp = s.Finishing.ProcessedImage.DisplayBitmap;
  // The raw and user values are left out when Resampled or Drizzling is ticked, or when either
  // buffer is smaller than the position.
  if (!scaled && work[1].Width() > x && work[1].Height() > y && bmp.Width() > x && bmp.Height() > y) {
    const std::uint8_t* p = bmp.Pixel(x, y);
    // The picture bytes are printed in reverse storage order, so the user triple lines up with the
    // raw triple.
    std::snprintf(text, sizeof text, " RGB=raw(%.0f %.0f %.0f) user(%d %d %d)", static_cast<double>(work[0](x, y)),
                  static_cast<double>(work[1](x, y)), static_cast<double>(work[2](x, y)), p[2], p[1], p[0]);
    out += text;
  }
  return out;
}

std::string LayerWeightCaption(double weight, bool moving) {
  char number[32];
  // The weight is rounded to one decimal and ".00" is appended before cutting. 1.0 becomes "1.00"
  // and then "1.0"; 12.0 becomes "12.00" and keeps 4 characters, giving "12.0".
  std::snprintf(number, sizeof number, "%.10g", std::round(weight * 10) / 10);
  const std::string text = std::string(number) + ".00";
  const size_t n = moving || weight >= 10 || weight < 0 ? 4 : 3;
  return text.substr(0, n);
}

void InstallWavelets(Session& s) {
  Controls& c = s.Controls;
  BuildFilterKernel(ReadKernelSettings(c), s.Wavelet.WaveletKernels);
  BuildGaussianKernels(ReadKernelSettings(c), s.Wavelet.WaveletKernels);
  WriteStepCaptions(s);
  // Each handler keeps a reference to s, so the session must outlive the controls' change
  // handlers; the origin of the change is ignored.
  auto on = [&](const std::string& name, std::function<void(Session&)> fn) {
    c.OnChange(name, [&s, fn](Origin) { fn(s); });
  };
  for (const char* n : kGaussLayerNames) on(n, [](Session& ss) { SetGaussian(ss); });
  for (const char* n : kBlurLayerNames) on(n, [](Session& ss) { SetGaussian(ss); });
  on("LinkLayers1", [](Session& ss) { SetGaussian(ss); });
  on("ConvolveMethod", [](Session& ss) {
    if (ss.Controls.Index("ConvolveMethod") == 0) {
      // Linked layers only apply to the Gaussian method, so switching to the filter method unticks
      // them.
      ss.Controls.SetChecked("LinkLayers1", false);
      Setwavelet(ss);
    } else {
      SetGaussian(ss);
    }
    Start_LayerCHange(ss);
  });
  on("Waveletscheme", [](Session& ss) {
    ss.Wavelet.LayersDirty = true;
    WriteStepCaptions(ss);
    Calc_Waveletlayers(ss);
  });
  for (const char* n : {"LevelStep", "Multiplicant"})
    on(n, [](Session& ss) {
      ss.Wavelet.LayersDirty = true;
      WriteStepCaptions(ss);
      // LevelStep and Multiplicant set the Gaussian scales, so those kernels are rebuilt; the 5 x
      // 5 filter does not depend on them.
      if (ss.Controls.Index("ConvolveMethod") == 1) SetGaussian(ss);
      else Calc_Waveletlayers(ss);
    });
  for (const char* n : kShowLayerNames) on(n, [](Session& ss) { Calc_Waveletlayers(ss); });
  for (const char* n : kLayerSliderNames)
    on(n, [](Session& ss) {
      // With linked layers a slider move goes through SetGaussian, which rebuilds the kernels and
      // redecomposes the area.
      if (ss.Controls.Checked("LinkLayers1")) {
        SetGaussian(ss);
        return;
      }
      Start_LayerCHange(ss);
      // Runs whether or not Autoprocessbox is ticked.
      Change_Layers(ss);
    });
  for (const char* n : {"Gauss", "Gaussstart", "Gaussstep"}) on(n, [](Session& ss) { SetFilterlayers(ss); });
  on("Processarea", [](Session& ss) {
    ProcessareaChange(ss);
    Calc_Waveletlayers(ss);
  });
  on("Denoisethreshold", [](Session& ss) {
    // The layer-1 statistics are gathered before the thresholds are derived from them.
    calcstatslayer1(ss);
    DenoiseThresholds(ss);
    Change_Layers(ss);
  });
  on("RxSpinEdit6", [](Session& ss) {
    DenoiseThresholds(ss);
    Change_Layers(ss);
  });
  // The trackbar position is divided by 10 into RxSpinEdit6: a position of 35 becomes 3.5.
  on("NoiseTrackbar", [](Session& ss) { ss.Controls.SetDouble("RxSpinEdit6", ss.Controls.Slider("NoiseTrackbar").Position / 10.0, Origin::User); });
  on("DeringingThreshold", [](Session& ss) {
    // A MaxRinging of 0 means it has not been measured yet, so the stack is scanned only on first
    // use.
    if (ss.Wavelet.Denoise.MaxRinging == 0) ComputeMaxRinging(ss);
    Change_Layers(ss);
  });
  on("RxSpinEdit4", [](Session& ss) {
    // Only the final bitmap is updated; there is no recombination.
    if (HasStack(ss)) Update_FinalBitmap(ss);
  });
  for (const char* n : {"Softthresh", "Dark_side", "Bright_side", "Waveletthresh", "WaveletthreshBright", "Showred",
                        "Showgreen", "Showblue", "FlipXWave", "FlipYWave"})
    on(n, [](Session& ss) { Change_Layers(ss); });
}

}  // namespace lumivane::wavelet
