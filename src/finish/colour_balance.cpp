/*
 * Sets the three balance factors, either from the display histograms or from a clicked white
 * point, and repaints once per action. The code's own writes use Origin::Replay, which the
 * handlers installed here ignore. So a batch of control changes is followed by a single
 * Change_Layers call.
 */
#include "finish/colour_balance.hpp"

#include "session/session.hpp"
#include "wavelet/colour_inputs.hpp"
#include "wavelet/wavelet_stage.hpp"

namespace lumivane::finish {

namespace {

constexpr const char* kFactors[] = {"Rbalance", "Gbalance", "Bbalance"};
constexpr const char* kOffsets[] = {"RedSlider", "GreenSlider", "blueslider"};

double WeightedSum(const std::array<std::int32_t, kDisplayHistogramBins>& counts) {
  double s = 0;
  for (int k = 15; k <= 240; ++k) s += static_cast<double>(k) * counts[static_cast<size_t>(k)];
  // A sum of 0 becomes 1 so the factor division never divides by zero.
  return s == 0 ? 1.0 : s;
}

// Writes the three factors without a repaint for each, then shows the picture once.
void SetFactors(Session& s, const BalanceFactors& f) {
  Controls& c = s.Controls;
  c.SetDouble(kFactors[0], f.R, Origin::Replay);
  c.SetDouble(kFactors[1], f.G, Origin::Replay);
  c.SetDouble(kFactors[2], f.B, Origin::Replay);
  wavelet::Change_Layers(s);
}

}  // namespace

BalanceFactors AutoBalanceFactors(const DisplayHistograms& h, double wR, double wG, double wB) {
  const double sR = WeightedSum(h[DisplayHistograms::kRed]), sG = WeightedSum(h[DisplayHistograms::kGreen]),
               sB = WeightedSum(h[DisplayHistograms::kBlue]);
  const double k = sR * wR + sG * wG + sB * wB;
  // Example: sums of 1000, 2000 and 1000 with weights 0.3, 0.59 and 0.11 give K = 1590 and factors
  // 1.59, 0.795 and 1.59.
  return {k / sR, k / sG, k / sB};
}

void AutobalancebuttonClick(Session& s) {
  wavelet::Change_Layers(s);  // histograms of the picture as the controls stand
  const wavelet::LumWeights w = wavelet::ReadLumWeights(s.Controls);
  SetFactors(s, AutoBalanceFactors(s.Finishing.DisplayHistograms, w.R, w.G, w.B));
}

bool WhitePointClick(Session& s, int x, int y) {
  const auto& p = s.Data.WaveletPlanes;
  const int w = s.Data.StackSizeW, h = s.Data.StackSizeH;
  if (p[0].Empty() || x < 0 || y < 0 || x >= w || y >= h) return false;
  // The tests are written as negated comparisons so a NaN sample is rejected as well.
  if (!(p[2](x, y) > 0) || !(p[0](x, y) > 0)) return false;
  bool changed = false;
  // The strict bounds keep the 5 x 5 window x-2..x+2, y-2..y+2 inside the image; nearer the edge,
  // only the repaint happens.
  if (x > 2 && y > 2 && x < w - 3 && y < h - 3) {
    double sum[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c)
      for (int v = y - 2; v <= y + 2; ++v)
        for (int u = x - 2; u <= x + 2; ++u) sum[c] += p[static_cast<size_t>(c)](u, v);
    if (sum[2] > 0 && sum[1] > 0 && sum[0] > 0) {
      // Green is the reference: only the red and blue factors are set, and Gbalance stays as it
      // is.
      s.Controls.SetDouble(kFactors[0], sum[1] / sum[0], Origin::Replay);
      s.Controls.SetDouble(kFactors[2], sum[1] / sum[2], Origin::Replay);
      changed = true;
    }
  }
  wavelet::Change_Layers(s);
  return changed;
}

void ResetBalance(Session& s) {
  for (const char* n : kOffsets) s.Controls.SetSliderPosition(n, 0, Origin::Replay);
  // Default BalanceFactors are 1 for each channel.
  SetFactors(s, {});
}

void InstallColourBalance(Session& s) {
  auto repaint = [&s](Origin o) {
    if (o == Origin::User) wavelet::Change_Layers(s);
  };
  for (const char* n : kFactors) s.Controls.OnChange(n, repaint);
  for (const char* n : kOffsets) s.Controls.OnChange(n, repaint);
}

}  // namespace lumivane::finish
