// The planes and state the wavelet passes work on, as references into their owner. The
// passes (decomposition, recombination, display) take this view and their typed settings;
// they never see the session or the controls.
#pragma once
#include "session/finish_types.hpp"
#include "session/image_data_section.hpp"
#include "session/wavelet_types.hpp"

namespace lumivane {
class Session;
}

namespace lumivane::wavelet {

struct WaveletView {
  ImageDataSection& Data;                        // stack, work, scratch, 16-bit planes
  ::lumivane::LayerSet& LayerSet;                // detail layers and results of the area
  const ::lumivane::WaveletKernels& WaveletKernels;
  const ProcessingArea& Area;
  const ::lumivane::DenoiseState& Denoise;
  const ::lumivane::GammaLUT& GammaLUT;
  const ::lumivane::RgbAlignment& RgbAlignment;
  ::lumivane::ProcessedImage& ProcessedImage;    // the display pass writes the picture
  ::lumivane::DisplayHistograms& DisplayHistograms;
};

// The session's wavelet state as a view.
WaveletView ViewOf(Session& s);

}  // namespace lumivane::wavelet
