// A reference image loaded from a file (BMP, PNG or JPEG of the frames' size) that stands
// for frame 0 in the preview, so that points placed and alignment started there follow every
// frame against it; the use switch; and re-opening point placement and alignment.
#pragma once
#include <string>

namespace lumivane {
class Session;
}

namespace lumivane::align {

// LoadReferenceClick after the dialog: the image becomes the reference in use when it has
// the frames' size; otherwise "Referenceframe is not the same dimensions as the other
// frames" and it is not used. A file that cannot be read is said and not used. Returns
// whether the reference is in use afterwards.
bool LoadReferenceFrame(Session& s, const std::string& path);

// UseReferenceClick: the loaded reference used or not (only when one of the right size is
// loaded).
void UseReferenceFrame(Session& s, bool use);

// The reference shown at preview position 0 (when in use): filtered with the pre-filter,
// also as the filtered reference; "REFERENCEFRAME" in the status. Returns false when the
// reference is not in use there.
bool ShowReferenceAtPosition(Session& s, int position);

// ReactivateAlignEstimateClick: point setting and alignment open again after the limit
// (only when a point exists); the frames must be aligned again. Returns whether they opened.
bool ReactivateAlignment(Session& s);

// RestartAlignClick ("Realign_with Processed"): the processed image becomes the reference
// in use, standing for frame 0; the Align page comes back with alignment to be done again
// and new points are placed on it. The image must have the frames' size (a stack at the
// default size, without resampling or drizzling); otherwise a message says so and nothing
// changes. Returns whether the points were placed.
bool RealignWithProcessed(Session& s);

}  // namespace lumivane::align
