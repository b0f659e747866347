// The contents of the Wavelet page's panels: the six layers with their weights, widths and
// step scheme; the 5 x 5 filter of the default method; layer-1 denoising and deringing.
// Widgets that show an option carry the control's name.
#pragma once

class QWidget;

namespace lumivane {
QWidget* BuildWaveletLayersPanel();
QWidget* BuildWaveletFilterPanel();
QWidget* BuildDenoisePanel();
}  // namespace lumivane
