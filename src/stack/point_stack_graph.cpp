/*
 * Works out one alignment point's stacking graph and applies its two sliders. MakePointStackGraph
 * takes the frames, by quality rank up to StackSlider.Tag, that are ticked and have a result for
 * the point. It finds the point's difference range, keeps the frames within the cuts, and sorts
 * them best quality first. It then derives the slider position and the captions. The two Change
 * functions write the point's entry in PointLimits from a graph made this way and return the
 * caption to show.
 */
#include "stack/point_stack_graph.hpp"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "align/frame_limit.hpp"
#include "session/session.hpp"

namespace lumivane::stack {
namespace {

std::string Fixed(double v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

bool Failed(double difference) { return difference >= PointShift::kFailedDifference; }

// The point's difference limit as it acts: 0 and the "unlimited" marker stand for its
// largest difference.
double EffectiveLimit(const PointStackGraph& g, float limit) {
  return limit == PointLimit::kNoDifferenceLimit || limit >= PointLimit::kUnlimitedDifference ? g.Max : limit;
}

// The difference at `per_mille` of the graph's range.
double CutAt(const PointStackGraph& g, double perMille) { return g.Min + (g.Max - g.Min) * perMille / 1000.0; }

// The values up to `position` that pass the quality limit and the difference cut.
int CountWithin(const PointStackGraph& g, int position, double qualityLimit, double cut) {
  // Counts the indices 0..position inclusive, so position 0 counts at most one value.
  int n = 0;
  for (int i = 0; i <= position && i < static_cast<int>(g.Quality.size()); ++i)
    if (g.Difference[static_cast<size_t>(i)] <= cut && g.Quality[static_cast<size_t>(i)] >= qualityLimit) ++n;
  return n;
}

}  // namespace

PointStackGraph MakePointStackGraph(const Session& s, int k) {
  PointStackGraph g;
  g.Point = k;
  const FramePointResults& results = s.Alignment.FramePointResults;
  const int count = s.Frames.FrameCount;
  // Before alignment, or for a point out of range, the graph carries only Point.
  if (k < 1 || k > s.AlignPoints.AlignPointCount || results.Empty() || s.Frames.QualityOrder.empty() || count < 1) return g;
  const Controls& c = s.Controls;
  const PointLimit& lim = s.Alignment.PointLimits[k];
  g.Disabled = !s.AlignPoints.Enabled[static_cast<size_t>(k)];
  g.DifferenceCut = lim.PointDifferenceCut;
  const int tag = std::clamp(c.Slider("StackSlider").Tag, 0, count - 1);

  // The point's difference range over the frames the stack may take.
  std::vector<int> frames;
  for (int r = 0; r <= tag; ++r) {
    const int f = align::FrameAtRank(s.Frames, s.Alignment.QualitySortedView, r);
    if (s.Frames.Ticked(f) && results.Contains(f, k)) frames.push_back(f);
  }
  // If no listed frame has a difference that did not fail, Min stays above Max, and the step below
  // sets both to 0.
  g.Min = 1e37;
  g.Max = 0;
  for (int f : frames) {
    const double d = results(f, k).Difference;
    if (Failed(d)) continue;
    g.Max = std::max(g.Max, d);
    g.Min = std::min(g.Min, d);
  }
  if (g.Min > g.Max) g.Min = g.Max;

  // The frames within the frame-level cut and, per point, at or above the point's limit.
  const bool perPoint = c.Index("MultiAlign") == 1 && s.AlignPoints.AlignPointCount > 1;
  // The cut is a per-mille position in the range: for Min 2, Max 12 and position 500 it is 7.
  const double cut = CutAt(g, c.Slider("differencecutslider").Position);
  std::vector<int> kept;
  for (int f : frames) {
    const PointShift& r = results(f, k);
    if (perPoint && r.Quality < lim.PointQualityLimitCopy) continue;
    if (r.Difference > cut) continue;
    kept.push_back(f);
    g.Unsorted.push_back(r.Difference);
  }
  std::vector<size_t> order(kept.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // The stable sort puts the best quality first and keeps rank order among equal qualities.
  // Unsorted keeps the order from before sorting.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return results(kept[a], k).Quality > results(kept[b], k).Quality;
  });
  for (size_t i : order) {
    const PointShift& r = results(kept[i], k);
    g.Quality.push_back(r.Quality);
    g.Difference.push_back(Failed(r.Difference) ? -1.0 : r.Difference);
    g.Frames.push_back(kept[i]);
  }
  const int n = static_cast<int>(g.Quality.size());
  // SliderMax stays at least 1, even for zero or one value.
  g.SliderMax = std::max(n - 1, 1);
  char range[128];
  std::snprintf(range, sizeof range, "Difference (max=%.3f min= %.3f)", g.Max, g.Min);
  g.RangeCaption = range;
  if (n == 0) return g;

  // Where the stack slider's frame count puts the point's quality slider.
  const int stackPosition = c.Slider("StackSlider").Position;
  const int rank = std::clamp(lim.PointQualityRank, 0, n - 1);
  const double qualityAt = g.Quality[static_cast<size_t>(rank)];
  // This is the point's own cut, in per mille of the range, with 1e-5 added to the fraction. For
  // Min 2, Max 12 and a cut of 500, it gives 7.0001.
  const double dcut = g.Min + (g.Max - g.Min) * (lim.PointDifferenceCut / 1000.0 + 1e-5);
  int counted = 0, i = 0;
  // Walks the sorted values until StackSlider.Position of them pass both limits. The slider lands
  // on the last value walked; if fewer pass, it falls back to the smaller of StackSlider.Max and
  // SliderMax.
  for (; i < n && counted < stackPosition; ++i)
    if (g.Difference[static_cast<size_t>(i)] <= dcut && g.Quality[static_cast<size_t>(i)] >= qualityAt) ++counted;
  g.SliderPosition = counted >= stackPosition ? std::max(i - 1, 0) : std::min(c.Slider("StackSlider").Max, g.SliderMax);
  g.SliderPosition = std::clamp(g.SliderPosition, 0, g.SliderMax);
  g.FramesToStack = counted + 1;
  const size_t at = static_cast<size_t>(std::min(g.SliderPosition, n - 1));
  // The low-quality percentage compares the quality at the slider with the best quality,
  // Quality[0], with 0.001 added to the divisor.
  g.Caption = "Frames to stack:" + std::to_string(g.FramesToStack) + "\nLow quality :" +
              Fixed(g.Quality[at] / (g.Quality[0] + 0.001) * 100.0, 2) + "%." + "Dif. cutoff  :" +
              Fixed(EffectiveLimit(g, lim.PointDifferenceLimit), 2);
  return g;
}

std::string ChangePointQualitySlider(Session& s, const PointStackGraph& g, int position) {
  // Nothing changes until alignment has passed the Tracked stage, and nothing changes for an empty
  // graph.
  if (s.AlignState <= AlignStage::Tracked || g.Quality.empty() || g.Point < 1) return "";
  const int n = static_cast<int>(g.Quality.size());
  position = std::clamp(position, 0, n - 1);
  PointLimit& lim = s.Alignment.PointLimits[g.Point];
  lim.PointQualityRank = position;
  // The limit becomes the quality at that rank of the sorted graph. The count then applies the
  // stored per-mille cut over the graph's range.
  lim.PointQualityLimit = static_cast<float>(g.Quality[static_cast<size_t>(position)]);
  const int count = CountWithin(g, position, lim.PointQualityLimit, CutAt(g, lim.PointDifferenceCut));
  const double best = *std::max_element(g.Quality.begin(), g.Quality.end());
  return "Alignpoint Stacksize:" + std::to_string(count) + " Frame#:" + std::to_string(g.Frames[static_cast<size_t>(position)]) +
         "\nLow qual.:" + Fixed(lim.PointQualityLimit / (best + 1e-4) * 100.0, 2) + "%." + " Dif. cutoff:" +
         Fixed(g.Difference[static_cast<size_t>(position)], 2);
}

std::string ChangePointDifferenceSlider(Session& s, const PointStackGraph& g, int position, int qualityPosition) {
  if (g.Point < 1 || g.Point > s.AlignPoints.AlignPointCount) return "";
  // The slider is inverted: position 0 keeps the whole range (value 1000), and position 1000
  // leaves only Min. The per-mille value is mirrored into Multi_DifSlider and turned into an
  // absolute limit using the graph's range.
  const int value = 1000 - std::clamp(position, 0, 1000);
  s.Controls.SetSliderPosition("Multi_DifSlider", value);
  PointLimit& lim = s.Alignment.PointLimits[g.Point];
  lim.PointDifferenceCut = value;
  lim.PointDifferenceLimit = static_cast<float>(CutAt(g, value));
  // Even with an empty graph, the limits are stored before the range caption is returned.
  if (g.Quality.empty()) return g.RangeCaption;
  const int count = CountWithin(g, qualityPosition, lim.PointQualityLimit, lim.PointDifferenceLimit);
  return "Frames to stack:" + std::to_string(count) + "\nLow quality :" +
         Fixed(lim.PointQualityLimit / (g.Quality[0] + 0.01) * 100.0, 2) + "%." + "Dif. cutoff  :" +
         Fixed(lim.PointDifferenceLimit, 2);
}

}  // namespace lumivane::stack
