// Camera RAW stills (".nef", ".cr2", ".arw", ".crw", ".mrw", ".dng") through LibRaw: either
// the sensor's own mosaic at full depth, for our debayering, or the picture LibRaw develops
// (its demosaic, the camera's white balance, linear, 16 bits).
#pragma once
#include <string>

#include "session/image.hpp"
#include "session/plane.hpp"

namespace lumivane::codecs {

// The visible part of the sensor: one sample a pixel, the filter pattern of its top-left
// 2 x 2 cell as the debayering names it (0 GR, 1 RG, 2 BG, 3 GB), and the largest value the
// camera gives.
struct CameraRawMosaic {
  FloatPlane Samples;
  int Pattern = 0;
  int Maximum = 65535;
  int Bits = 16;  // bits needed for Maximum
};
// Throws Error naming the file when it is not a RAW file LibRaw reads, is no Bayer mosaic
// (a linear DNG, a Foveon sensor), or is larger than 16384 pixels on a side.
CameraRawMosaic ReadCameraRawMosaic(const std::string& path);

// The developed picture: R G B at 16 bits, and its 8-bit picture (the high bytes).
struct CameraRawPicture {
  Image16 Samples;
  Bitmap24 Picture;
};
CameraRawPicture ReadCameraRawPicture(const std::string& path);

}  // namespace lumivane::codecs
