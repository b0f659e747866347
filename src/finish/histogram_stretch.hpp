// The histogram tool's stretch: a new black and white point per channel (or for all),
// applied by the display pass as v' = (v - low) / (high - low) x 255 after the gamma table.
#pragma once

#include "session/finish_types.hpp"

namespace lumivane {
class Session;
}

namespace lumivane::finish {

// The StretchBounds entry of a HistoChannel item: "RGB" 4 (all), "R" 1, "G" 2, "B" 3.
int StretchEntryOf(int histoChannelItem);

// The pending stretch lo..hi applied to entry k; the view range becomes the applied range
// (a second stretch is chosen inside the first). Entry 4 (all) is copied to 1..3.
void ApplyStretch(StretchBounds& b, int k, double lo, double hi);

// Entry k back to 0..255 and its view likewise; entry 4 resets every entry.
void ResetStretch(StretchBounds& b, int k);

// The pending stretch LovalSpin..Hivalspin applied to the HistoChannel's entry, without a
// repaint (the command line sharpens afterwards).
void ApplyPendingStretch(Session& s);

// StretchButtonClick: the pending stretch applied, the picture shown again.
void StretchButtonClick(Session& s);

// ResetHistoClick: the channel's stretch and view back to 0..255, the spins to 0 and 255,
// GammaHisto 1 and the channel's gamma (all four tables for "RGB") back to power 1.
void ResetHistoClick(Session& s);

// The markers at positions lo and hi (0..1024 of the channel's view range) propose the
// pending stretch: LovalSpin and Hivalspin take the values they stand for.
void ProposeStretchFromMarkers(Session& s, int lo, int hi);

// HistoChannelChange: the spins show the chosen entry's stretch, Gamma1spin and GammaHisto its
// table's gamma (a different value rebuilds that table as a power table).
void HistoChannelChange(Session& s);

// The midpoint marker let go at `mid` between the markers lo and hi (0..1024 scale): the gamma
// (2 - 2 f)^1.1 goes into GammaHisto and Gamma1spin and the channel's tables (all four for
// "RGB") are rebuilt as power tables, also when the value did not change.
void MidpointGammaChange(Session& s, int lo, int mid, int hi);

}  // namespace lumivane::finish
