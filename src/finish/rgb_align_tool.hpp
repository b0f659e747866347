// The RGB alignment tool's session side: the red and blue shifts from their spin edits, the
// compared rectangle around the alignment points, and the automatic estimate.
#pragma once

namespace lumivane {
class Session;
}

namespace lumivane::finish {

// The spin edits show the planes' displacement on the screen (x right, y up):
// RedShift = (-RDXSpin, RdySpin), BlueShift = (-BDXspin, BDYSpin). Refills the work planes
// and shows the picture again.
void ShiftsFromSpins(Session& s);

// RGBAlignRect := the bounding box of the alignment points enlarged by 10 pixels, in the
// stack image's pixels (as RGBAlignButtonClick sets it when the tool opens).
void RectAroundPoints(Session& s);

// RGBShifterClick: the red, then the blue shift that best matches green over RGBAlignRect,
// shown in the spin edits (which apply them), with progress through the host and the
// remainders to a fraction of a pixel when RGBSubpixelShift is ticked. A plane without a
// clear match keeps shift 0, and a message says so. Needs a colour stack; returns false
// (and changes nothing) without one, or when CancelRequested stops it (it waits while the
// stage is paused).
bool RGBShifterClick(Session& s);

// Registers the handlers of the shift spin edits.
void InstallRgbAlignTool(Session& s);

}  // namespace lumivane::finish
