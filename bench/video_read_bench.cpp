// Sequential reading of a raw 8-bit AVI (640 x 480, 1000 frames) with one reader.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "atomic_output.hpp"
#include "avi_writer.hpp"
#include "input/video_reader.hpp"

namespace {

// Written frame by frame through a temporary file, once: a file that is there is whole.
const std::string& RawAvi() {
  // The lambda runs only on the first call (function-local static), so the file is built at most
  // once per process and later calls return the cached path.
  static const std::string path = [] {
    const int w = 640, h = 480, frames = 1000;
    const std::string p = "/tmp/lumivane_bench/raw640x480x1000.avi";
    // An existing file is taken as it is, without checking its size or frame count, so it must be
    // deleted to take effect after w, h or frames change.
    if (std::filesystem::exists(p)) return p;
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    lumivane::simulate::AviFormat format;
    format.Width = w;
    format.Height = h;
    format.BitCount = 8;
    // The palette has 256 four-byte entries forming a grey ramp: entry i is (i, i, i, 0), so each
    // 8-bit sample reads back with three equal channels.
    for (int i = 0; i < 256; ++i)
      format.Palette.insert(format.Palette.end(), {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0});
    lumivane::simulate::AtomicOutput file(p);
    lumivane::simulate::AviWriter avi(file.Stream(), format, p);
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(w) * h);
    for (int f = 0; f < frames; ++f) {
      // Each sample is (i * 7 + f * 3) mod 256, e.g. pixel 1 of frame 2 is 7 + 6 = 13, so
      // consecutive frames always differ.
      for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i * 7 + f * 3);
      avi.WriteFrame(frame);
    }
    // The writer is finished before the output is committed.
    avi.Finish();
    file.Commit();
    return p;
  }();
  return path;
}

void BM_VideoReadSequentialRaw8(benchmark::State& state) {
  lumivane::input::VideoReader reader;
  reader.Open(RawAvi(), lumivane::input::VideoMode::Stream);
  // k runs from 0 to LastFrame and then wraps back to 0, so the loop never asks for a frame past
  // the reported last one.
  const int last = reader.Info().LastFrame;
  lumivane::Bitmap24 picture;
  int k = 0;
  for (auto _ : state) {
    // Each iteration reads the next frame in order; no second image is passed, so only the 24-bit
    // picture is filled.
    reader.ReadFrame(k, picture, nullptr);
    benchmark::DoNotOptimize(picture.Data());
    k = k == last ? 0 : k + 1;
  }
  // One item per iteration, so the reported rate is frames read per second.
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("AVI 640x480 8-bit raw, 1000 frames, one reader, sequential; frames");
}
BENCHMARK(BM_VideoReadSequentialRaw8)->Unit(benchmark::kMicrosecond);

}  // namespace
