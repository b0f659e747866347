/*
 * Decides which frames go on to stacking. FrameAtRank maps a slider position to a frame through
 * the quality order when the sorted view is on. PreselectPosition places the preview slider by the
 * chosen limit method. LimitFrames builds the stack list from ticked frames up to the slider's
 * rank and, with per-point limits, sets each frame's Excluded flag again from the point qualities.
 * Setlimit filters the reference again, runs LimitFrames and sets the sliders and ranges from its
 * rank.
 */
#include "align/frame_limit.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "align/alignment_evaluation.hpp"
#include "align/prefilter.hpp"
#include "session/rounding.hpp"
#include "session/session.hpp"

namespace lumivane::align {

namespace {

// 0 when there are no frames.
int LastIndex(const Session& s) { return std::max(s.Frames.FrameCount - 1, 0); }

// Ranks outside the quality order give quality 0.
float QualityAtRank(const FrameList& frames, int r) {
  const auto& o = frames.QualityOrder;
  return r >= 0 && r < static_cast<int>(o.size()) ? o[static_cast<size_t>(r)].Quality : 0.0f;
}

}  // namespace

// Out of range, or with the view unsorted, the position is the frame number itself.
int FrameAtRank(const FrameList& frames, bool sortedView, int pos) {
  const auto& o = frames.QualityOrder;
  if (sortedView && pos >= 0 && pos < static_cast<int>(o.size())) return o[static_cast<size_t>(pos)].Frame;
  return pos;
}

int FrameAtPosition(const Session& s, int pos) { return FrameAtRank(s.Frames, s.Alignment.QualitySortedView, pos); }

LimitSettings ReadLimitSettings(const Controls& c) {
  LimitSettings st;
  st.Method = c.Index("LimitMethod");
  st.QualityPercent = c.Int("OptimizeQualitySpin");
  st.FrameCount = c.Int("LimitNoOfFrames");
  st.PerPoint = c.Index("MultiAlign") == 1;
  st.ToTotal = c.Checked("LimitToTotal1");
  st.SliderPosition = c.Slider("PreviewSlider").Position;
  return st;
}

// Returns the first rank below the last whose quality, as a percent of rank 0's, is at most
// `percent`, else the last rank. After alignment the percent is rounded: best 50, quality 20 gives
// 40, which passes for percent 40.
int QualityLimitPosition(const FrameList& frames, int percent, bool afterAlignment) {
  const int last = std::max(frames.FrameCount - 1, 0);
  const double q0 = QualityAtRank(frames, 0);
  if (afterAlignment) {
    // A best quality of 0 is taken as 1 so the division stays finite.
    const double best = q0 == 0 ? 1.0 : q0;
    for (int r = 0; r < last; ++r)
      if (percent >= RoundInt(QualityAtRank(frames, r) / best * 100.0)) return r;
    return last;
  }
  int r = 0;
  while (r < last && !(QualityAtRank(frames, r) / (q0 + 1e-4) * 100.0 <= percent)) ++r;
  return r;
}

int PreselectPosition(Session& s, bool afterAlignment) {
  Controls& c = s.Controls;
  const LimitSettings st = ReadLimitSettings(c);
  const int last = LastIndex(s);
  const int percent = st.QualityPercent;
  switch (st.Method) {
    case 0:
      return QualityLimitPosition(s.Frames, percent, afterAlignment);
    case 1:
      c.SetChecked("LimitToTotal1", true);
      // Percent of the frame range, e.g. 25% of last index 99 gives RoundInt(24.75) = 25.
      return RoundInt(percent / 100.0 * last);
    case 3:
      c.SetChecked("LimitToTotal1", true);
      // A frame count becomes the 0-based position of its last frame.
      return st.FrameCount - 1;
    default:
      return st.FrameCount - 1;
  }
}

void PreselectLimit(Session& s, bool afterAlignment) {
  const int pos = PreselectPosition(s, afterAlignment);
  s.Controls.SetSliderPosition("PreviewSlider", std::clamp(pos, 0, LastIndex(s)));
}

void ApplyLimitMethod(Session& s) {
  if (s.Frames.AnyChannelTagged() && s.Controls.Index("LimitMethod") != 3) {
    s.Controls.SetIndex("LimitMethod", 3);
    CALLMessagedlg(s, "Limit", "Frames for colour channels used, only Best frames method can be used");
  }
}

namespace {

// The frame at rank r of the order the limit reads.
int FrameOf(const LimitRecords& in, int r) { return FrameAtRank(in.Frames, in.SortedView, r); }

// Each point's own limit: the quality of its rank-th best admissible frame; a frame stays
// in when any point finds it good enough.
void LimitEachPoint(LimitRecords& in, int rank, const std::vector<std::uint8_t>& admissible) {
  // Per point: the admissible qualities sorted high to low, the limit at index `rank` (capped).
  // E.g. 9, 7, 5, 3 with rank 1 gives limit 7, so the frames at 9 and 7 are let in.
  auto& e = in.Frames.Entries;
  const int count = in.Frames.FrameCount;
  std::vector<float> q;
  for (int k = 1; k <= in.Points; ++k) {
    q.clear();
    for (int f = 0; f < count; ++f)
      if (admissible[static_cast<size_t>(f)]) q.push_back(in.Results(f, k).Quality);
    std::sort(q.begin(), q.end(), std::greater<float>());
    PointLimit& lim = in.Limits[k];
    lim.PointQualityLimit = lim.PointQualityLimitCopy =
        q.empty() ? 0.0f : q[static_cast<size_t>(std::min(rank, static_cast<int>(q.size()) - 1))];
    lim.PointMaxDifference = 0;
    lim.PointFrameCount = 0;
    for (int f = 0; f < count; ++f) {
      const PointShift& r = in.Results(f, k);
      // The largest difference is taken over all frames, admissible or not.
      lim.PointMaxDifference = std::max(lim.PointMaxDifference, r.Difference);
      if (admissible[static_cast<size_t>(f)] && r.Quality >= lim.PointQualityLimit) {
        e[static_cast<size_t>(f)].Excluded = 0;
        ++lim.PointFrameCount;
      }
    }
  }
}

}  // namespace

LimitOutcome LimitFrames(LimitRecords& in, const LimitSettings& st) {
  const int n = in.Points;
  const bool perPoint = st.PerPoint && n > 1;
  const int last = std::max(in.Frames.FrameCount - 1, 0);
  LimitOutcome out;
  out.Started = std::clamp(st.SliderPosition, 0, last);
  int rank = out.Started;
  while (rank >= 1 && !in.Frames.Ticked(FrameOf(in, rank))) --rank;
  rank = std::max(rank, 1);

  auto& list = in.Frames.StackFramesList;
  list.clear();
  // Capped by the quality order's size in case it is shorter than the frame count.
  for (int r = 0; r <= std::min(rank, static_cast<int>(in.Frames.QualityOrder.size()) - 1); ++r)
    if (in.Frames.Ticked(FrameOf(in, r))) list.push_back({FrameOf(in, r), true});

  double best = QualityAtRank(in.Frames, 0);
  if (!(best > 0)) best = 1e-20;
  const double a = QualityAtRank(in.Frames, out.Started) / (best + 1e-6);
  // Steps of 5 less 5: a = 0.62 gives RoundInt(12.4) = 12, so 60 - 5 = 55.
  out.QualityPercent = RoundInt(a * 20) * 5 - 5;
  in.Limits[1].PointQualityLimit = static_cast<float>(out.QualityPercent);

  if (perPoint) {
    auto& e = in.Frames.Entries;
    const int count = in.Frames.FrameCount;
    // Frames unticked or never aligned stay out whatever the limits say.
    std::vector<std::uint8_t> admissible(static_cast<size_t>(count));
    // Snapshot taken before every frame is set excluded, so unticked or unaligned frames cannot
    // come back.
    for (int f = 0; f < count; ++f) admissible[static_cast<size_t>(f)] = !e[static_cast<size_t>(f)].Excluded;
    for (int f = 0; f < count; ++f) e[static_cast<size_t>(f)].Excluded = 1;
    if (st.ToTotal) {
      for (int r = 0; r <= rank && r < count; ++r) {
        const int f = FrameOf(in, r);
        if (admissible[static_cast<size_t>(f)]) e[static_cast<size_t>(f)].Excluded = 0;
      }
    } else {
      LimitEachPoint(in, rank, admissible);
    }
    // The rank becomes the last rank still included; with none included it stays as it was.
    for (int r = count - 1; r >= 0; --r)
      if (!e[static_cast<size_t>(FrameOf(in, r))].Excluded) {
        rank = r;
        break;
      }
    if (st.ToTotal)
      for (int k = 1; k <= n; ++k) {
        in.Limits[k].PointFrameCount = rank;
        in.Limits[k].PointQualityLimit = 0;
        in.Limits[k].PointDifferenceLimit = PointLimit::kUnlimitedDifference;
      }
    // Offsets use every frame up to that rank, whether or not a point let it in.
    std::vector<std::uint8_t> chosen(static_cast<size_t>(count), 0);
    for (int r = 0; r <= rank && r < count; ++r) chosen[static_cast<size_t>(FrameOf(in, r))] = 1;
    ComputeIntensityOffsets(in.Frames, chosen);
    list.clear();
    for (int r = 0; r <= rank && r < count; ++r) {
      const int f = FrameOf(in, r);
      list.push_back({f, !e[static_cast<size_t>(f)].Excluded});
    }
  }
  out.Rank = std::max(rank, 1);
  return out;
}

void Setlimit(Session& s) {
  // Needs a tracked run and at least one frame.
  if (s.AlignState < AlignStage::Tracked || s.Frames.FrameCount < 1) return;
  Controls& c = s.Controls;
  // The filtered reference again, from the unfiltered one with the current pre-filter.
  s.Filtered_Reference_Image = s.Unfiltered_Reference_Image;
  ApplyPrefilter(s.Filtered_Reference_Image, ReadPrefilterSettings(c), s.Finishing.GammaLUT, s.TempImage);
  s.host().SetStatusText(kStatusActivity, "");
  s.CancelRequested = false;

  const LimitSettings st = ReadLimitSettings(c);
  s.AlignLocked = true;
  s.ViewState = PreviewShows::Limited;
  s.StageReached = std::max(s.StageReached, StagesOpen::UpToStack);
  LimitRecords records{s.Frames, s.Alignment.FramePointResults, s.AlignPoints.AlignPointCount, s.Alignment.QualitySortedView, s.Alignment.PointLimits};
  const LimitOutcome out = LimitFrames(records, st);
  // The spin box is updated only for method 0 and a gap over 5, so rounding does not overwrite the
  // user's value.
  if (st.Method == 0 && std::abs(st.QualityPercent - out.QualityPercent) > 5) c.SetInt("OptimizeQualitySpin", out.QualityPercent);
  const int rank = out.Rank;
  s.Alignment.LimitRank = rank;
  c.SetSliderPosition("PreviewSlider", rank);
  c.SetSliderTag("StackSlider", rank);
  c.SetSliderRange("StackSlider", 0, rank);
  c.SetRange("LimitStack", 1, rank + 1);
  c.SetSliderRange("Multi_QualSlider", 0, rank);
  c.SetSliderPosition("StackSlider", c.Slider("PreviewSlider").Position);
  // The stack slider's range reaches at least back to the rank the slider started from.
  c.SetSliderRange("StackSlider", 0, std::max(out.Started, c.Slider("StackSlider").Position));
  s.SelectedTab = 1;
  c.SetSliderPosition("PreviewSlider", 0);
  s.host().SetStatusText(kStatusSummary, "Processing limited to " + std::to_string(rank + 1) + " frames");
}

}  // namespace lumivane::align
