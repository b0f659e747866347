// Where stored alignment point positions meet OpenCV.
//
// Point rows are stored one greater than the top-down row of the image feature they mark:
// an older design handed OpenCV bottom-up images and took rows back as height - y. Saved
// point files and projects hold positions in that convention, so it stays, and this header
// is the only place that knows it. The intensity and area measures read the stored row as it
// is; only positions handed to or taken from OpenCV pass through here.
#pragma once
#include <opencv2/core/types.hpp>

#include "session/align_types.hpp"
#include "session/rounding.hpp"

namespace lumivane::align {

// A corner found by OpenCV (top-down image) as a stored point position, rounded.
inline AlignPoint PointFromFeature(const cv::Point2f& f) {
  return {static_cast<float>(RoundInt(f.x)), static_cast<float>(RoundInt(static_cast<double>(f.y) + 1.0))};
}

// A stored point position as a feature position in a top-down image.
inline cv::Point2f FeatureFromPoint(const AlignPoint& p) { return {p.X, p.Y - 1.0f}; }

}  // namespace lumivane::align
