#include "finish/histogram_stretch.hpp"

#include "finish/gamma_tables.hpp"
#include "session/session.hpp"
#include "wavelet/wavelet_stage.hpp"

namespace lumivane::finish {

int StretchEntryOf(int histoChannelItem) {
  return histoChannelItem >= 1 && histoChannelItem <= 3 ? histoChannelItem : StretchBounds::kAll;
}

void ApplyStretch(StretchBounds& b, int k, double lo, double hi) {
  const size_t e = static_cast<size_t>(k);
  b.StretchLow[e] = static_cast<float>(lo);
  b.StretchHigh[e] = static_cast<float>(hi);
  b.HistoViewHigh[e] = static_cast<float>(hi);
  b.HistoViewLow[e] = b.StretchLow[e];
  if (k != StretchBounds::kAll) return;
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
  if (StretchEntryOf(item) == StretchBounds::kAll) {
    c.SetDouble("Gamma1spin", 1.0, Origin::Replay);
    for (int k = 0; k < kMasterLUT; ++k) PowerTable(s.Finishing.GammaLUT, k, 1.0);
  } else {
    PowerTable(s.Finishing.GammaLUT, item - 1, 1.0);
  }
  wavelet::Change_Layers(s);
}

}  // namespace lumivane::finish
