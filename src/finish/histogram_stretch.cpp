/*
 * Applies, resets and proposes the histogram tool's black and white points and its midpoint gamma.
 * StretchBounds holds one entry per colour plus kAll. A change to kAll spreads to the colour
 * entries, while a colour item touches only its own entry. The spins hold the pending stretch
 * until ApplyStretch makes it real. Handlers that change what is shown end with Change_Layers.
 * Gamma from the midpoint marker or from a channel switch goes through the same power tables as a
 * typed gamma.
 */
#include "finish/histogram_stretch.hpp"

#include <cmath>

#include "finish/gamma_curve_edit.hpp"
#include "finish/gamma_tables.hpp"
#include "finish/histogram_display.hpp"
#include "session/rounding.hpp"
#include "session/session.hpp"
#include "wavelet/wavelet_stage.hpp"

namespace lumivane::finish {

int StretchEntryOf(int histoChannelItem) {
  // Items outside 1..3, including 0 for "RGB", map to kAll.
  return histoChannelItem >= 1 && histoChannelItem <= 3 ? histoChannelItem : StretchBounds::kAll;
}

void ApplyStretch(StretchBounds& b, int k, double lo, double hi) {
  const size_t e = static_cast<size_t>(k);
  b.StretchLow[e] = static_cast<float>(lo);
  b.StretchHigh[e] = static_cast<float>(hi);
  b.HistoViewHigh[e] = static_cast<float>(hi);
  b.HistoViewLow[e] = b.StretchLow[e];
  if (k != StretchBounds::kAll) return;
  // The kAll copy means a later single-channel stretch starts from the all-channel bounds.
  for (size_t c = StretchBounds::kRed; c <= StretchBounds::kBlue; ++c) {
    b.StretchLow[c] = b.StretchLow[e];
    b.StretchHigh[c] = b.StretchHigh[e];
    b.HistoViewLow[c] = b.HistoViewLow[e];
    b.HistoViewHigh[c] = b.HistoViewHigh[e];
  }
}

void ResetStretch(StretchBounds& b, int k) {
  if (k == StretchBounds::kAll) {
    b.Reset();
    return;
  }
  const size_t e = static_cast<size_t>(k);
  b.StretchLow[e] = b.HistoViewLow[e] = 0.0f;
  b.StretchHigh[e] = b.HistoViewHigh[e] = 255.0f;
}

void ApplyPendingStretch(Session& s) {
  const Controls& c = s.Controls;
  // The integer spins are passed on as doubles.
  ApplyStretch(s.Finishing.StretchBounds, StretchEntryOf(c.Index("HistoChannel")), c.Int("LovalSpin"), c.Int("Hivalspin"));
}

void StretchButtonClick(Session& s) {
  ApplyPendingStretch(s);
  wavelet::Change_Layers(s);
}

void ResetHistoClick(Session& s) {
  Controls& c = s.Controls;
  const int item = c.Index("HistoChannel");
  ResetStretch(s.Finishing.StretchBounds, StretchEntryOf(item));
  c.SetInt("LovalSpin", 0, Origin::Replay);
  c.SetInt("Hivalspin", 255, Origin::Replay);
  c.SetDouble("GammaHisto", 1.0, Origin::Replay);
  const int middle = kMarkerScale / 2;
  if (StretchEntryOf(item) == StretchBounds::kAll) {
    s.Finishing.MidpointPos.fill(middle);
    // Replay origin stops the Gamma1spin handler from rebuilding the tables that the loop below
    // sets itself.
    c.SetDouble("Gamma1spin", 1.0, Origin::Replay);
    // Exponent 1 also sets each GammaValue to 1.
    for (int k = 0; k < kMasterLUT; ++k) PowerTable(s.Finishing.GammaLUT, k, 1.0);
  } else {
    // Item 1 (R) maps to table and midpoint index 0.
    s.Finishing.MidpointPos[static_cast<size_t>(item - 1)] = middle;
    PowerTable(s.Finishing.GammaLUT, item - 1, 1.0);
  }
  wavelet::Change_Layers(s);
}

void ProposeStretchFromMarkers(Session& s, int lo, int hi) {
  const int k = StretchEntryOf(s.Controls.Index("HistoChannel"));
  // Positions convert through the current view. With a view of 0..255, lo = 256 gives 63.75, which
  // rounds to 64.
  s.Controls.SetInt("LovalSpin", RoundInt(MarkerValue(s.Finishing.StretchBounds, k, lo)));
  s.Controls.SetInt("Hivalspin", RoundInt(MarkerValue(s.Finishing.StretchBounds, k, hi)));
}

void HistoChannelChange(Session& s) {
  Controls& c = s.Controls;
  const int k = StretchEntryOf(c.Index("HistoChannel"));
  const StretchBounds& b = s.Finishing.StretchBounds;
  c.SetInt("LovalSpin", RoundInt(b.StretchLow[static_cast<size_t>(k)]));
  c.SetInt("Hivalspin", RoundInt(b.StretchHigh[static_cast<size_t>(k)]));
  // k - 1 picks the table: R (1) reads GammaValue[0], and kAll (4) reads GammaValue[3].
  const double g = s.Finishing.GammaLUT.GammaValue[static_cast<size_t>(k - 1)];
  c.SetDouble("GammaHisto", g);
  // Only a value that differs by more than float noise is written, with User origin, so the
  // handler rebuilds that table.
  if (std::abs(c.Double("Gamma1spin") - g) > 1e-6) c.SetDouble("Gamma1spin", g, Origin::User);
}

void MidpointGammaChange(Session& s, int lo, int mid, int hi) {
  Controls& c = s.Controls;
  const double x = GammaOfMidpoint(lo, mid, hi);
  c.SetDouble("GammaHisto", x);
  const int item = c.Index("HistoChannel");
  if (StretchEntryOf(item) == StretchBounds::kAll) s.Finishing.MidpointPos.fill(mid);
  else s.Finishing.MidpointPos[static_cast<size_t>(item - 1)] = mid;
  c.SetDouble("Gamma1spin", x);
  // As the typed gamma rebuilds them, from the value the box holds.
  if (!ApplyGammaValue(s.Finishing.GammaLUT, c.Double("Gamma1spin"), item)) c.SetDouble("Gamma1spin", 1.0);
  wavelet::Change_Layers(s);
}

}  // namespace lumivane::finish
