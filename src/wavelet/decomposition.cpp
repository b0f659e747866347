/*
 * Turns the stack planes into a layered detail decomposition driven by the wavelet controls.
 * ReadLayerSettings gathers each layer's step, weight, visibility and pre-blur, the method and the
 * channel range. PrepareChannels fills the work planes over PrepareRegion's rectangle from the
 * stack planes, shifting red and blue or mixing a luminance into channel 1. Each ComputeLayer call
 * then smooths the work planes with a kernel whose taps are spaced the layer's step apart, stores
 * work minus smooth in that layer's detail planes, and leaves the smooth result in the work planes
 * for the next call to read. SeamMargin and LayerReach give how far these passes read beyond the
 * area.
 */
#include "wavelet/decomposition.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/system_info.hpp"
#include "session/controls.hpp"
#include "session/session.hpp"
#include "wavelet/colour_inputs.hpp"
#include "wavelet/row_kernels.hpp"
#include "wavelet/row_runner.hpp"
#include "wavelet/wavelet_controls.hpp"

namespace lumivane::wavelet {

LayerSettings ReadLayerSettings(const Session& s) { return ReadLayerSettings(s.Controls); }

LayerSettings ReadLayerSettings(const Controls& c) {
  LayerSettings st;
  st.Scheme = ReadStepScheme(c);
  st.Method = c.Index("ConvolveMethod");
  // Linking only applies to method 1, the Gaussian kernels.
  st.Linked = st.Method == 1 && c.Checked("LinkLayers1");
  for (int l = 1; l <= kWaveletLayers; ++l) {
    const size_t i = static_cast<size_t>(l);
    st.Step[i] = LayerStep(st.Scheme, l);
    st.Shown[i] = c.Checked(kShowLayerNames[i - 1]);
    // The slider position is in tenths: 15 gives a weight of 1.5.
    st.Weight[i] = static_cast<float>(c.Slider(kLayerSliderNames[i - 1]).Position / 10.0);
    st.PreBlur[i] = c.Double(kBlurLayerNames[i - 1]) > 0;
  }
  // A mono or LRGB stack works on channel 1 alone; only a colour stack without LRGB runs channels
  // 0 to 2.
  const bool colour = c.Checked("Colourstack") && !c.Checked("LRGB2");
  st.FirstChannel = colour ? 0 : 1;
  st.LastChannel = colour ? 2 : 1;
  // At least one thread and no more than the processors reported, with a count of 0 treated as 1.
  st.Threads = std::clamp(c.Int("Cores"), 1, std::max(1, platform::ProcessorCount()));
  st.ColourStack = c.Checked("Colourstack");
  st.LrgbStack = st.ColourStack && c.Checked("LRGB2");
  st.LuminanceFile = st.LrgbStack && c.Checked("LumiChannelUse");
  // A missing RGBSubpixelShift control counts as off.
  st.SubpixelShifts = c.Has("RGBSubpixelShift") && c.Checked("RGBSubpixelShift");
  st.Show = ReadChannelSwitches(c);
  st.Weights = ReadLumWeights(c);
  st.Denoise = c.Checked("Denoisethreshold");
  st.SoftDenoise = c.Checked("Softthresh");
  st.Dering = c.Checked("DeringingThreshold");
  st.DarkSide = c.Checked("Dark_side");
  st.BrightSide = c.Checked("Bright_side");
  st.DarkThreshold = c.Slider("Waveletthresh").Position;
  st.BrightThreshold = c.Slider("WaveletthreshBright").Position;
  st.Mask = c.Checked("CreateMask") && c.Checked("MaskUsed");
  return st;
}

// The method 0 filter has radius 2; otherwise the Gaussian radius plus any pre-blur radius, times
// the step: radius 3, blur 2, step 4 give 20.
int LayerReach(const LayerSettings& st, const WaveletKernels& k, int layer) {
  const size_t i = static_cast<size_t>(layer);
  if (st.Method == 0) return 2 * st.Step[i];
  return (k.GaussRadius[i] + (st.PreBlur[i] ? k.BlurRadius[i] : 0)) * st.Step[i];
}

int SeamMargin(const LayerSettings& st, const WaveletKernels& k) {
  // Every pass reads the work planes; the first reads the prepared image, which is right
  // everywhere, each later one reads what earlier passes left right only inside the area.
  int margin = 0, first = -1;
  auto pass = [&](int reach) {
    if (first < 0) first = reach;
    margin += reach;
  };
  for (int l = 1; l <= kWaveletLayers; ++l) {
    const size_t i = static_cast<size_t>(l);
    if (st.Method == 0) {
      pass(2 * st.Step[i]);
      continue;
    }
    if (st.PreBlur[i]) pass(k.BlurRadius[i] * st.Step[i]);
    pass(k.GaussRadius[i] * st.Step[i]);
  }
  // The first pass's reach is dropped: passes reaching 2, 4 and 8 give 14 - 2 = 12.
  return margin - first;
}

// The area widened on every side by the largest layer reach, clipped to the image, so the passes
// find prepared pixels wherever they read.
AreaRect PrepareRegion(const WaveletView& s, const LayerSettings& st) {
  const int w = s.Data.StackSizeW, h = s.Data.StackSizeH;
  const AreaRect r = AreaRect::Of(s.Area, w, h);
  int reach = 0;
  for (int l = 1; l <= kWaveletLayers; ++l) reach = std::max(reach, LayerReach(st, s.WaveletKernels, l));
  return {std::max(r.x0 - reach, 0), std::max(r.y0 - reach, 0), std::min(r.x1 + reach, w - 1),
          std::min(r.y1 + reach, h - 1)};
}

void PrepareChannels(const WaveletView& s, const LayerSettings& st, const AreaRect& region) {
  ImageDataSection& d = s.Data;
  const int w = d.StackSizeW, h = d.StackSizeH;
  const auto& R = d.StackPlanes[0];
  const auto& G = d.StackPlanes[1];
  const auto& B = d.StackPlanes[2];
  auto& work = d.WaveletPlanes;
  const ChannelShift rs = s.RgbAlignment.RedShift, bs = s.RgbAlignment.BlueShift;
  auto inside = [w, h](int x, int y) { return x >= 0 && x < w && y >= 0 && y < h; };
  const bool colour = st.ColourStack;
  const bool lrgb = st.LrgbStack;
  const ChannelSwitches show = st.Show;
  const LumWeights lw = st.Weights;
  const bool lumiFile = st.LuminanceFile;
  const RgbAlignment& fine = s.RgbAlignment;
  const bool subpixel = st.SubpixelShifts && (fine.RedFineX != 0 || fine.RedFineY != 0 || fine.BlueFineX != 0 || fine.BlueFineY != 0);
  // With no integer or fine shift, a colour stack can be copied row by row like a mono one.
  const bool unshifted = rs.dx == 0 && rs.dy == 0 && bs.dx == 0 && bs.dy == 0 && !subpixel;
  // A plane at a fractional position, bilinear; 0 where any of the four pixels lies outside.
  auto sample = [&](const FloatPlane& p, double fx, double fy) {
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    // When the lower-right neighbour lies outside, only an exact integer position inside still
    // returns its pixel; anything else gives 0.
    if (!inside(x0, y0) || !inside(x0 + 1, y0 + 1)) return inside(x0, y0) && fx == x0 && fy == y0 ? p(x0, y0) : 0.0f;
    const double ax = fx - x0, ay = fy - y0;
    return static_cast<float>((1 - ay) * ((1 - ax) * p(x0, y0) + ax * p(x0 + 1, y0)) + ay * ((1 - ax) * p(x0, y0 + 1) + ax * p(x0 + 1, y0 + 1)));
  };
  for (int y = region.y0; y <= region.y1; ++y) {
    float* g = work[1].Row(y);
    // Mono stacks, and colour stacks without LRGB or shifts, copy only the region's columns of
    // each row.
    if (!colour || (!lrgb && unshifted)) {
      std::copy(G.Row(y) + region.x0, G.Row(y) + region.x1 + 1, g + region.x0);
      if (colour) {
        std::copy(R.Row(y) + region.x0, R.Row(y) + region.x1 + 1, work[0].Row(y) + region.x0);
        std::copy(B.Row(y) + region.x0, B.Row(y) + region.x1 + 1, work[2].Row(y) + region.x0);
      }
      continue;
    }
    for (int x = region.x0; x <= region.x1; ++x) {
      const int rx = x + rs.dx, ry = y + rs.dy, bx = x + bs.dx, by = y + bs.dy;
      if (lrgb) {
        // A luminance file replaces the mix: channel 1 takes the auxiliary plane unchanged.
        if (lumiFile) {
          g[x] = d.AuxPlane(x, y);
          continue;
        }
        // Red or blue shifted off the image adds nothing and the weights are not rescaled, so edge
        // pixels come out darker.
        double v = 0;
        if (show.Green) v += lw.G * G(x, y);
        if (show.Red && inside(rx, ry)) v += lw.R * R(rx, ry);
        if (show.Blue && inside(bx, by)) v += lw.B * B(bx, by);
        g[x] = static_cast<float>(v);
      } else if (subpixel) {
        g[x] = G(x, y);
        work[0](x, y) = sample(R, rx + fine.RedFineX, ry + fine.RedFineY);
        work[2](x, y) = sample(B, bx + fine.BlueFineX, by + fine.BlueFineY);
      } else {
        g[x] = G(x, y);
        work[0](x, y) = inside(rx, ry) ? R(rx, ry) : 0.0f;
        work[2](x, y) = inside(bx, by) ? B(bx, by) : 0.0f;
      }
    }
  }
}

namespace {

// One channel of one layer: the planes and the reach of the passes.
struct LayerPass {
  FloatPlane& work;
  FloatPlane& scratch;
  FloatPlane& detail;
  AreaRect r;
  // w and h are the full image size used to clip taps; r is the area being written, and detail
  // rows are counted from its top.
  int w, h, step, threads;
};

// scratch = work smoothed along rows with taps[-radius..radius] (rows first..last).
void RowPass(const LayerPass& p, const float* taps, int radius, int first, int last) {
  // Each scratch row holds, for the area's columns, the sum of taps[k] times the work pixel k*step
  // columns away, accumulated in double.
  const int width = p.r.x1 - p.r.x0 + 1;
  RunRows(p.threads, first, last, [&](int y0, int y1, int) {
    std::vector<double> acc(static_cast<size_t>(width));
    for (int y = y0; y <= y1; ++y) {
      std::fill(acc.begin(), acc.end(), 0.0);
      const float* in = p.work.Row(y);
      for (int k = -radius; k <= radius; ++k) {
        const double t = taps[k];
        const int off = k * p.step;
        // Taps that would read past either end of the row are dropped rather than renormalised:
        // with step 2 and k = -2, off is -4 and columns below 4 skip that tap.
        const int xs = std::max(p.r.x0, -off), xe = std::min(p.r.x1, p.w - 1 - off);
        if (xe >= xs) AddScaled(acc.data() + (xs - p.r.x0), in + xs + off, t, xe - xs + 1);
      }
      StoreRow(p.scratch.Row(y) + p.r.x0, acc.data(), width);
    }
  });
}

// The column pass over the area: each pixel's sum of scratch taps goes to `emit`.
template <class Emit>
void ColumnPass(const LayerPass& p, const float* taps, int radius, Emit emit) {
  const int width = p.r.x1 - p.r.x0 + 1;
  // Reads only scratch, so emit may overwrite work rows of the area without disturbing later sums.
  RunRows(p.threads, p.r.y0, p.r.y1, [&](int y0, int y1, int) {
    std::vector<double> acc(static_cast<size_t>(width));
    for (int y = y0; y <= y1; ++y) {
      std::fill(acc.begin(), acc.end(), 0.0);
      for (int k = -radius; k <= radius; ++k) {
        const int yy = y + k * p.step;
        // Rows outside the image are skipped, as columns are in the row pass.
        if (yy < 0 || yy >= p.h) continue;
        AddScaled(acc.data(), p.scratch.Row(yy) + p.r.x0, taps[k], width);
      }
      emit(y, acc.data());
    }
  });
}

// Rows of the area and of the kernel's reach along rows, then the column pass; each output
// pixel's sum goes to `emit`.
template <class Emit>
void SeparablePass(const LayerPass& p, const float* taps, int radius, Emit emit) {
  // The column pass reads scratch rows up to radius*step above and below the area, so the row pass
  // covers those rows too, clipped to the image.
  RowPass(p, taps, radius, std::max(p.r.y0 - radius * p.step, 0), std::min(p.r.y1 + radius * p.step, p.h - 1));
  ColumnPass(p, taps, radius, emit);
}

// With preBlur, work is first blurred over the area and written back; the Gaussian pass then
// splits work into smooth and detail.
void GaussianLayer(const LayerPass& p, const WaveletKernels& k, int layer, bool preBlur, bool linked, float weight) {
  const size_t l = static_cast<size_t>(layer);
  if (preBlur)
    SeparablePass(p, k.BlurKernels[l].data() + kKernelHalfWidth, k.BlurRadius[l], [&](int y, const double* sum) {
      float* out = p.work.Row(y) + p.r.x0;
      for (int x = 0; x <= p.r.x1 - p.r.x0; ++x) out[x] = static_cast<float>(sum[x]);
    });
  SeparablePass(p, k.GaussKernels[l].data() + kKernelHalfWidth, k.GaussRadius[l], [&](int y, const double* sum) {
    float* work = p.work.Row(y) + p.r.x0;
    // Detail planes are indexed from the area's corner: row y - y0, column x - x0.
    float* det = p.detail.Row(y - p.r.y0);
    for (int x = 0; x <= p.r.x1 - p.r.x0; ++x) {
      const float smooth = static_cast<float>(sum[x]);
      const float d = work[x] - smooth;
      det[x] = d;
      // Linked layers put the weighted detail back into work, so the next layer is computed from
      // the sharpened image.
      work[x] = linked ? smooth + d * weight : smooth;
    }
  });
}

// Layers without a pre-blur, all channels at once in two sweeps over the area: first every
// band smooths its rows (the row pass of the rows its column pass reads, into a buffer of
// its own) and parks the smoothed value in the detail plane; then, once no band reads the
// work planes any more, detail and work planes take their values. The sums are those of
// the separate passes above, in the same order.
void FusedLayer(const WaveletView& s, const LayerSettings& st, int layer, const AreaRect& r) {
  ImageDataSection& d = s.Data;
  const WaveletKernels& k = s.WaveletKernels;
  const size_t l = static_cast<size_t>(layer);
  const int w = d.StackSizeW, h = d.StackSizeH, step = st.Step[l], width = r.x1 - r.x0 + 1;
  const bool filter = st.Method == 0;
  // Method 0 uses the 5x5 filter kernel, radius 2 in both directions.
  const int radius = filter ? 2 : k.GaussRadius[l];
  const float* taps = k.GaussKernels[l].data() + kKernelHalfWidth;
  RunRows(st.Threads, r.y0, r.y1, [&](int y0, int y1, int) {
    // Per-thread buffers survive between calls and are only resized, so each band does not
    // allocate again.
    static thread_local std::vector<double> acc;
    static thread_local std::vector<float> rows;
    acc.resize(static_cast<size_t>(width));
    // A band's column pass needs the row-smoothed rows from radius*step above its first row to as
    // far below its last, clipped to the image.
    const int ys = std::max(y0 - radius * step, 0), ye = std::min(y1 + radius * step, h - 1);
    if (!filter) rows.resize(static_cast<size_t>(ye - ys + 1) * static_cast<size_t>(width));
    for (int c = st.FirstChannel; c <= st.LastChannel; ++c) {
      const FloatPlane& work = d.WaveletPlanes[static_cast<size_t>(c)];
      FloatPlane& detail = s.LayerSet.DetailLayers[l][static_cast<size_t>(c)];
      if (filter) {
        for (int y = y0; y <= y1; ++y) {
          std::fill(acc.begin(), acc.end(), 0.0);
          // Shifted so that a is indexed by image column.
          double* a = acc.data() - r.x0;
          for (int i = -2; i <= 2; ++i) {
            const int off = i * step;
            const int xs = std::max(r.x0, -off), xe = std::min(r.x1, w - 1 - off);
            for (int j = -2; j <= 2; ++j) {
              // j is the row offset and i the column offset: i = 1, j = -2 reads entry 3.
              const double t = k.FilterKernel[static_cast<size_t>((j + 2) * 5 + (i + 2))];
              const int yy = y + j * step;
              // Zero taps and rows outside the image are skipped.
              if (!(t > 0) || yy < 0 || yy >= h) continue;
              if (xe >= xs) AddScaled(a + xs, work.Row(yy) + xs + off, t, xe - xs + 1);
            }
          }
          StoreRow(detail.Row(y - r.y0), acc.data(), width);
        }
        continue;
      }
      for (int y = ys; y <= ye; ++y) {
        std::fill(acc.begin(), acc.end(), 0.0);
        const float* in = work.Row(y);
        for (int t = -radius; t <= radius; ++t) {
          const int off = t * step;
          const int xs = std::max(r.x0, -off), xe = std::min(r.x1, w - 1 - off);
          if (xe >= xs) AddScaled(acc.data() + (xs - r.x0), in + xs + off, taps[t], xe - xs + 1);
        }
        // Buffer rows are counted from ys, the first row this band smooths.
        StoreRow(rows.data() + static_cast<size_t>(y - ys) * static_cast<size_t>(width), acc.data(), width);
      }
      for (int y = y0; y <= y1; ++y) {
        std::fill(acc.begin(), acc.end(), 0.0);
        for (int t = -radius; t <= radius; ++t) {
          const int yy = y + t * step;
          if (yy < 0 || yy >= h) continue;
          AddScaled(acc.data(), rows.data() + static_cast<size_t>(yy - ys) * static_cast<size_t>(width), taps[t], width);
        }
        StoreRow(detail.Row(y - r.y0), acc.data(), width);
      }
    }
  });
  // Linking is not used for the method 0 filter; a hidden layer reinjects with weight 0.
  const bool linked = st.Linked && !filter;
  const float weight = st.Shown[l] ? st.Weight[l] : 0.0f;
  RunRows(st.Threads, r.y0, r.y1, [&](int y0, int y1, int) {
    for (int c = st.FirstChannel; c <= st.LastChannel; ++c)
      for (int y = y0; y <= y1; ++y) {
        float* work = d.WaveletPlanes[static_cast<size_t>(c)].Row(y) + r.x0;
        float* det = s.LayerSet.DetailLayers[l][static_cast<size_t>(c)].Row(y - r.y0);
        for (int x = 0; x < width; ++x) {
          // The detail plane still holds the smooth value from the first sweep; it is replaced by
          // work minus smooth.
          const float smooth = det[x];
          const float dd = work[x] - smooth;
          det[x] = dd;
          work[x] = linked ? smooth + dd * weight : smooth;
        }
      }
  });
}

}  // namespace

void ComputeLayer(const WaveletView& s, const LayerSettings& st, int layer) {
  ImageDataSection& d = s.Data;
  const AreaRect r = AreaRect::Of(s.Area, d.StackSizeW, d.StackSizeH);
  // An empty area computes nothing and leaves the planes as they were.
  if (r.Empty()) return;
  const size_t l = static_cast<size_t>(layer);
  // Only the Gaussian method with a pre-blur takes the separate passes; everything else goes
  // through the fused sweeps.
  if (st.Method == 0 || !st.PreBlur[l]) {
    FusedLayer(s, st, layer, r);
    return;
  }
  const float weight = st.Shown[l] ? st.Weight[l] : 0.0f;
  for (int c = st.FirstChannel; c <= st.LastChannel; ++c) {
    const size_t ci = static_cast<size_t>(c);
    // All channels share one scratch plane, so they are processed one after the other.
    LayerPass p{d.WaveletPlanes[ci], d.WaveletScratch, s.LayerSet.DetailLayers[l][ci], r, d.StackSizeW, d.StackSizeH,
                st.Step[l], st.Threads};
    GaussianLayer(p, s.WaveletKernels, layer, true, st.Linked, weight);
  }
}

}  // namespace lumivane::wavelet
