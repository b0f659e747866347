// The dark frame and flat field as the frame readers apply them: the flat to every frame
// read for the preview and for alignment (the stack applies its own while it adds), the
// raw dark to the Bayer mosaic before it is debayered.
#pragma once
#include <array>

#include "input/debayer.hpp"
#include "session/image.hpp"
#include "session/plane.hpp"

namespace lumivane {
class Session;
}

namespace lumivane::input {

struct FrameCalibration {
  const std::array<FloatPlane, 3>* Flat = nullptr;  // UseFlatfield with a flat loaded
  RawDark Dark;                                     // Rawdark with a dark loaded; empty otherwise
  const RawDark* RawDarkOrNull() const { return Dark.Green ? &Dark : nullptr; }
};

// What the session's switches ask for, with the planes they point at (which nobody changes
// while a stage runs).
FrameCalibration ReadFrameCalibration(const Session& s);

// Each channel times its plane's factor (R, G, B), rounded and held to 0..255, where the
// flat covers the picture; the rest stays as it is.
void ApplyFlat(Bitmap24& image, const std::array<FloatPlane, 3>& flat);

}  // namespace lumivane::input
