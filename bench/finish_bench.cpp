// A finishing control changed on a 2000 x 2000 colour stack with 2 workers: the picture
// recombined and shown again, on the default 512 processing area (what the window shows
// while a tool is used) and on an area that covers the whole image.
#include <benchmark/benchmark.h>

#include "bench_stack.hpp"
#include "finish/colour_tools.hpp"
#include "finish/finish_controls.hpp"
#include "finish/gamma_tool.hpp"
#include "finish/mask_tool.hpp"

namespace {

using namespace lumivane;

void FinishingStack(Session& s, QuietHost& host, int area) {
  finish::RegisterFinishControls(s.Controls);
  ColourStack(s, host, 2000, area);
  finish::InstallGammaTool(s);
  finish::InstallColourTools(s);
}

// One control changed back and forth between two values, `what` changes timed.
template <class Change>
void RunChanges(benchmark::State& state, const char* what, Change change) {
  Session s;
  QuietHost host;
  const int area = static_cast<int>(state.range(0));
  FinishingStack(s, host, area);
  bool flip = false;
  for (auto _ : state) change(s, flip = !flip);
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(std::string(what) + " change, area " + std::to_string(area) + " of a 2000x2000 RGB stack, 2 workers; changes");
}

// A typed gamma: the tables rebuilt, then the recombination and the display pass.
void BM_FinishingGammaChange(benchmark::State& state) {
  RunChanges(state, "gamma", [](Session& s, bool flip) { s.Controls.SetDouble("Gamma1spin", flip ? 1.2 : 1.0, Origin::User); });
}
BENCHMARK(BM_FinishingGammaChange)->Arg(512)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The hue slider: the display pass through HSV for every pixel.
void BM_FinishingHueChange(benchmark::State& state) {
  RunChanges(state, "hue", [](Session& s, bool flip) { s.Controls.SetSliderPosition("HueSlider", flip ? 10 : 20, Origin::User); });
}
BENCHMARK(BM_FinishingHueChange)->Arg(512)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The mask window on the same stack: the gradient mask (radius 2) built from the clip
// settings, and the histogram of the gradient that opening the window makes first.
void BM_GradientMask(benchmark::State& state) {
  Session s;
  QuietHost host;
  FinishingStack(s, host, 512);
  s.FrameW = s.FrameH = 2000;
  s.Controls.SetIndex("Mask_mode", 1);
  s.Controls.SetInt("LoClip", 40);
  finish::CreateMaskHistogram(s);
  const bool histogram = state.range(0) == 1;
  for (auto _ : state) {
    if (histogram) finish::CreateMaskHistogram(s);
    else finish::BuildMask(s);
  }
  state.SetLabel(std::string(histogram ? "gradient histogram" : "gradient mask") + " of a 2000x2000 stack, radius 2, 2 workers");
}
BENCHMARK(BM_GradientMask)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
