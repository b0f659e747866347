// A 2000 x 2000 colour stack of detail at every scale, set straight into a session with the
// wavelet controls, the processing area centred and decomposed, for the wavelet and finishing
// benchmarks.
#pragma once
#include <cmath>
#include <string>

#include "session/host.hpp"
#include "session/session.hpp"
#include "wavelet/wavelet_controls.hpp"
#include "wavelet/wavelet_stage.hpp"

namespace lumivane {

class QuietHost : public Host {
 public:
  MessageAnswer ShowMessage(const Message&) override { return {}; }
  void SetStatusText(int, const std::string&) override {}
  void SetProgress(int, int) override {}
  void SetTitle(const std::string&) override {}
};

// A colour stack of detail at every scale, an area of `area` pixels centred, kernels built.
inline void ColourStack(Session& s, QuietHost& host, int side, int area = 512) {
  wavelet::RegisterWaveletControls(s.Controls);
  s.SetHost(&host);
  wavelet::InstallWavelets(s);
  for (const char* n : wavelet::kLayerSliderNames) s.Controls.SetSliderPosition(n, 10);
  s.Controls.SetSliderPosition("Layer1Slider", 40);
  s.Controls.SetInt("Cores", 2);
  s.Controls.SetChecked("Colourstack", true);
  ImageDataSection& d = s.Data;
  d.StackSizeW = d.StackSizeH = side;
  for (auto& p : d.StackPlanes) p.Allocate(side, side, 10);
  d.Stack16.Allocate(side, side);
  d.Processed16.Allocate(side, side);
  s.Stack.StackImage.Display.Allocate(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      for (int c = 0; c < 3; ++c)
        d.StackPlanes[static_cast<size_t>(c)](x, y) =
            static_cast<float>(128 + 60 * std::sin(x * 0.05 + c) * std::cos(y * 0.031) + 20 * std::sin(x * 0.9 + y * 0.7));
  if (area != s.Wavelet.AreaSize) {
    s.Wavelet.AreaSize = area;
    s.Wavelet.LayerSet.Allocate(area);
  }
  s.Wavelet.Area.Width = s.Wavelet.Area.Height = area;
  s.Wavelet.Area.OriginX = s.Wavelet.Area.OriginY = (side - area) / 2;
  s.Wavelet.LayersDirty = true;
  wavelet::Calc_Waveletlayers(s);
}

}  // namespace lumivane
