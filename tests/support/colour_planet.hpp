// A planet as a colour camera sees it through the air: a disc with bands and markings in
// green, the red image brighter with an offset, the blue one weaker and softer, each moved
// sideways by a known amount (atmospheric dispersion). Values are worked out at every pixel
// from the formula, so the shifts are exact and need no resampling.
#pragma once
#include <algorithm>
#include <cmath>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace lumivane::test {

struct ColourPlanet {
  int Width = 240, Height = 200;
  double CentreX = 120, CentreY = 100, Radius = 115;  // larger than the frame: every window lies on it
  // red = RedGain x green + RedOffset, its image moved by (RedDx, RedDy) (x right, y down)
  double RedGain = 1.34, RedOffset = 0.15, RedDx = 1.7, RedDy = 0;
  // blue = BlueGain x green blurred by BlueBlur (a Gaussian's sigma), moved by (BlueDx, BlueDy)
  double BlueGain = 0.73, BlueBlur = 1.5, BlueDx = -1.2, BlueDy = 0;

  // The green image at (x, y): 0 in the sky, up to 0.65 on the disc, which is darker
  // towards its limb, a pixel wide.
  double Green(double x, double y) const {
    const double u = x - CentreX, v = y - CentreY;
    const double rho = std::hypot(u, v) / Radius;
    const double disc = 1.0 / (1.0 + std::exp((rho - 1) * Radius / 0.7));
    const double limb = 0.4 + 0.6 * std::sqrt(std::max(0.0, 1 - rho * rho));  // darker towards the edge
    return disc * limb * (0.42 + 0.07 * std::sin(0.35 * v) + 0.06 * std::sin(0.23 * u + 0.11 * v) +
                   0.05 * std::cos(0.31 * u - 0.19 * v) - 0.12 * std::exp(-((u - 14) * (u - 14) + (v + 9) * (v + 9)) / 40.0));
  }

  // CV_32FC3, B G R, 0 .. 1.
  cv::Mat Render() const {
    cv::Mat b(Height, Width, CV_32F), g(Height, Width, CV_32F), r(Height, Width, CV_32F);
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) {
        g.at<float>(y, x) = static_cast<float>(Green(x, y));
        r.at<float>(y, x) = static_cast<float>(RedGain * Green(x - RedDx, y - RedDy) + RedOffset);
        b.at<float>(y, x) = static_cast<float>(BlueGain * Green(x - BlueDx, y - BlueDy));
      }
    if (BlueBlur > 0) cv::GaussianBlur(b, b, cv::Size(), BlueBlur, BlueBlur, cv::BORDER_REPLICATE);
    cv::Mat bgr;
    cv::merge(std::vector<cv::Mat>{b, g, r}, bgr);
    return bgr;
  }
};

}  // namespace lumivane::test
