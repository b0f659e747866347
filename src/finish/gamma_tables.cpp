/*
 * Fills the GammaLUT tables the display reads. BuildGammaTables samples the curve into the master
 * table and copies that into the first kMasterLUT tables. PowerTable and ApplyGammaValue replace
 * tables with pure power curves and record each table's gamma in GammaValue.
 */
#include "finish/gamma_tables.hpp"

#include <algorithm>
#include <cmath>

#include "session/rounding.hpp"

namespace lumivane::finish {

void BuildGammaTables(const GammaCurve& curve, bool normalise, GammaLUT& lut) {
  std::vector<double>& master = lut.MasterLUT();
  // -1 marks entries no sample has set. Real values stay within 0..1.
  master.assign(kGammaTableSize, -1.0);
  constexpr int kSamples = 2 * kGammaTableMax;  // twice the table's resolution: no entry is skipped
  for (int i = 0; i <= kSamples; ++i) {
    const CurvePoint p = curve.Evaluate(static_cast<double>(i) / kSamples);
    // Graph x 0..255 maps onto entries 0..kGammaTableMax, so x 127.5 lands on the middle entry.
    const int q = std::clamp(RoundInt(p.X * static_cast<double>(kGammaTableMax) / 255.0), 0, kGammaTableMax);
    // 255 - Y turns graph y back into output, as a fraction.
    master[static_cast<size_t>(q)] = std::clamp((255.0 - p.Y) / 255.0, 0.0, 1.0);
  }
  bool seenPositive = false;
  for (size_t i = 0; i < master.size(); ++i) {
    // A gap copies the entry before it once any entry above 0 has been seen; before that it
    // becomes 0.
    if (master[i] == -1.0) master[i] = seenPositive && i > 0 ? master[i - 1] : 0.0;
    if (master[i] > 0) seenPositive = true;
  }
  if (normalise) {
    // The 1e-4 keeps the divisor above 0 for an all-zero table and leaves the largest entry just
    // under 1.
    const double top = *std::max_element(master.begin(), master.end()) + 1e-4;
    for (double& v : master) v /= top;
  }
  for (int k = 0; k < kMasterLUT; ++k) lut[k] = master;
}

void PowerTable(GammaLUT& lut, int k, double e) {
  std::vector<double>& t = lut[k];
  t.resize(kGammaTableSize);
  for (int i = 0; i < kGammaTableSize; ++i)
    t[static_cast<size_t>(i)] = std::pow(static_cast<double>(i) / kGammaTableMax + 1e-6, e);
  // Storing 1 / e records the typed gamma g.
  lut.GammaValue[static_cast<size_t>(k)] = static_cast<float>(1.0 / e);
}

bool ApplyGammaValue(GammaLUT& lut, double g, int channelItem) {
  // The negated test also rejects NaN, not just 0 and below.
  if (!(g > 0)) return false;
  // Item 2 (G) rebuilds table 1 alone. Any item outside 1..3 rebuilds all kGammaTables tables.
  if (channelItem <= 0 || channelItem > 3) {
    // Four equal tables: one worked out, three copied.
    PowerTable(lut, 0, 1.0 / g);
    for (int k = 1; k < kGammaTables; ++k) {
      lut[k] = lut[0];
      lut.GammaValue[static_cast<size_t>(k)] = lut.GammaValue[0];
    }
  } else {
    PowerTable(lut, channelItem - 1, 1.0 / g);
  }
  return true;
}

}  // namespace lumivane::finish
