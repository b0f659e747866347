// What one worker job owns: its frame, its full-depth planes and its raw samples.
#pragma once
#include <array>

#include "session/image.hpp"
#include "session/plane.hpp"

namespace lumivane {

struct WorkerSlot {
  Bitmap24 SlotImage;
  std::array<FloatPlane, 3> SlotDeepPlanes;  // red, green, blue at full depth
  FloatPlane RawPlane;
  Image16 SlotDeepFrame;  // a 16- or 48-bit video frame as read, before it fills the planes
  // A grey frame's picture, one byte a pixel, when the reader was asked for that alone
  // (GreyOnly; SlotImage is then left as it was).
  Plane<std::uint8_t> SlotGrey;
  bool GreyOnly = false;
};

}  // namespace lumivane
