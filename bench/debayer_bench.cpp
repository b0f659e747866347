// Debayering one 1920 x 1080 8-bit mosaic on one core (a worker's frame, DebayerCore).
#include <benchmark/benchmark.h>

#include "input/debayer.hpp"

namespace {

void BM_Debayer1920x1080(benchmark::State& state) {
  lumivane::Bitmap24 mosaic(1920, 1080);
  unsigned seed = 7;
  for (int y = 0; y < 1080; ++y)
    for (int x = 0; x < 1920; ++x) {
      seed = seed * 1664525u + 1013904223u;
      std::uint8_t* p = mosaic.Pixel(x, y);
      p[0] = p[1] = p[2] = static_cast<std::uint8_t>(60 + ((x * 3 + y * 5) & 127) + (seed >> 29));
    }
  lumivane::input::DebayerScratch scratch;
  lumivane::Bitmap24 frame = mosaic;
  for (auto _ : state) {
    state.PauseTiming();
    frame = mosaic;
    state.ResumeTiming();
    lumivane::input::DebayerCore(frame, lumivane::input::kBayerRG, nullptr, scratch);
    benchmark::DoNotOptimize(frame.Data());
  }
  state.SetItemsProcessed(state.iterations() * 1920 * 1080);
  state.SetLabel("1920x1080 RG mosaic, one core");
}

}  // namespace

BENCHMARK(BM_Debayer1920x1080)->Unit(benchmark::kMillisecond);
