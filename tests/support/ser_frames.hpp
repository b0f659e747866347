// Writes 8-bit grey frames (cv::Mat, CV_8U) as a SER recording, for tests that need a
// recording made of known pictures.
#pragma once
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "seeing.hpp"

namespace lumivane::test {

inline void WriteSerFrames(const std::string& path, const std::vector<cv::Mat>& frames) {
  simulate::SerWriter w(path, frames.at(0).cols, frames.at(0).rows, 8);
  for (const cv::Mat& f : frames) {
    cv::Mat samples;
    f.convertTo(samples, CV_16U);
    w.WriteFrame(samples);
  }
  w.Close();
}

}  // namespace lumivane::test
