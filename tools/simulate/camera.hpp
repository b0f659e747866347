// The camera's own signal, the same in every frame: a dark current (a faint uneven pedestal
// with a few hot pixels) added to each sample, and a vignetting flat that dims the light
// towards the corners. Calibration frames of the same camera show only these: a dark
// recording (lens covered) and a flat recording (an evenly lit field).
#pragma once
#include <cstdint>
#include <opencv2/core.hpp>

namespace lumivane::simulate {

struct CameraModel {
  double DarkCurrent = 0;  // mean pedestal, fraction of full scale; hot pixels reach 5..20 x it
  double Vignetting = 0;   // the light in the corners falls by this fraction
  std::uint64_t Seed = 1;  // the sensor: the same seed gives the same hot pixels
  bool Active() const { return DarkCurrent > 0 || Vignetting > 0; }
};

// What the camera looks at: the scene, the inside of its cap, or an evenly lit field at
// half of full scale.
enum class Scene { Light, Dark, Flat };
Scene ParseScene(const char* name);

// CV_32F, one value a pixel: the dark signal (fraction of full scale) and the flat's factor
// (1 in the centre).
cv::Mat DarkSignal(const CameraModel& camera, int w, int h);
cv::Mat FlatFactor(const CameraModel& camera, int w, int h);

// frame := frame x flat + dark, for each channel of a CV_32F frame of 1 or 3 channels.
void ApplyCamera(cv::Mat& frame, const cv::Mat& dark, const cv::Mat& flat);

}  // namespace lumivane::simulate
