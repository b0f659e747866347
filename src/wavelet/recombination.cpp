/*
 * Rebuilds the sharpened image from the wavelet layers, then turns it into the display picture and
 * the 16-bit image. Recombine adds, row by row, the residual and each shown detail layer times its
 * weight into the result planes. It can also apply layer-1 denoise thresholds, an AuxPlane mask
 * and deringing against the stack's local deviation. DisplayPass maps the result planes through
 * the gamma table, stretch, balance, colour tools and black-and-white into DisplayBitmap and
 * Processed16 over an update rectangle. It counts histograms per band of rows and merges them at
 * the end.
 */
#include "wavelet/recombination.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "session/controls.hpp"
#include "session/rounding.hpp"
#include "session/session.hpp"
#include "wavelet/colour_inputs.hpp"
#include "wavelet/row_kernels.hpp"
#include "wavelet/row_runner.hpp"

namespace lumivane::wavelet {

namespace {

double Position(const Controls& c, const char* name) { return c.Slider(name).Position; }


// Rounded and clamped; the argument is clamped first so that rounding stays in range.
std::uint8_t Byte(double v) { return static_cast<std::uint8_t>(std::clamp(RoundEven(std::clamp(v, -1.0, 256.0)), 0, 255)); }
// The value is clamped before rounding, so 70000 stores 65535 and -3 stores 0.
std::uint16_t Deep(double v) { return static_cast<std::uint16_t>(RoundEven(std::clamp(v, 0.0, 65535.0))); }

// Histograms of one band of rows, merged after the pass.
using Counts = std::array<std::array<std::int32_t, kDisplayHistogramBins>, 4>;

// Values outside 0..255 are not counted at all.
void Count(std::array<std::int32_t, kDisplayHistogramBins>& h, double v) {
  if (v >= 0 && v <= 255) ++h[static_cast<size_t>(RoundEven(v))];
}

}  // namespace

DisplayInputs ReadDisplayInputs(const Session& s) {
  const Controls& c = s.Controls;
  DisplayInputs in;
  // Contrast is the slider position / 250 and brightness the position / 4.
  in.Contrast = Position(c, "ContrastSlider") / 250.0;
  in.Brightness = Position(c, "Brightnessslider") / 4.0;
  in.Low = s.Stack.StackImage.StackLow;
  in.High = s.Stack.StackImage.StackHigh;
  for (int k = 0; k < 3; ++k) {
    // The stretch arrays are indexed 1..3 for channels 0..2.
    const float lo = s.Finishing.StretchBounds.StretchLow[static_cast<size_t>(k + 1)];
    const float hi = s.Finishing.StretchBounds.StretchHigh[static_cast<size_t>(k + 1)];
    in.StretchLow[static_cast<size_t>(k)] = lo;
    // Example: low = high = 10 stores a high of 11, which keeps the later division by the range
    // finite.
    in.StretchHigh[static_cast<size_t>(k)] = hi > lo ? hi : lo + 1;  // an empty range is one unit wide
  }
  const char* offsets[3] = {"RedSlider", "GreenSlider", "blueslider"};
  const char* factors[3] = {"Rbalance", "Gbalance", "Bbalance"};
  for (size_t k = 0; k < 3; ++k) {
    in.Offset[k] = Position(c, offsets[k]);
    in.Factor[k] = c.Double(factors[k]);
  }
  in.Hue = Position(c, "HueSlider") / 100.0;
  in.Sat = Position(c, "SaturationSlider") / 100.0;
  in.Light = Position(c, "Lightnessslider") / 100.0;
  in.Colourise = c.Checked("Colourizing");
  // These slider positions are per mille of 255, so 500 gives 127.5.
  in.ColouriseRgb = {Position(c, "RedLRGBSlider") / 1000.0 * 255, Position(c, "GreenLRGBSlider") / 1000.0 * 255,
                     Position(c, "BLueLRGBSlider") / 1000.0 * 255};
  in.BlackWhite = c.Checked("CreateBW");
  in.Show = ReadChannelSwitches(c);
  in.Weights = ReadLumWeights(c);
  // The mask needs both checkboxes and an AuxPlane at least as wide as the stack.
  in.Mask = c.Checked("CreateMask") && c.Checked("MaskUsed") && s.Data.AuxPlane.Width() >= s.Data.StackSizeW;
  in.GammaMasking = s.Finishing.GammaMaskMarker == 1001;
  in.FlipX = c.Checked("FlipXWave");
  in.FlipY = c.Checked("FlipYWave");
  return in;
}

// The result sums the absolute differences across the 5 x 5 window around the pixel and divides by
// 16. It is 0 unless 3 <= x <= w - 3 and 3 <= y <= h - 3; with w = 10, only x = 3..7 qualify.
float LocalDeviation(const FloatPlane& plane, int w, int h, int x, int y) {
  if (!(2 < x && 2 < y && x + 2 < w && y + 2 < h)) return 0.0f;
  const float centre = plane(x, y);
  double sum = 0;
  for (int j = -2; j <= 2; ++j) {
    const float* row = plane.Row(y + j);
    for (int i = -2; i <= 2; ++i) sum += std::fabs(centre - row[x + i]);
  }
  return static_cast<float>(sum / 16.0);
}

void Recombine(const WaveletView& s, const LayerSettings& st) {
  ImageDataSection& d = s.Data;
  const int w = d.StackSizeW, h = d.StackSizeH;
  const AreaRect r = AreaRect::Of(s.Area, w, h);
  // An empty area leaves the result planes untouched.
  if (r.Empty()) return;
  const bool denoise = st.Denoise;
  const bool soft = st.SoftDenoise;
  const bool dering = st.Dering;
  const bool dark = st.DarkSide, bright = st.BrightSide;
  const double ringing = s.Denoise.MaxRinging / 100.0;
  const double tDark = (300 - st.DarkThreshold) / 10.0 * ringing;
  // Example: MaxRinging 50 and a slider at 100 give 0.5 x (300 - 100) / 10 = 10.
  const double tBright = (300 - st.BrightThreshold) / 10.0 * ringing;
  const bool mask = st.Mask && d.AuxPlane.Width() >= w;
  const int width = r.x1 - r.x0 + 1;
  for (int ch = st.FirstChannel; ch <= st.LastChannel; ++ch) {
    const size_t ci = static_cast<size_t>(ch);
    const ChannelDenoiseStats& stats = s.Denoise.DenoiseStats[ci];
    const FloatPlane& work = d.WaveletPlanes[ci];
    const FloatPlane& stack = d.StackPlanes[ci];
    auto& layers = s.LayerSet.DetailLayers;
    FloatPlane& result = s.LayerSet.ResultPlanes()[ci];
    RunRows(st.Threads, r.y0, r.y1, [&](int y0, int y1, int) {
      // Row by row: the residual, then each layer in order, weighted.
      std::vector<double> acc(static_cast<size_t>(width));
      std::vector<float> thresholded(static_cast<size_t>(width));
      for (int y = y0; y <= y1; ++y) {
        const int ay = y - r.y0;
        const float* base = work.Row(y) + r.x0;
        LoadRow(acc.data(), base, width);
        for (int l = 1; l <= kWaveletLayers; ++l) {
          // A hidden layer adds nothing, not even at weight 1.
          if (!st.Shown[static_cast<size_t>(l)]) continue;
          const float* k = layers[static_cast<size_t>(l)][ci].Row(ay);
          if (l == 1 && denoise) {
            for (int x = 0; x < width; ++x) {
              float v = k[x];
              if (v != 0) {
                // Soft denoise shrinks values toward zero. Example with Low -0.02 and High 0.02:
                // -0.05 becomes -0.03, 0.01 becomes 0, and 0.05 becomes 0.03. Hard denoise zeroes
                // only values strictly between Low and High.
                if (soft) v = v <= stats.Low ? v - stats.Low : (v <= stats.High ? 0.0f : v - stats.High);
                else if (v > stats.Low && v < stats.High) v = 0;
              }
              thresholded[static_cast<size_t>(x)] = v;
            }
            // The thresholds go into a scratch row, so the stored layer 1 stays unchanged.
            k = thresholded.data();
          }
          const double wgt = st.Weight[static_cast<size_t>(l)];
          if (mask) {
            const float* m = d.AuxPlane.Row(y) + r.x0;
            // The effective weight is 1 + (wgt - 1) x mask. A mask of 0 keeps the layer at weight
            // 1, and with wgt 3 a mask of 0.5 gives 2.
            for (int x = 0; x < width; ++x) acc[static_cast<size_t>(x)] += ((wgt - 1) * m[x] + 1) * k[x];
          } else {
            AddScaled(acc.data(), k, wgt, width);
          }
        }
        if (dering) {
          for (int x = 0; x < width; ++x) {
            double& j = acc[static_cast<size_t>(x)];
            const double b = base[x];
            const double dev = LocalDeviation(stack, w, h, x + r.x0, y);
            // Where the deviation tops the threshold, a result that overshoots the residual is
            // pulled back toward it. Example: tDark 10, dev 30.3, b 100 and j 80 give a divisor of
            // 3.001 and j of about 93.3. After the dark pull j is still below b, so the bright
            // rule cannot fire on the same pixel.
            if (dark && dev > tDark && j < b) j = b + (j - b) / (dev / (tDark + 0.1) + 0.001);
            if (bright && dev > tBright && j > b) j = b + (j - b) / (dev / (tBright + 0.1) + 0.001);
          }
        }
        StoreRow(result.Row(ay), acc.data(), width);
      }
    });
  }
}

int UpdateMargin(const LayerSettings& st, const WaveletKernels& k) {
  // Example: Multiplicant 2 and LevelStep 1 give 11 + 3 = 14, unless SeamMargin is larger.
  return std::max(RoundInt(5.0 * st.Scheme.Multiplicant + st.Scheme.LevelStep) + 3, SeamMargin(st, k));
}

AreaRect UpdateRect(const AreaRect& a, int w, int h, int margin) {
  // A side lying on the image edge stays put, and every other side moves inward by the margin.
  // Example: w = 100, x0 = 20..x1 = 99 and margin 14 give 34..99.
  return {a.x0 == 0 ? 0 : a.x0 + margin, a.y0 == 0 ? 0 : a.y0 + margin, a.x1 == w - 1 ? a.x1 : a.x1 - margin,
          a.y1 == h - 1 ? a.y1 : a.y1 - margin};
}

namespace {

// Steps 1-4 of one channel: the display value (before the byte's rounding). Kept in
// locals of each band so that the byte stores cannot make the compiler reload them.
struct Tone {
  const double* lut;
  double low, scale, brightness, stretchLow, stretchRange, offset, factor;
  bool masking;
  // The value is scaled from low into table indices, clamped, rounded and clamped again. Example:
  // low 0 and scale 10 turn 12.34 into index 123, and anything below low into index 0.
  int Index(double v) const { return std::clamp(RoundEven(std::clamp((v - low) * scale, -1.0, 65000.0)), 0, 64999); }
  double FromIndex(int idx, double m) const {
    const double g = lut[idx] * 255;
    double out = g + brightness;
    // Gamma masking blends between the gamma output (mask 1) and the linear idx / 255 (mask 0).
    if (masking) out = (g - idx / 255.0) * m + idx / 255.0 + brightness;
    // The stretch caps only from above, so negative values pass through to the offset and factor.
    out = (out - stretchLow) / stretchRange * 255;
    if (out > 255) out = 255;
    return (offset + out) * factor;
  }
  double operator()(double v, double m) const { return FromIndex(Index(v), m); }
};

// Without the gamma masking a channel's value depends on the table index alone: the
// value, its 16-bit sample and its byte are looked up per index, worked out once a pass.
struct ToneTable {
  std::vector<double> value;
  std::vector<std::uint16_t> deep;
  std::vector<std::uint8_t> byte;
};

// Each tone reads its own channel's gamma row. Masking is on only when the mask and gamma masking
// are both set.
std::array<Tone, 3> MakeTones(const DisplayInputs& inputs, const GammaLUT& gamma, double toneScale) {
  std::array<Tone, 3> tones;
  for (size_t c = 0; c < 3; ++c)
    tones[c] = {gamma[static_cast<int>(c)].data(), inputs.Low, toneScale, inputs.Brightness, inputs.StretchLow[c],
                inputs.StretchHigh[c] - inputs.StretchLow[c], inputs.Offset[c], inputs.Factor[c],
                inputs.Mask && inputs.GammaMasking};
  return tones;
}

// The tables of the channels shown (green alone for a grey stack).
void BuildToneTables(std::array<ToneTable, 3>& tables, const std::array<Tone, 3>& tones, bool colourStack, int threads) {
  // A grey stack fills only green's table, and the red and blue tables stay empty; ShowRows reads
  // them only for colour stacks.
  const int first = colourStack ? 0 : 1, last = colourStack ? 2 : 1;
  for (int c = first; c <= last; ++c) {
    ToneTable& tt = tables[static_cast<size_t>(c)];
    tt.value.resize(65000);
    tt.deep.resize(65000);
    tt.byte.resize(65000);
  }
  // Tables are built only when masking is off, so passing m = 0 to FromIndex changes nothing.
  RunRows(threads, 0, 64999, [&](int i0, int i1, int) {
    for (int c = first; c <= last; ++c) {
      ToneTable& tt = tables[static_cast<size_t>(c)];
      const Tone& tone = tones[static_cast<size_t>(c)];
      for (int i = i0; i <= i1; ++i) {
        const double v = tone.FromIndex(i, 0.0);
        const std::uint16_t dv = Deep(v * 255);
        tt.value[static_cast<size_t>(i)] = v;
        tt.deep[static_cast<size_t>(i)] = dv;
        // A grey picture shows the 16-bit sample's byte, a colour one the value's.
        tt.byte[static_cast<size_t>(i)] = colourStack ? Byte(v) : Byte(dv / 255.0);
      }
    }
  });
}

// Everything a band of rows reads and writes.
struct DisplayBand {
  const WaveletView& s;
  const DisplayInputs& inputs;
  const std::array<Tone, 3>& tones;
  const std::array<ToneTable, 3>& tables;
  AreaRect r, u;          // the processing area and the rectangle updated
  int width, height;      // of the stack
  double toneScale;
  bool colourStack, lrgbStack, anyTool, tabled;
};

// Rows y0..y1 of the display picture and the 16-bit image, and their histograms.
void ShowRows(const DisplayBand& band, int y0, int y1, Counts& hist) {
  const WaveletView& s = band.s;
  ImageDataSection& d = s.Data;
  const AreaRect r = band.r, u = band.u;
  const auto& gamma = s.GammaLUT;
  const auto& result = s.LayerSet.ResultPlanes();
  Bitmap24& bmp = s.ProcessedImage.DisplayBitmap;
  Image16& deep = d.Processed16;
  const ChannelShift rs = s.RgbAlignment.RedShift, bs = s.RgbAlignment.BlueShift;
  const bool tabled = band.tabled;
  // Everything the loop reads, as locals of the band (see Tone).
  const DisplayInputs in = band.inputs;
  const bool colour = band.colourStack, lrgb = band.lrgbStack, tools = band.anyTool;
  const double sc = band.toneScale;
  const int w = band.width, h = band.height;
  const Tone red = band.tones[0], green = band.tones[1], blue = band.tones[2];
  const bool showRed = in.Show.Red, showGreen = in.Show.Green, showBlue = in.Show.Blue;
  const FloatPlane &resultRed = result[0], &resultGreen = result[1], &resultBlue = result[2];
  const ToneTable &tr = band.tables[0], &tg = band.tables[1], &tb = band.tables[2];
  for (int y = y0; y <= y1; ++y) {
    const int dy = in.FlipY ? h - 1 - y : y;
    std::uint8_t* brow = bmp.Row(dy);
    std::uint16_t* drow = deep.Row(dy);
    const int ay = y - r.y0;
    // Histograms count only pixels with 5 <= x <= w - 5 and 5 <= y <= h - 5.
    const bool histRow = y >= 5 && y <= h - 5;
    for (int x = u.x0; x <= u.x1; ++x) {
      const int dx = in.FlipX ? w - 1 - x : x;
      std::uint8_t* px = brow + 3 * dx;   // B G R
      std::uint16_t* pd = drow + 3 * dx;  // R G B
      const int ax = x - r.x0;
      const bool histPixel = histRow && x >= 5 && x <= w - 5;
      const double m = in.Mask ? d.AuxPlane(x, y) : 0.0;
      std::array<double, 3> val{};
      if (lrgb) {
        // LRGB takes its lightness from result plane 1 through the green gamma and stretch, and
        // its colour from the unsharpened stack's channel ratios. Red and blue are read at their
        // shifted positions and count as 0 outside the image. Example: ratios 0.2, 0.4, 0.4 with
        // lv 100 give 60, 120, 120 before offset and factor.
        const int idx = std::clamp(RoundEven(std::clamp((result[1](ax, ay) - in.Low) * sc, -1.0, 65000.0)), 0, 64999);
        double lv = gamma[1][static_cast<size_t>(idx)] * 255 + in.Brightness;
        lv = (lv - in.StretchLow[1]) / (in.StretchHigh[1] - in.StretchLow[1]) * 255;
        const int rx = x + rs.dx, ry = y + rs.dy, bx = x + bs.dx, by = y + bs.dy;
        const double cr = rx >= 0 && rx < w && ry >= 0 && ry < h ? d.StackPlanes[0](rx, ry) : 0.0;
        const double cg = d.StackPlanes[1](x, y);
        const double cb = bx >= 0 && bx < w && by >= 0 && by < h ? d.StackPlanes[2](bx, by) : 0.0;
        const double sum = cr + cg + cb + 1e-6;
        const double q[3] = {cr / sum, cg / sum, cb / sum};
        for (size_t k = 0; k < 3; ++k) {
          val[k] = (q[k] * 3 * lv + in.Offset[k]) * in.Factor[k];
          px[2 - k] = Byte(val[k]);
          pd[k] = Deep(val[k] * 255);
        }
      } else if (colour && tabled) {
        // The tables give the same value, 16-bit sample and byte that Tone would compute, without
        // the arithmetic.
        const int ig = green.Index(resultGreen(ax, ay)), ir = red.Index(resultRed(ax, ay)),
                  ib = blue.Index(resultBlue(ax, ay));
        val[0] = tr.value[static_cast<size_t>(ir)];
        val[1] = tg.value[static_cast<size_t>(ig)];
        val[2] = tb.value[static_cast<size_t>(ib)];
        pd[0] = tr.deep[static_cast<size_t>(ir)];
        pd[1] = tg.deep[static_cast<size_t>(ig)];
        pd[2] = tb.deep[static_cast<size_t>(ib)];
        px[2] = showRed ? tr.byte[static_cast<size_t>(ir)] : 0;
        px[1] = showGreen ? tg.byte[static_cast<size_t>(ig)] : 0;
        px[0] = showBlue ? tb.byte[static_cast<size_t>(ib)] : 0;
      } else if (colour) {
        val[1] = green(resultGreen(ax, ay), m);
        val[0] = red(resultRed(ax, ay), m);
        val[2] = blue(resultBlue(ax, ay), m);
        pd[0] = Deep(val[0] * 255);
        pd[1] = Deep(val[1] * 255);
        pd[2] = Deep(val[2] * 255);
        // A hidden channel is zeroed only in the bitmap; the 16-bit image keeps all three.
        px[2] = showRed ? Byte(val[0]) : 0;
        px[1] = showGreen ? Byte(val[1]) : 0;
        px[0] = showBlue ? Byte(val[2]) : 0;
      } else {
        double v;
        std::uint16_t g;
        if (tabled) {
          const int ig = green.Index(resultGreen(ax, ay));
          v = tg.value[static_cast<size_t>(ig)];
          g = tg.deep[static_cast<size_t>(ig)];
          px[0] = px[1] = px[2] = tg.byte[static_cast<size_t>(ig)];
        } else {
          v = green(resultGreen(ax, ay), m);
          g = Deep(v * 255);
          // The byte is taken from the 16-bit sample, matching what the tables store for grey.
          px[0] = px[1] = px[2] = Byte(g / 255.0);
        }
        // The grey histogram counts the green value before any colourising or tools.
        if (histPixel) Count(hist[DisplayHistograms::kGreen], v);
        pd[0] = pd[1] = pd[2] = g;
        if (in.Colourise) {
          const Hsv cc = RgbToHsv(in.ColouriseRgb[0], in.ColouriseRgb[1], in.ColouriseRgb[2]);
          const double grey = g / 255.0;
          // Saturation fades to zero above a grey of 220. Example: a grey of 240 keeps 15/35 of
          // the chosen colour's saturation.
          const double sat = grey < 220 ? cc.S : (255 - grey) * cc.S / 35;
          const auto rgb = HsvToRgb(cc.H, sat, grey);
          for (size_t k = 0; k < 3; ++k) {
            px[2 - k] = Byte(rgb[k]);
            pd[k] = Deep(rgb[k] * 255);
          }
        }
        if (tools && (px[0] | px[1] | px[2]) != 0) {
          const Hsv p = RgbToHsv(px[2], px[1], px[0]);
          // On grey pixels the hue and saturation sliders set absolute values, 0.5 + slider / 2,
          // and only the value comes from the pixel. Black pixels are skipped.
          const auto rgb = HsvToRgb(std::clamp(0.5 + in.Hue / 2, 0.0, 1.0), std::clamp(0.5 + in.Sat / 2, 0.0, 1.0),
                                    std::clamp(p.V + in.Light * 255, 0.0, 255.0));
          for (size_t k = 0; k < 3; ++k) {
            px[2 - k] = Byte(rgb[k]);
            pd[k] = Deep(rgb[k] * 255);
          }
        }
        // Grey pixels skip the colour histograms and black-and-white below.
        continue;
      }
      // Colour and LRGB: the colour tools, the histograms, black and white.
      if (tools && val[0] + val[1] + val[2] > 0) {
        const Hsv p = RgbToHsv(val[0], val[1], val[2]);
        // On colour pixels the hue and saturation sliders shift the pixel's own values, clamped to
        // 0..1, and lightness adds slider x 255.
        const auto rgb = HsvToRgb(std::clamp(p.H + in.Hue, 0.0, 1.0), std::clamp(p.S + in.Sat, 0.0, 1.0),
                                  std::clamp(p.V + in.Light * 255, 0.0, 255.0));
        for (size_t k = 0; k < 3; ++k) {
          val[k] = rgb[k];
          px[2 - k] = Byte(rgb[k]);
          pd[k] = Deep(rgb[k] * 255);
        }
      }
      // Histograms are counted after the colour tools but before black-and-white.
      if (histPixel) {
        for (size_t k = 0; k < 3; ++k) Count(hist[k], val[k]);
        Count(hist[DisplayHistograms::kLuminance], RoundEven(std::clamp(0.11 * val[2] + 0.59 * val[1] + 0.29 * val[0], -1.0, 256.0)));
      }
      if (in.BlackWhite) {
        // Only shown channels contribute, weighted by the luminance weights and clamped to 0..255.
        double yv = (in.Show.Green ? val[1] * in.Weights.G : 0) + (in.Show.Red ? val[0] * in.Weights.R : 0) +
                    (in.Show.Blue ? val[2] * in.Weights.B : 0);
        yv = std::clamp(yv, 0.0, 255.0);
        px[0] = px[1] = px[2] = Byte(yv);
        pd[0] = pd[1] = pd[2] = Deep(yv * 255);
      }
    }
  }
}

// Adds every band's counts into the cleared histograms. A grey stack then copies green into red,
// blue and luminance.
void MergeHistograms(const std::vector<Counts>& counts, bool colourStack, DisplayHistograms& out) {
  for (const Counts& cs : counts)
    for (size_t k = 0; k < 4; ++k)
      for (size_t b = 0; b < kDisplayHistogramBins; ++b) out.Counts[k][b] += cs[k][b];
  if (!colourStack) {
    // A grey image shows the same histogram in every channel.
    auto& hs = out.Counts;
    hs[DisplayHistograms::kRed] = hs[DisplayHistograms::kBlue] = hs[DisplayHistograms::kLuminance] =
        hs[DisplayHistograms::kGreen];
  }
}

}  // namespace

void DisplayPass(const WaveletView& s, const LayerSettings& st, const DisplayInputs& inputs, const AreaRect& u) {
  ImageDataSection& d = s.Data;
  const int width = d.StackSizeW, height = d.StackSizeH;
  const AreaRect r = AreaRect::Of(s.Area, width, height);
  // The histograms are cleared even when nothing is drawn.
  s.DisplayHistograms.Clear();
  if (u.Empty() || r.Empty()) return;
  // Maps Low..High onto 0..65000 table indices times the contrast. Example: Low 0, High 1000 and
  // contrast 1 give about 65.
  const double toneScale = 65000.0 * inputs.Contrast / ((inputs.High - inputs.Low) + 1e-6);
  const bool anyTool = inputs.Hue != 0 || inputs.Sat != 0 || inputs.Light != 0;
  const int bands = std::max(st.Threads, 1);
  std::vector<Counts> counts(static_cast<size_t>(bands) + 1);
  for (auto& cs : counts)
    for (auto& hh : cs) hh.fill(0);

  const std::array<Tone, 3> tones = MakeTones(inputs, s.GammaLUT, toneScale);
  // Tables are skipped for LRGB, and for gamma masking, where a value depends on the pixel's mask
  // as well as its index.
  const bool tabled = !(inputs.Mask && inputs.GammaMasking) && !st.LrgbStack;
  std::array<ToneTable, 3> tables;
  if (tabled) BuildToneTables(tables, tones, st.ColourStack, st.Threads);

  const DisplayBand band{s, inputs, tones, tables, r, u, width, height, toneScale, st.ColourStack, st.LrgbStack, anyTool,
                         tabled};
  // Each band writes its own rows and counts into its own entry, selected by the band index.
  RunRows(st.Threads, u.y0, u.y1,
          [&](int y0, int y1, int b) { ShowRows(band, y0, y1, counts[static_cast<size_t>(b)]); });
  MergeHistograms(counts, st.ColourStack, s.DisplayHistograms);
}

}  // namespace lumivane::wavelet
