// The wavelet stage on a 2000 x 2000 colour stack with the default kernels and 2 workers:
// Do All over the whole image, and one layer-slider change recombined and shown on the
// default 512 area.
#include <benchmark/benchmark.h>


#include "bench_stack.hpp"
#include "wavelet/wavelet_stage.hpp"

namespace {

using namespace lumivane;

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
