// Sequential reading of a 16-bit SER (640 x 480, 1000 frames) through one slot reader into a
// RawPlane, and the same with the 8-bit view.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "atomic_output.hpp"
#include "input/ser_reader.hpp"

namespace {

// Written through a temporary file, once: a file that is there is whole.
const std::string& Ser16() {
  // The path is fixed under /tmp. A file already there is reused unread, so one left by a run with
  // other sizes would be read as it is.
  static const std::string path = [] {
    const int w = 640, h = 480, frames = 1000;
    const std::string p = "/tmp/lumivane_bench/ser640x480x1000_16.ser";
    if (std::filesystem::exists(p)) return p;
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    std::vector<std::uint8_t> header(lumivane::input::kSerHeaderBytes, 0);
    // Stores v little-endian at byte `at`: 640 = 0x280 becomes 0x80, 0x02, 0, 0.
    auto put = [&](int at, std::int32_t v) {
      for (int i = 0; i < 4; ++i) header[static_cast<std::size_t>(at + i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    // Width, height, depth 16 and frame count go at offsets 26, 30, 34 and 38; every other header
    // byte stays zero.
    put(26, w);
    put(30, h);
    put(34, 16);
    put(38, frames);
    lumivane::simulate::AtomicOutput file(p);
    std::ostream& out = file.Stream();
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    // Two bytes per pixel: 640 x 480 x 2 = 614 400 bytes a frame, about 614 MB for the 1000
    // frames.
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(w) * h * 2);
    for (int f = 0; f < frames; ++f) {
      // The byte pattern shifts by 3 each frame, so frames differ.
      for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i * 7 + f * 3);
      out.write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
    }
    file.Commit();
    return p;
  }();
  return path;
}

void BM_SerReadSequential16(benchmark::State& state) {
  lumivane::input::SerFile file;
  file.Open(Ser16());
  const int count = file.Header().FrameCount;
  lumivane::FloatPlane raw;
  int k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(file.ReadFrame(k, raw));
    benchmark::DoNotOptimize(raw.Data());
    // k wraps to 0 after the last frame, so reads stay sequential and cycle through the file
    // however many rounds run.
    k = k + 1 == count ? 0 : k + 1;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("SER 640x480 16-bit mono, 1000 frames, one slot reader -> RawPlane; frames");
}
BENCHMARK(BM_SerReadSequential16)->Unit(benchmark::kMicrosecond);

void BM_SerReadSequential16WithView(benchmark::State& state) {
  lumivane::input::SerFile file;
  file.Open(Ser16());
  const int count = file.Header().FrameCount;
  lumivane::FloatPlane raw;
  lumivane::Bitmap24 view;
  int k = 0;
  for (auto _ : state) {
    // The same sequential read, but this call also fills the 8-bit view.
    benchmark::DoNotOptimize(file.ReadFrame(k, raw, view, false));
    benchmark::DoNotOptimize(view.Data());
    k = k + 1 == count ? 0 : k + 1;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("SER 640x480 16-bit mono, 1000 frames, RawPlane + 8-bit view; frames");
}
BENCHMARK(BM_SerReadSequential16WithView)->Unit(benchmark::kMicrosecond);

}  // namespace
