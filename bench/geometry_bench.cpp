// The geometry table of a stacking run: the K nearest enabled points of every output pixel.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "session/session.hpp"
#include "stack/geometry_table.hpp"

namespace {

using namespace lumivane;

void BM_GeometryTable(benchmark::State& state) {
  Session s;
  const int points = static_cast<int>(state.range(0)), w = 1920, h = 1080;
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> x(0, w), y(0, h);
  for (int k = 0; k < points; ++k) s.AlignPoints.Append({std::round(x(rng)), std::round(y(rng))});
  for (auto _ : state) stack::FindNearestAlignPoints(s, {w, h, 0, 0, 3, true, 2});
  state.SetLabel(std::to_string(points) + " points, 1920x1080, 3 neighbours, 2 jobs; tables");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GeometryTable)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
