// Debayering: a grey Bayer mosaic (every pixel one colour sample in a repeating 2 x 2
// cell of one red, two green and one blue) into a full-colour picture, by edge-directed
// green and colour-difference red and blue. 8-bit, integer-exact, eight samples at a time.
#pragma once
#include <cstdint>
#include <vector>

#include "session/image.hpp"
#include "session/plane.hpp"

namespace lumivane::input {

// The patterns in the order of the `debayergroup` items: the first row of the image's
// top-left 2 x 2 cell.
enum BayerPattern : int { kBayerGR = 0, kBayerRG = 1, kBayerBG = 2, kBayerGB = 3 };

// A dark frame subtracted from the mosaic before interpolation: one plane per channel in
// units of 1/128 of an 8-bit step (an 8-bit dark of 10 is 1280), the same size as the frame.
struct RawDark {
  const FloatPlane* Red = nullptr;
  const FloatPlane* Green = nullptr;
  const FloatPlane* Blue = nullptr;
};

// Columns of padding right of each row of the scratch planes, which the vector loops read.
inline constexpr int kDebayerPad = 32;

// The planes of one debayering, kept between frames of the same size and pattern.
struct DebayerScratch {
  std::vector<std::int16_t> S;        // the mosaic, spare columns on the right
  std::vector<std::int16_t> R, G, B;  // the result planes, same layout
  std::vector<std::int16_t> Row;      // three rows of candidates
  int Width = -1, Height = -1, Pattern = -1;
};

// DebayerCore: `image` (a slot's frame) is replaced by its debayered picture, of the same
// size; a border of two pixels (three on the far side for some patterns) stays black.
// Any number of threads may run it at once, each with its own scratch.
void DebayerCore(Bitmap24& image, int pattern, const RawDark* dark, DebayerScratch& scratch);

// Debayer: the main thread's frame. The debayered block that starts at column 2, row 2
// (2 x ((W - 4) div 2) wide, H - 4 high) moves to the top-left corner; the right and bottom
// margin keeps the frame as read.
void Debayer(Bitmap24& image, int pattern, const RawDark* dark, DebayerScratch& scratch);

// Sizes the scratch for a w x h frame of `pattern` (nothing to do when it has that shape).
// The result planes are zero outside the processed area and nothing writes there, so they
// stay so while the size and the pattern stay.
void PrepareDebayerScratch(DebayerScratch& scratch, int w, int h, int pattern);

// DebayerCore at the vector width every processor has, whatever this one offers (the
// wider kernels give the same bytes; the tests compare them).
void DebayerCoreAtBaseWidth(Bitmap24& image, int pattern, const RawDark* dark, DebayerScratch& scratch);
// Whether DebayerCore and Debayer run the sixteen-lane (AVX2) kernels here.
bool DebayerUsesWideVectors();

// The scratch of the calling thread.
DebayerScratch& ThreadDebayerScratch();

}  // namespace lumivane::input
