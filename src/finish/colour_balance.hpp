// RGB balance: per-channel factors (Rbalance, Gbalance, Bbalance) and offsets (RedSlider,
// GreenSlider, blueslider) that the display pass applies after the stretch; set by hand,
// from a clicked white point, or automatically from the display histograms.
#pragma once

#include "session/wavelet_types.hpp"

namespace lumivane {
class Session;
}

namespace lumivane::finish {

struct BalanceFactors {
  double R = 1, G = 1, B = 1;
};

// The automatic balance of histograms h: s_c = the sum over bins 15..240 of bin x count for
// each of red, green and blue (a sum of 0 counts as 1), K = wR sR + wG sG + wB sB with the
// luminance weights, and factor_c = K / s_c: the channels' weighted sums made equal.
BalanceFactors AutoBalanceFactors(const DisplayHistograms& h, double wR, double wG, double wB);

// AutobalancebuttonClick: the factors from the histograms of the picture as it is shown,
// written into the balance controls (clamped to their range), and the picture shown again.
void AutobalancebuttonClick(Session& s);

// The white point clicked at image pixel (x, y): where red and blue are above 0 there and the
// pixel lies more than 2 pixels inside the image, Rbalance := sG / sR and Bbalance := sG / sB
// from the work planes' sums over its 5 x 5 neighbourhood; the picture is shown again.
// Returns whether the factors changed.
bool WhitePointClick(Session& s, int x, int y);

// resethisto1buttonClick: offsets 0, factors 1, the picture shown again.
void ResetBalance(Session& s);

// Registers the handlers of the balance controls: a change shows the picture again.
void InstallColourBalance(Session& s);

}  // namespace lumivane::finish
