// The wavelet stage on a 2000 x 2000 colour stack with the default kernels and 2 workers:
// Do All over the whole image, and one layer-slider change recombined and shown on the
// default 512 area.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "session/host.hpp"
#include "session/session.hpp"
#include "wavelet/wavelet_controls.hpp"
#include "wavelet/wavelet_stage.hpp"

namespace {

using namespace lumivane;

class QuietHost : public Host {
 public:
  MessageAnswer ShowMessage(const Message&) override { return {}; }
  void SetStatusText(int, const std::string&) override {}
  void SetProgress(int, int) override {}
  void SetTitle(const std::string&) override {}
};

// A colour stack of detail at every scale, the area centred, kernels built.
void ColourStack(Session& s, QuietHost& host, int side) {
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
  s.Wavelet.Area.Width = s.Wavelet.Area.Height = 512;
  s.Wavelet.Area.OriginX = s.Wavelet.Area.OriginY = (side - 512) / 2;
  s.Wavelet.LayersDirty = true;
  wavelet::Calc_Waveletlayers(s);
}

void BM_WaveletDoAll(benchmark::State& state) {
  Session s;
  QuietHost host;
  ColourStack(s, host, 2000);
  for (auto _ : state) wavelet::CALL_DOALL(s);
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("Do All, 2000x2000 RGB stack, area 512, default Gaussian kernels, 2 workers; images");
}
BENCHMARK(BM_WaveletDoAll)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

void BM_WaveletSliderChange(benchmark::State& state) {
  Session s;
  QuietHost host;
  ColourStack(s, host, 2000);
  int position = 20;
  for (auto _ : state) {
    position = position == 20 ? 30 : 20;
    s.Controls.SetSliderPosition("Layer2slider", position, Origin::User);  // recombines and shows
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("one layer-slider change, 512 area of a 2000x2000 RGB stack, 2 workers; changes");
}
BENCHMARK(BM_WaveletSliderChange)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
