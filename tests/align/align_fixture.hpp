// A session with the controls of input and alignment, the alignment hooks installed, a
// recording test host and a temporary folder; plus small synthetic pictures.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "align/align_controls.hpp"
#include "align/align_install.hpp"
#include "input/input_controls.hpp"
#include "input/open_recording.hpp"
#include "session/session.hpp"
#include "support/test_host.hpp"

namespace lumivane::align {

struct Blob {
  double X, Y, Amplitude;  // centre (top-down pixels) and height above the background
};


// Background `level` with, per blob, a 2 x 2 checker of 16-pixel cells centred on it (top-left
// and bottom-right cells raised by the amplitude): a cross junction at (X - 0.5, Y - 0.5)
// that corner detectors find and refine precisely.
inline Bitmap24 CheckerPicture(int w, int h, int level, const std::vector<Blob>& crosses) {
  Bitmap24 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double v = level;
      for (const Blob& c : crosses) {
        const double dx = x - c.X, dy = y - c.Y;
        if (dx >= -16 && dx < 16 && dy >= -16 && dy < 16 && ((dx < 0) == (dy < 0))) v += c.Amplitude;
      }
      const auto g = static_cast<std::uint8_t>(std::lround(std::min(v, 255.0)));
      std::uint8_t* p = b.Pixel(x, y);
      p[0] = p[1] = p[2] = g;
    }
  return b;
}

class AlignFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("lv_align_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    input::RegisterInputControls(s.Controls);
    RegisterAlignControls(s.Controls);
    InstallAlignment(s);
    s.SetHost(&host);
    s.AppDir = dir.string();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Opens one picture as the recording (as pasting it would).
  void Open(const Bitmap24& picture) { ASSERT_TRUE(input::OpenClipboardPicture(s, picture)); }

  std::filesystem::path dir;
  Session s;
  test::TestHost host;
};

}  // namespace lumivane::align
