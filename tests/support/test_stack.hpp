// A stack set straight into a session's image data section, as stacking leaves an 8-bit
// stack (range 0..255): channel c (0 red, 1 green, 2 blue) at (x, y) is value(c, x, y);
// a grey stack repeats the green value.
#pragma once
#include <algorithm>
#include <functional>

#include "session/controls.hpp"
#include "session/rounding.hpp"
#include "session/session.hpp"

namespace lumivane::test {

inline void SetStackPlanes(Session& s, int w, int h, bool colour, const std::function<float(int, int, int)>& value) {
  ImageDataSection& d = s.Data;
  d.StackSizeW = w;
  d.StackSizeH = h;
  for (auto& p : d.StackPlanes) p.Allocate(w, h, 10);
  d.Stack16.Allocate(w, h);
  d.Processed16.Allocate(w, h);
  s.Stack.StackImage.Display.Allocate(w, h);
  s.Stack.StackImage.StackLow = 0;
  s.Stack.StackImage.StackHigh = 255;
  s.Controls.SetChecked("Colourstack", colour);
  const double sc = 255.0 / (255 + 1e-6);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        const float v = value(colour ? c : 1, x, y);
        d.StackPlanes[static_cast<size_t>(c)](x, y) = v;
        s.Stack.StackImage.Display.Pixel(x, y)[2 - c] = static_cast<std::uint8_t>(std::clamp(RoundInt(v * sc), 0, 255));
        d.Stack16.Pixel(x, y)[c] = static_cast<std::uint16_t>(std::clamp(RoundInt(v * sc * 255), 0, 65535));
      }
}

}  // namespace lumivane::test
