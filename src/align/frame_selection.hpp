// Choosing frames by hand: the frame check-list's boxes (a frame used or left out of
// alignment and stacking), the channel tags its keys set, sorting an image set by file name,
// and "Check none". Positions are those of the preview slider: ranks in the quality-sorted
// view, frame numbers otherwise.
#pragma once
#include <string>

namespace lumivane {
class Session;
}

namespace lumivane::align {

// The frame at position p (through the quality order in the sorted view).
int FrameAtListPosition(const Session& s, int p);

bool FrameUsed(const Session& s, int p);
// Ticking or unticking item p: the frame's Excluded := !used.
void SetFrameUsed(Session& s, int p, bool used);

// The used frames among positions 0..upTo (all positions for upTo < 0).
int UsedFrameCount(const Session& s, int upTo = -1);

// "Check none": every frame left out.
void CheckNone(Session& s);

// A tag key on item p: 'R' red (0), 'G' green (1), 'B' blue (2), 'L' luminance (3), 'X'
// none, stored for the frame at position p. Returns false for other keys.
bool TagFrameByKey(Session& s, int p, char key);

// The check-list's text of item p: the tag's prefix ("*R*", "*G*", "*B*", "*L*") and the
// frame's file name (or "Frame00001" for videos).
std::string CheckListItemText(const Session& s, int p);

// The preview's caption at position p: "Frame (n): p/count", after aligning with
// " [Low quality q %]" (the frame's quality as a percentage of the best one's), after the
// limit "Frame (n) : " with " (stacksize k / count)" (used frames up to p) before it.
std::string PreviewCaption(const Session& s, int p);

// The frame sign's colour (0xRRGGBB) at position p: green used, red left out, lime for the
// best frame of the frame scan.
unsigned FrameSignColour(const Session& s, int p);

// SortFramelist: the image set's files in the locale's case-insensitive order, each with its
// channel tag, every frame used again. Videos and SER recordings stay as they are (returns
// false).
bool SortFramelist(Session& s);

}  // namespace lumivane::align
