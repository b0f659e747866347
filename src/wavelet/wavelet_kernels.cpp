/*
 * Turns the wavelet controls into layer steps, captions and convolution kernels. ReadStepScheme
 * feeds LayerStep and LayerCaption. ReadKernelSettings takes one snapshot of the controls, and
 * BuildFilterKernel and BuildGaussianKernels work only from that snapshot, writing into the
 * caller's WaveletKernels. Each builder returns a caption made from the kernels it just wrote.
 */
#include "wavelet/wavelet_kernels.hpp"

#include <algorithm>
#include <cmath>

#include "session/controls.hpp"
#include "session/rounding.hpp"
#include "wavelet/wavelet_controls.hpp"

namespace lumivane::wavelet {

StepScheme ReadStepScheme(const Controls& c) {
  return {c.Index("Waveletscheme") == 0, c.Int("LevelStep"), c.Int("Multiplicant")};
}

int LayerStep(const StepScheme& s, int layer) {
  // Dyadic steps double per layer: layer 1 gives 1 and layer 4 gives 8. In the linear scheme,
  // LevelStep 2 and Multiplicant 3 give 8 at layer 3, and a negative Multiplicant is floored at a
  // step of 1.
  if (s.Dyadic) return 1 << (layer - 1);
  return std::max(1, s.LevelStep + (layer - 1) * s.Multiplicant);
}

std::string LayerCaption(const StepScheme& s, int layer) {
  return std::to_string(layer) + " : " + std::to_string(LayerStep(s, layer));
}

std::string FilterCentreCaption(const WaveletKernels& k) {
  // Index 12 is (x 2, y 2), the centre of the 5 x 5 grid, so the caption shows the normalised
  // centre weight in percent.
  return "centre :" + std::to_string(RoundInt(k.FilterKernel[12] * 100.0)) + " %";
}

std::string GaussianRadiusCaption(const WaveletKernels& k) {
  std::string radii;
  for (int layer = 1; layer <= kWaveletLayers; ++layer) radii += " " + std::to_string(k.GaussRadius[static_cast<size_t>(layer)]);
  return radii;
}

KernelSettings ReadKernelSettings(const Controls& c) {
  KernelSettings st;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) st.Filter[static_cast<size_t>(y * 5 + x)] = c.Int(FilterName(x, y));
  st.MexHat = c.Checked("MexHat");
  st.Multiplicant = c.Int("Multiplicant");
  st.LevelStep = c.Int("LevelStep");
  for (size_t l = 0; l < st.Gauss.size(); ++l) {
    st.Gauss[l] = c.Double(kGaussLayerNames[l]);
    st.Blur[l] = c.Double(kBlurLayerNames[l]);
  }
  return st;
}

// Example: all taps 1 except a centre of 8 sum to 32, so the centre becomes 0.25 and the caption
// reads "centre :25 %".
std::string BuildFilterKernel(const KernelSettings& st, WaveletKernels& k) {
  double sum = 0;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      const float v = static_cast<float>(st.Filter[static_cast<size_t>(y * 5 + x)]);
      k.FilterKernel[static_cast<size_t>(y * 5 + x)] = v;
      sum += v;
    }
  // A zero sum divides by 1 instead, so taps that cancel out are kept as entered rather than
  // producing infinities.
  if (sum == 0) sum = 1;
  for (float& v : k.FilterKernel) v = static_cast<float>(v / sum);
  return FilterCentreCaption(k);
}

std::string BuildGaussianKernels(const KernelSettings& st, WaveletKernels& k) {
  const bool mexHat = st.MexHat;
  const int multiplicant = st.Multiplicant;
  // Scale is the tap spacing in layer units; it starts at no more than 2 and grows by Multiplicant
  // per layer, so LevelStep 1 with Multiplicant 1 gives scales 1, 2, 3 and so on.
  int scale = std::min(st.LevelStep, 2);
  for (int layer = 1; layer <= kWaveletLayers; ++layer) {
    // The cap keeps kKernelHalfWidth - n from going below zero when the taps are mirrored around
    // the centre.
    const int reach = std::min(20 * scale, kKernelHalfWidth);
    int gaussRadius = -1, blurRadius = -1;
    // The 0.03 floor keeps sigma above zero for a width of 0. A blur width of 0 then gives a
    // centre tap of about 2.3 and a tap at n = 1 far below 0.001, so the pre-blur has radius 1 and
    // is close to identity after normalising.
    const double sigma = std::max(2.35 * st.Gauss[static_cast<size_t>(layer - 1)], 0.03);
    const double sigmaBlur = std::max(2.35 * st.Blur[static_cast<size_t>(layer - 1)], 0.03);
    auto& gauss = k.GaussKernels[static_cast<size_t>(layer)];
    auto& blur = k.BlurKernels[static_cast<size_t>(layer)];
    // Clearing first leaves every tap beyond reach at zero when a later layer is narrower than the
    // last build.
    gauss.fill(0.0f);
    blur.fill(0.0f);
    double sumGauss = 0, sumBlur = 0;
    const double pi = 3.14159265358979323846;
    for (int n = reach; n >= 0; --n) {
      // Dividing n by scale evaluates the curve in layer units, so a wider layer spreads the same
      // shape over more taps.
      const float ratio = static_cast<float>(n) / static_cast<float>(scale);
      const float q = ratio * ratio;
      double g = std::exp(-q / (2 * pi * sigma * sigma)) / std::sqrt(2 * pi * sigma);
      if (mexHat)
        g = std::exp(-q / (2 * pi * sigma * sigma)) * (q / (pi * sigma * sigma) - 1) * 2 /
            (std::sqrt(3 * pi * sigma * sigma) * std::pow(pi, 0.25));
      const double gb = std::exp(-q / (2 * pi * sigmaBlur * sigmaBlur)) / std::sqrt(2 * pi * sigmaBlur);
      // n descends: the radius ends as the smallest n > 0 whose tap is below 0.001.
      if (n > 0 && g < 0.001) gaussRadius = n;
      if (n > 0 && gb < 0.001) blurRadius = n;
      gauss[static_cast<size_t>(kKernelHalfWidth + n)] = gauss[static_cast<size_t>(kKernelHalfWidth - n)] =
          static_cast<float>(g);
      blur[static_cast<size_t>(kKernelHalfWidth + n)] = blur[static_cast<size_t>(kKernelHalfWidth - n)] =
          static_cast<float>(gb);
      // The taps at ±n are stored twice, so they count twice in the sum; the centre counts once.
      sumGauss += n == 0 ? g : 2 * g;
      sumBlur += n == 0 ? gb : 2 * gb;
    }
    // Wide kernels never fall below the cut: they reach as far as they were evaluated.
    if (gaussRadius < 0) gaussRadius = reach;
    if (blurRadius < 0) blurRadius = reach;
    // Normalising makes each kernel's taps sum to 1 over its full width.
    for (float& v : gauss) v = static_cast<float>(v / sumGauss);
    for (float& v : blur) v = static_cast<float>(v / sumBlur);
    k.GaussRadius[static_cast<size_t>(layer)] = gaussRadius;
    k.BlurRadius[static_cast<size_t>(layer)] = blurRadius;
    // Scale changes only after the whole layer is built, so layer L uses the scale reached after L
    // - 1 steps.
    scale += multiplicant;
  }
  return GaussianRadiusCaption(k);
}

}  // namespace lumivane::wavelet
