// A project of 10 000 frames x 400 points: the data file written and read (224 MB of
// records), and the settings file's per-frame lines set, saved, loaded and read.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "files/project_data_file.hpp"
#include "session/ini_file.hpp"

namespace {

// The labels' 224 MB and 10000 x 400 belong to these counts and must change with them.
constexpr int kFrames = 10000, kPoints = 400;

// Fixed names in the system temp folder: the three benchmarks share these paths.
std::string Path(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

// Built once. Frames 0 .. kFrames - 1 and points 1 .. kPoints are filled; column 0 and the last
// row keep their constructed values. For example, f = 10 and k = 3 give ShiftX 3 - 3 = 0 and
// Quality 13.
const lumivane::FramePointResults& Results() {
  static const lumivane::FramePointResults r = [] {
    lumivane::FramePointResults t(kFrames + 1, kPoints + 1);
    for (int f = 0; f < kFrames; ++f)
      for (int k = 1; k <= kPoints; ++k) {
        t(f, k).ShiftX = f % 7 - k % 5;
        t(f, k).Quality = static_cast<float>(f + k);
      }
    return t;
  }();
  return r;
}

void BM_ProjectDataWrite(benchmark::State& state) {
  const auto& r = Results();
  // Each round writes the whole file again over the last one.
  for (auto _ : state) lumivane::files::WriteProjectData(Path("lv_bench.L5D"), r, kFrames, kPoints);
  state.SetLabel("10000 frames x 400 points written (224 MB)");
}

void BM_ProjectDataRead(benchmark::State& state) {
  // The file is written once before the loop, so only reading is timed; the same `back` is reused
  // each round.
  lumivane::files::WriteProjectData(Path("lv_bench.L5D"), Results(), kFrames, kPoints);
  lumivane::FramePointResults back;
  for (auto _ : state) lumivane::files::ReadProjectData(Path("lv_bench.L5D"), kFrames, kPoints, back);
  state.SetLabel("10000 frames x 400 points read (224 MB)");
  std::filesystem::remove(Path("lv_bench.L5D"));
}

void BM_ProjectSettingsFrames(benchmark::State& state) {
  for (auto _ : state) {
    lumivane::IniFile ini(Path("lv_bench.L5P"));
    for (int f = 0; f < kFrames; ++f) ini.Set("FrameData", "F" + std::to_string(f), "0 1 123.456789");
    ini.Save();
    lumivane::IniFile back(Path("lv_bench.L5P"));
    back.Load();
    int sum = 0;
    // Each value "0 1 123.456789" has 14 characters, so a full read sums to 140 000.
    for (int f = 0; f < kFrames; ++f) sum += static_cast<int>(back.Get("FrameData", "F" + std::to_string(f), "").size());
    benchmark::DoNotOptimize(sum);
  }
  state.SetLabel("10000 frame lines of a project's settings set, saved, loaded and read");
  std::filesystem::remove(Path("lv_bench.L5P"));
}

}  // namespace

// Each round moves hundreds of megabytes, so the count is fixed at two. Real time is used so that
// waiting on the disk is counted.
BENCHMARK(BM_ProjectDataWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ProjectDataRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ProjectSettingsFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
