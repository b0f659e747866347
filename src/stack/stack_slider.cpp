/*
 * Keeps the stack slider, the per-point limits and their feedback in step. Set_Stackslider clamps
 * the slider to the alignment's limit rank and sets each point's rank and quality limit. It then
 * counts the frames within the difference cut for the status line and draws the slider's frame
 * with its point shifts. DifferenceRangeOf and FramesWithin walk frames by quality rank through
 * FrameAtRank, counting only ticked frames that have a point-1 result.
 */
#include "stack/stack_slider.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "align/frame_limit.hpp"
#include "align/point_coords.hpp"
#include "align/prefilter.hpp"
#include "input/frame_reader.hpp"
#include "platform/error.hpp"
#include "session/session.hpp"

namespace lumivane::stack {
namespace {

// Each point admits its own Position + 1 best frames within its difference limit.
void SetPointLimits(const FramePointResults& results, int points, int frames, int position, PointLimits& limits) {
  // For point k this maps quality rank to frame; ranks outside 0..frames-1 are skipped.
  std::vector<int> byRank(static_cast<size_t>(frames));
  for (int k = 1; k <= points; ++k) {
    // The point's frames, best first.
    for (int f = 0; f < frames; ++f) {
      const int r = results(f, k).QualityRank;
      if (r >= 0 && r < frames) byRank[static_cast<size_t>(r)] = f;
    }
    PointLimit& lim = limits[k];
    // A stored difference limit of 0 means no cutoff.
    const float limit = lim.PointDifferenceLimit == 0.0f ? PointLimit::kUnlimitedDifference : lim.PointDifferenceLimit;
    int counted = 0, last = 0;
    // Ranks are walked best first until position + 1 frames within the limit are counted or the
    // ranks run out. For example, with position 2 and differences ok, too high, ok, ok, the count
    // reaches 3 at rank 3, so the point's rank limit is 3.
    for (int r = 0; r < frames && counted < position + 1; ++r) {
      last = r;
      if (results(byRank[static_cast<size_t>(r)], k).Difference <= limit) ++counted;
    }
    lim.PointQualityRank = last;
    lim.PointQualityLimit = results(byRank[static_cast<size_t>(last)], k).Quality;
  }
}

// A yellow circle at every point's shifted position in `frame` and a green line five times
// the shift long from there.
void DrawShifts(const AlignPoints& points, const FramePointResults& results, int frame, Bitmap24& pic) {
  // The Mat wraps the bitmap's own pixels and stride, so the drawing lands in `pic` with no copy.
  cv::Mat view(pic.Height(), pic.Width(), CV_8UC3, pic.Row(0), pic.Stride());
  // Points start at column 1 of the results, so the count is held to the available columns minus
  // one.
  const int n = std::min(points.AlignPointCount, results.Columns() - 1);
  for (int k = 1; k <= n; ++k) {
    if (!results.Contains(frame, k)) continue;
    const PointShift& r = results(frame, k);
    const cv::Point2f at = align::FeatureFromPoint(points[k]);
    const cv::Point from(RoundInt(at.x + r.ShiftX), RoundInt(at.y + r.ShiftY));
    // The line runs from the shifted point to five times the shift. For example, a point at (100,
    // 50) with shift (2, -1) gets a circle at (102, 49) and a line to (110, 45).
    const cv::Point to(RoundInt(at.x + 5.0f * r.ShiftX), RoundInt(at.y + 5.0f * r.ShiftY));
    // OpenCV colours are in B G R order: (0, 255, 255) is yellow and (0, 255, 0) is green.
    cv::circle(view, from, 5, cv::Scalar(0, 255, 255), 1, cv::LINE_8);
    cv::line(view, from, to, cv::Scalar(0, 255, 0), 1, cv::LINE_8);
  }
}

// The frame at the slider with every point's shift drawn on it.
void DrawSliderPicture(Session& s, int frame) {
  // With an indexed source, nothing is drawn while the slider's tag is below 2.
  if (s.Recording.IndexedSource && s.Controls.Slider("StackSlider").Tag < 2) return;
  if (s.Recording.IndexedSource) s.host().SetStatusText(kStatusActivity, "Processing bitmap: " + std::to_string(frame));
  try {
    // A read error is shown in the status bar, and the previous slider picture is kept.
    align::ReadPreviewFrame(s, frame);
  } catch (const Error& e) {
    s.host().SetStatusText(kStatusActivity, e.what());
    return;
  }
  const Bitmap24& work = s.Work.Bitmap;
  if (work.Empty()) return;
  // The shifts are drawn on a copy, so the work bitmap stays unmarked.
  s.Stack.StackSliderPicture = work;
  s.Stack.StackSliderFrame = frame;
  DrawShifts(s.AlignPoints, s.Alignment.FramePointResults, frame, s.Stack.StackSliderPicture);
}

}  // namespace

DifferenceRange DifferenceRangeOf(const FrameList& frames, bool sortedView, const FramePointResults& results, int ranks) {
  DifferenceRange d{1.0e37, 0.0};
  // At most one fewer than the quality order's size: with 50 entries and a tag of 100, ranks 0..48
  // are walked.
  ranks = std::min(ranks, static_cast<int>(frames.QualityOrder.size()) - 1);
  for (int r = 0; r < ranks; ++r) {
    const int f = align::FrameAtRank(frames, sortedView, r);
    if (!frames.Ticked(f) || !results.Contains(f, 1)) continue;
    const double v = results(f, 1).Difference;
    // Failed differences are kept out of the maximum.
    if (v != PointShift::kFailedDifference) d.Max = std::max(d.Max, v);
    d.Min = std::min(d.Min, v);
  }
  // This keeps the span at least 1. If no frame counted, Min 1e37 ≥ Max 0, so Min becomes -1.
  if (d.Min >= d.Max) d.Min = d.Max - 1;
  return d;
}

int FramesWithin(const FrameList& frames, bool sortedView, const FramePointResults& results, int position, double cut) {
  int used = 0;
  // Ranks 0 through position inclusive are counted, bounded by the frame count.
  for (int r = 0; r <= position && r < frames.FrameCount; ++r) {
    const int f = align::FrameAtRank(frames, sortedView, r);
    if (frames.Ticked(f) && results.Contains(f, 1) && results(f, 1).Difference <= cut) ++used;
  }
  return used;
}

DifferenceRange StackDifferenceRange(Session& s) {
  return DifferenceRangeOf(s.Frames, s.Alignment.QualitySortedView, s.Alignment.FramePointResults, s.Controls.Slider("StackSlider").Tag);
}

void Set_Stackslider(Session& s) {
  // A nested call, such as one raised by the StackSlider change handler while the position is set
  // below, returns at once. Done clears the flag on every exit, including exceptions.
  static bool running = false;
  if (running) return;
  Controls& c = s.Controls;
  const int frames = s.Frames.FrameCount;
  if (frames < 1 || s.Frames.QualityOrder.empty() || s.Alignment.FramePointResults.Empty()) return;
  running = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{running};

  SliderState st = c.Slider("StackSlider");
  // The slider may not pass the alignment's limit rank, taken as at least 0.
  const int position = std::min(st.Position, std::max(s.Alignment.LimitRank, 0));
  if (position != st.Position) c.SetSliderPosition("StackSlider", position);
  SetPointLimits(s.Alignment.FramePointResults, std::min(s.AlignPoints.AlignPointCount, s.Alignment.FramePointResults.Columns() - 1), frames,
                 position, s.Alignment.PointLimits);

  // The frames of ranks 0..Position that stack within the difference cut, and the lowest
  // relative quality among them.
  DifferenceRange d = StackDifferenceRange(s);
  if (d.Max < 0) d.Max = 0;
  // The difference slider is per mille of the span. For example, Min 2, Max 12 and position 500
  // give a cut of 7.
  const double cut = d.Min + (d.Max - d.Min) * c.Slider("differencecutslider").Position / 1000.0;
  const int used = FramesWithin(s.Frames, s.Alignment.QualitySortedView, s.Alignment.FramePointResults, position, cut);
  // The frame at position `used` is compared with the best frame as a percentage. For example,
  // qualities 150 and 200 give about 75.00%.
  if (s.ViewState >= PreviewShows::Limited && used < frames && s.Alignment.FramePointResults.Contains(align::FrameAtPosition(s, used), 1)) {
    double q0 = s.Alignment.FramePointResults(align::FrameAtPosition(s, 0), 1).Quality;
    // A best quality of 0 is treated as 1, which keeps the percentage finite.
    if (q0 == 0) q0 = 1;
    const double q = s.Alignment.FramePointResults(align::FrameAtPosition(s, used), 1).Quality / (q0 + 0.001) * 100.0;
    char text[96];
    std::snprintf(text, sizeof text, "Stacksize: %d Low quality :%.2f%%", used, q);
    s.host().SetStatusText(kStatusSummary, text);
  }
  DrawSliderPicture(s, align::FrameAtPosition(s, position));
}

void LimitStackChange(Session& s) {
  Controls& c = s.Controls;
  const SliderState st = c.Slider("StackSlider");
  int count = c.Int("LimitStack");
  // A count beyond the limit's last rank + 1 becomes the slider's maximum + 1. For example, tag
  // 49, count 80 and Max 99 give 100, so the position is 99. A count of 0 or below puts the slider
  // at 0.
  if (count > 0 && count > st.Tag + 1) {
    count = st.Max + 1;
    c.SetInt("LimitStack", count);
  }
  c.SetSliderPosition("StackSlider", std::max(count - 1, 0));
}

void SetLimitAndStackSlider(Session& s) {
  // Set_Stackslider runs after Setlimit, so it works from the state Setlimit leaves.
  align::Setlimit(s);
  Set_Stackslider(s);
}

}  // namespace lumivane::stack
