/*
 * Builds the camera's fixed per-pixel signals and applies them to a frame. DarkSignal draws a
 * seeded pedestal with sparse hot pixels, and FlatFactor computes a radial vignetting gain.
 * ApplyCamera scales each channel of a CV_32F frame by the flat and adds the dark. The two maps
 * depend only on the CameraModel and the size, so a caller builds them once and reuses them for
 * every frame.
 */
#include "camera.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "platform/error.hpp"

namespace lumivane::simulate {

namespace {

// 0 .. 1 from the generator's bits, the same on every platform.
double Unit(std::mt19937_64& g) { return static_cast<double>(g() >> 11) * 0x1.0p-53; }

}  // namespace

Scene ParseScene(const char* name) {
  if (std::strcmp(name, "light") == 0) return Scene::Light;
  if (std::strcmp(name, "dark") == 0) return Scene::Dark;
  if (std::strcmp(name, "flat") == 0) return Scene::Flat;
  throw Error(std::string("--scene takes light, dark or flat; not \"") + name + "\"");
}

cv::Mat DarkSignal(const CameraModel& camera, int w, int h) {
  cv::Mat dark(h, w, CV_32F, cv::Scalar(0));
  if (camera.DarkCurrent <= 0) return dark;
  // Seeded from camera.Seed alone, so the same seed and size give the same map in every run.
  // Values are drawn in row-major order, so a different width moves the hot pixels.
  std::mt19937_64 g(camera.Seed * 0x9E3779B97F4A7C15ull + 0xDA4Cu);
  for (int y = 0; y < h; ++y) {
    float* row = dark.ptr<float>(y);
    for (int x = 0; x < w; ++x) {
      // The pedestal spans 0.5 .. 1.5 x DarkCurrent. With 0.01 that is 0.005 .. 0.015, and a hot
      // pixel gets 0.05 .. 0.2.
      double v = camera.DarkCurrent * (0.5 + Unit(g));       // the uneven pedestal
      if (Unit(g) < 0.003) v = camera.DarkCurrent * (5.0 + 15.0 * Unit(g));  // a hot pixel
      // The clamp keeps hot pixels at most full scale: with DarkCurrent 0.1, a draw of 20 x gives
      // 2.0, stored as 1.0.
      row[x] = static_cast<float>(std::min(v, 1.0));
    }
  }
  return dark;
}

cv::Mat FlatFactor(const CameraModel& camera, int w, int h) {
  cv::Mat flat(h, w, CV_32F, cv::Scalar(1));
  if (camera.Vignetting <= 0) return flat;
  // corner is the squared distance from the centre to a corner, so r2 runs from 0 at the centre to
  // 1 at the corners.
  const double cx = (w - 1) * 0.5, cy = (h - 1) * 0.5, corner = cx * cx + cy * cy;
  for (int y = 0; y < h; ++y) {
    float* row = flat.ptr<float>(y);
    for (int x = 0; x < w; ++x) {
      // A 1 x 1 frame has corner 0 and keeps r2 at 0 instead of dividing by zero. Example: a
      // square frame with Vignetting 0.3 gets 0.85 at the middle of an edge (r2 = 0.5) and 0.7 at
      // a corner.
      const double r2 = corner > 0 ? ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / corner : 0;
      row[x] = static_cast<float>(1.0 - camera.Vignetting * r2);
    }
  }
  return flat;
}

void ApplyCamera(cv::Mat& frame, const cv::Mat& dark, const cv::Mat& flat) {
  // dark and flat are read as one float per pixel, shared by every channel of the frame.
  CV_Assert(frame.depth() == CV_32F && frame.size() == dark.size() && frame.size() == flat.size());
  const int c = frame.channels();
  for (int y = 0; y < frame.rows; ++y) {
    float* row = frame.ptr<float>(y);
    const float *d = dark.ptr<float>(y), *f = flat.ptr<float>(y);
    for (int x = 0; x < frame.cols; ++x)
      for (int k = 0; k < c; ++k) row[x * c + k] = row[x * c + k] * f[x] + d[x];
  }
}

}  // namespace lumivane::simulate
