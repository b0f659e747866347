// Decoding one frame of any kind into buffers, shared by the main thread's reads and the
// workers' readers.
#pragma once
#include <cstdint>
#include <string>

#include "input/video_reader.hpp"
#include "session/session.hpp"

namespace lumivane::input {

// Opens `r` on `file` unless it is open there already.
void EnsureVideoOpen(VideoReader& r, const std::string& file, VideoMode mode);

// A 16-bit image of w x h into the (w + 1) x (h + 1) layout of DeepFrame.
void FillDeepFrame(Image16& deep, const Image16& samples);

// What a still-image read found besides the picture.
struct StillResult {
  Image16 Deep;               // w x h R G B, for 16-bit PNG, TIFF and camera RAW
  FloatPlane* Raw = nullptr;  // FITS samples go here when given
  bool PureRaw = false;       // camera RAW: debayer the sensor's mosaic here (PURE_RAWDSLR)
  bool DeepPng = false;
  bool Luminance = false;
  std::uint16_t TiffMax = 0;
  int FitsBitpix = 0;
  double FitsMin = 0, FitsMax = 0;
};

// A still image of `kind` into `picture`; TIFF with `tifStretch` is read twice (the second
// read scales to the first one's maximum). Returns the bits per sample. Throws Error.
int ReadStill(SourceKind kind, bool tifStretch, const std::string& file, Bitmap24& picture, StillResult& r);

}  // namespace lumivane::input
