// Debayering one 1920 x 1080 8-bit mosaic on one core (a worker's frame, DebayerCore).
#include <benchmark/benchmark.h>

#include <string>

#include "input/debayer.hpp"

namespace {

// state.range(0): 1 the kernels this processor runs (sixteen lanes with AVX2), 0 the base
// width's (eight lanes).
void BM_Debayer1920x1080(benchmark::State& state) {
  const bool dispatched = state.range(0) == 1;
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
    if (dispatched) lumivane::input::DebayerCore(frame, lumivane::input::kBayerRG, nullptr, scratch);
    else lumivane::input::DebayerCoreAtBaseWidth(frame, lumivane::input::kBayerRG, nullptr, scratch);
    benchmark::DoNotOptimize(frame.Data());
  }
  state.SetItemsProcessed(state.iterations() * 1920 * 1080);
  state.SetLabel(std::string("1920x1080 RG mosaic, one core, ") +
                 (dispatched && lumivane::input::DebayerUsesWideVectors() ? "16 lanes (AVX2)" : "8 lanes"));
}

}  // namespace

BENCHMARK(BM_Debayer1920x1080)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
