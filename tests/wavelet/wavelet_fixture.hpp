// A session with the wavelet and finishing controls and a stack set straight into its
// image data section, as stacking leaves it (8-bit range 0..255 unless told otherwise).
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <opencv2/imgcodecs.hpp>

#include "finish/finish_controls.hpp"
#include "session/rounding.hpp"
#include "session/session.hpp"
#include "support/test_host.hpp"
#include "support/test_stack.hpp"
#include "wavelet/wavelet_controls.hpp"
#include "wavelet/wavelet_stage.hpp"

namespace lumivane::wavelet {

inline cv::Mat Moon() {
  static const cv::Mat moon = cv::imread(std::string(LUMIVANE_SOURCE_DIR) + "/data/skimage_moon.png", cv::IMREAD_GRAYSCALE);
  return moon;
}

class WaveletRun : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterWaveletControls(s.Controls);
    finish::RegisterFinishControls(s.Controls);
    s.SetHost(&host);
    InstallWavelets(s);
    for (const char* n : kLayerSliderNames) s.Controls.SetSliderPosition(n, 10);
  }

  // A w x h stack whose channel c (0 red, 1 green, 2 blue) at (x, y) is value(c, x, y).
  void SetStack(int w, int h, bool colour, const std::function<float(int, int, int)>& value) {
    test::SetStackPlanes(s, w, h, colour, value);
    s.Wavelet.Area.Width = std::min(s.Wavelet.AreaSize, w);
    s.Wavelet.Area.Height = std::min(s.Wavelet.AreaSize, h);
    s.Wavelet.Area.OriginX = (w - s.Wavelet.Area.Width) / 2;
    s.Wavelet.Area.OriginY = (h - s.Wavelet.Area.Height) / 2;
    s.Wavelet.LayersDirty = true;
  }
  void SetMoonStack(int w, int h, bool colour = false) {
    const cv::Mat m = Moon();
    SetStack(w, h, colour, [&](int c, int x, int y) {
      return static_cast<float>(m.at<std::uint8_t>(y % m.rows, x % m.cols) * (c == 1 ? 1.0 : c == 0 ? 0.8 : 0.6));
    });
  }
  void SetAreaSize(int size) {
    s.Wavelet.AreaSize = size;
    s.Wavelet.Area.Width = std::min(size, s.Data.StackSizeW);
    s.Wavelet.Area.Height = std::min(size, s.Data.StackSizeH);
    s.Wavelet.Area.OriginX = (s.Data.StackSizeW - s.Wavelet.Area.Width) / 2;
    s.Wavelet.Area.OriginY = (s.Data.StackSizeH - s.Wavelet.Area.Height) / 2;
    s.Wavelet.LayerSet.Allocate(size);
    s.Wavelet.LayersDirty = true;
  }

  Session s;
  test::TestHost host;
};

}  // namespace lumivane::wavelet
