// A finishing control changed on a 2000 x 2000 colour stack with 2 workers: the picture
// recombined and shown again, on the default 512 processing area (what the window shows
// while a tool is used) and on an area that covers the whole image.
#include <benchmark/benchmark.h>

#include "bench_stack.hpp"
#include "finish/colour_tools.hpp"
#include "finish/finish_controls.hpp"
#include "finish/gamma_tool.hpp"

namespace {

using namespace lumivane;

void FinishingStack(Session& s, QuietHost& host, int area) {
  finish::RegisterFinishControls(s.Controls);
  ColourStack(s, host, 2000, area);
  finish::InstallGammaTool(s);
  finish::InstallColourTools(s);
}

// A typed gamma: the tables rebuilt, then the recombination and the display pass.
void BM_FinishingGammaChange(benchmark::State& state) {
  Session s;
  QuietHost host;
  const int area = static_cast<int>(state.range(0));
  FinishingStack(s, host, area);
  double g = 1.0;
  for (auto _ : state) {
    g = g == 1.0 ? 1.2 : 1.0;
    s.Controls.SetDouble("Gamma1spin", g, Origin::User);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("gamma change, area " + std::to_string(area) + " of a 2000x2000 RGB stack, 2 workers; changes");
}
BENCHMARK(BM_FinishingGammaChange)->Arg(512)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The hue slider: the display pass through HSV for every pixel.
void BM_FinishingHueChange(benchmark::State& state) {
  Session s;
  QuietHost host;
  const int area = static_cast<int>(state.range(0));
  FinishingStack(s, host, area);
  int hue = 0;
  for (auto _ : state) {
    hue = hue == 10 ? 20 : 10;
    s.Controls.SetSliderPosition("HueSlider", hue, Origin::User);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("hue change, area " + std::to_string(area) + " of a 2000x2000 RGB stack, 2 workers; changes");
}
BENCHMARK(BM_FinishingHueChange)->Arg(512)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
