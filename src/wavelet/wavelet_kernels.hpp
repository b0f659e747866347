// The step of each wavelet layer and the kernels of the two filter methods: the user's 5 x 5
// filter and the per-layer Gaussian (or Mexican-hat) kernels with their optional pre-blur.
#pragma once
#include <array>
#include <string>

#include "session/wavelet_types.hpp"

namespace lumivane {
class Controls;
}

namespace lumivane::wavelet {

// What the step and kernel rules read from the wavelet controls.
struct StepScheme {
  bool Dyadic = false;  // Waveletscheme 0
  int LevelStep = 1;
  int Multiplicant = 0;
};
StepScheme ReadStepScheme(const Controls& c);

// Pixels between the taps of layer L = 1..6: 2^(L-1) (dyadic), else LevelStep + (L-1) *
// Multiplicant.
int LayerStep(const StepScheme& s, int layer);
// The caption of layer L's show box: "3 : 4".
std::string LayerCaption(const StepScheme& s, int layer);

// The captions of the kernels: "centre :" + the 5 x 5 kernel's centre in percent + " %";
// the six Gaussian radii, " 2 2 2 2 2 2".
std::string FilterCentreCaption(const WaveletKernels& k);
std::string GaussianRadiusCaption(const WaveletKernels& k);

// What the kernels are built from, read from the controls when they change.
struct KernelSettings {
  std::array<int, 25> Filter{};     // Filter00..Filter44: the tap at (X - 2, Y - 2) at Y * 5 + X
  bool MexHat = false;
  int Multiplicant = 0;
  int LevelStep = 1;
  std::array<double, kWaveletLayers> Gauss{};  // Gausslayer1..6 widths
  std::array<double, kWaveletLayers> Blur{};   // the layers' pre-blur widths
};
KernelSettings ReadKernelSettings(const Controls& c);

// The 5 x 5 kernel from the Filter00..Filter44 values, divided by their sum (by 1 when they
// sum to 0). Returns the centre caption.
std::string BuildFilterKernel(const KernelSettings& st, WaveletKernels& k);

// The Gaussian (MexHat: Mexican-hat) and pre-blur kernels of the six layers from the
// Gausslayer and blur widths; returns the radii for the caption (" 2 2 2 2 2 2").
// A kernel whose taps all stay at or above 0.001 reaches as far as it was evaluated,
// min(20 * scale, 60) taps.
std::string BuildGaussianKernels(const KernelSettings& st, WaveletKernels& k);

}  // namespace lumivane::wavelet
