// Reading the INI text files: an alignment point file (".LAP") of 100 000 points, every
// point taken, and a settings file of 100 000 sections. Both are written into a temporary
// folder once per run.
#include <benchmark/benchmark.h>

#include <climits>
#include <filesystem>
#include <string>

#include "align/lap_file.hpp"
#include "platform/atomic_file.hpp"
#include "session/ini_file.hpp"

namespace {

std::string BenchFile(const std::string& name, const std::string& text) {
  const auto dir = std::filesystem::temp_directory_path() / "lumivane_bench";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / name).string();
  lumivane::platform::WriteFileAtomically(path, text);
  return path;
}

std::string KiB(const std::string& path) {
  return std::to_string((std::filesystem::file_size(path) + 512) / 1024) + " KB";
}

// The layout the program writes: the frame, the count (points + 1), then X<k>/Y<k> pairs
// spread over a 4000 x 3000 frame.
std::string LapFile(int points) {
  std::string text = "[Frame]\nNumber=12\n\n[Points]\nNumber=" + std::to_string(points + 1) + "\n";
  for (int k = 1; k <= points; ++k) {
    const std::string n = std::to_string(k);
    text.append("X").append(n).append("=").append(std::to_string((k * 37) % 4000)).append("\n");
    text.append("Y").append(n).append("=").append(std::to_string((k * 53) % 3000)).append("\n");
  }
  return BenchFile("points" + std::to_string(points) + ".lap", text + "\n");
}

void BM_LapRead(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  const std::string path = LapFile(points);
  for (auto _ : state) {
    const auto c = lumivane::align::ReadLap(path, 4000, 3000, INT_MAX);
    if (static_cast<int>(c.Points.size()) != points) state.SkipWithError("not every point was read");
    benchmark::DoNotOptimize(c.Points.data());
  }
  state.SetItemsProcessed(state.iterations() * points);
  state.SetLabel(".LAP file, " + std::to_string(points) + " points (" + KiB(path) + "), all taken; points");
}
BENCHMARK(BM_LapRead)->Arg(100000)->Unit(benchmark::kMillisecond);

// Sections of three keys each, in mixed case as settings files hold them.
std::string IniWithSections(int sections) {
  std::string text;
  for (int k = 0; k < sections; ++k) {
    const std::string n = std::to_string(k);
    text.append("[Group").append(n).append("]\nName=group ").append(n);
    text.append("\nValue=").append(std::to_string(k * 7)).append("\nEnabled=1\n\n");
  }
  return BenchFile("sections" + std::to_string(sections) + ".ini", text);
}

void BM_IniLoadSections(benchmark::State& state) {
  const int sections = static_cast<int>(state.range(0));
  const std::string path = IniWithSections(sections);
  for (auto _ : state) {
    lumivane::IniFile ini(path);
    if (!ini.Load() || !ini.HasSection("group" + std::to_string(sections - 1)))
      state.SkipWithError("the file was not read whole");
    benchmark::DoNotOptimize(ini);
  }
  state.SetItemsProcessed(state.iterations() * sections);
  state.SetLabel("INI file, " + std::to_string(sections) + " sections of 3 keys (" + KiB(path) + "); sections");
}
BENCHMARK(BM_IniLoadSections)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
