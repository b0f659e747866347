// The gamma tables the display pass reads: the master table built from the tone curve, and
// power tables from a typed gamma value (per channel, or for all).
#pragma once
#include "session/gamma_curve.hpp"
#include "session/finish_types.hpp"

namespace lumivane::finish {

// BuildGammaTables: the master table sampled from the curve 130001 times (a later sample at
// the same entry wins), gaps filled from the entry before (0 before any entry above 0), and
// with `normalise` divided by (largest entry + 1e-4); then copied into red, green and blue.
void BuildGammaTables(const GammaCurve& curve, bool normalise, GammaLUT& lut);

// PowerTable: table k entry i := (i / 65000 + 1e-6)^e; GammaValue[k] := 1 / e.
void PowerTable(GammaLUT& lut, int k, double e);

// A typed gamma g for the channel item of HistoChannel (0 "RGB": all four tables, else that
// channel's table alone): power tables of exponent 1 / g. Returns false (and changes
// nothing) for g <= 0, which the tool replaces by 1.
bool ApplyGammaValue(GammaLUT& lut, double g, int channelItem);

}  // namespace lumivane::finish
