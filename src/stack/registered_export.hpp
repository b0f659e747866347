// The registered sequence: which frames are written and in what order, the size of the
// written frames and the point of the reference that becomes their centre, and each frame
// moved by alignment point 1's whole-pixel shift so that the registered features stand
// still (what lies outside the frame is black).
#pragma once
#include <cstdint>
#include <vector>

#include "session/align_types.hpp"
#include "session/frame_list.hpp"
#include "session/image.hpp"
#include "session/plane.hpp"

namespace lumivane::stack {

// The frames of quality ranks 0..lastRank that are not excluded: best first, or in frame
// order unless `qualityOrder`.
std::vector<int> RegisteredExportList(const FrameList& frames, int lastRank, bool qualityOrder);

// The written frames' size (whole multiples of 4) and the reference point at their centre.
struct ExportFrame {
  int Width = 0, Height = 0;
  int CentreX = 0, CentreY = 0;
};

// By the size item (Registeravichoice): 0 the frame's size, 1 the area every frame covers
// (from the scan area), 2 the area that holds every listed frame whole at its point-1 shift,
// 3 the region of interest (the frame when a side is below 5 pixels).
ExportFrame RegisteredFrameSize(int choice, int frameW, int frameH, const ScanArea& scan, const RegionOfInterest& roi,
                                const FramePointResults& results, const std::vector<int>& list);

// Copies the rectangle of out's size whose left-top corner is (CentreX + shiftX - W/2,
// CentreY + shiftY - H/2) from `frame` into `out` (allocated to the export size); what lies
// outside the frame is black.
void PlaceRegisteredFrame(const Bitmap24& frame, int shiftX, int shiftY, const ExportFrame& e, Bitmap24& out);
// The same for full-depth grey samples into 16-bit words (each sample << `shift`).
void PlaceRegisteredPlane(const FloatPlane& frame, int shiftX, int shiftY, const ExportFrame& e, int shift,
                          std::vector<std::uint16_t>& out);

// True when every pixel of the picture is grey (blue = green = red).
bool IsGreyPicture(const Bitmap24& picture);
// One byte a pixel (the green samples) of a grey picture, into `out`.
void GreyBytes(const Bitmap24& picture, std::vector<std::uint8_t>& out);

}  // namespace lumivane::stack
