// The finished picture turned by the rotation angle (RxSpinEdit4, degrees) about the
// rotation centre, which lands in the picture's middle: the screen's picture and the saved
// 16-bit files are made by the same function, so they agree.
#pragma once
#include <utility>

#include "session/image.hpp"

namespace lumivane {
class Session;
}

namespace lumivane::wavelet {

// `src` turned by `degrees` about (cx, cy), which lands in the middle ((W - 1) / 2,
// (H - 1) / 2, pixel centres, so quarter turns of a square move pixels exactly): bilinear,
// the last row and column repeated beyond the edge, black where the source lies outside.
void RotateImage16(const Image16& src, double degrees, double cx, double cy, Image16& out, int threads = 1);

// The session's rotation centre: the one the user placed, else the image's middle.
std::pair<double, double> RotationCentreOf(const Session& s, int w, int h);

// Update_FinalBitmap: DisplayBitmap made again from Processed16, turned by the angle when
// it is not 0 (bytes are the 16-bit values / 255; grey pictures show green in all three).
void Update_FinalBitmap(Session& s);

// After a display pass: the picture turned again when an angle is set.
void RotateAfterDisplayPass(Session& s);

}  // namespace lumivane::wavelet
