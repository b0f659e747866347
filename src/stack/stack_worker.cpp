#include "stack/stack_worker.hpp"

#include <algorithm>
#include <cmath>

#include "session/rounding.hpp"
#include "session/session.hpp"

namespace lumivane::stack {

void StackSums::Allocate(int w, int h, bool perChannel) {
  for (auto& c : Channels) c.Allocate(w, h, kGeometryMargin);
  Coverage.Allocate(w, h, kGeometryMargin);
  for (auto& c : ChannelCoverage) c.Allocate(perChannel ? w : 0, perChannel ? h : 0, perChannel ? kGeometryMargin : 0);
}

StackJob::StackJob(Session& s, JobRange positions, int index, int interval, const StackContext& ctx, StackSums& sums,
                   input::SlotReadLog& log)
    : FrameJob(s, positions, index, interval), ctx_(ctx), sums_(sums), log_(log) {
  const size_t n = static_cast<size_t>(s.AlignPoints.AlignPointCount) + 1;
  use_.assign(n, 0);
  shiftX_.assign(n, 0.0f);
  shiftY_.assign(n, 0.0f);
}

void StackJob::Execute() {
  for (int i = FirstFrame; i <= LastFrame; ++i) {
    if (CancelRequested()) return;
    StackFrame(ctx_.List[static_cast<size_t>(i)]);
    FrameDone(i);
  }
}

void StackJob::StackFrame(int frame) {
  Session& s = session();
  input::ReadFrameToSlot(s, ThreadIndex, frame, log_);
  const int n = s.AlignPoints.AlignPointCount;
  const bool results = s.FramePointResults.Contains(frame, n);
  for (int k = 1; k <= n; ++k) {
    bool use = s.AlignPoints.Enabled[static_cast<size_t>(k)] != 0;
    float sx = 0, sy = 0;
    if (results) {
      PointShift& r = s.FramePointResults(frame, k);
      const PointLimit& lim = s.PointLimits[k];
      if (ctx_.PerPointQuality) use = r.Quality >= lim.PointQualityLimit;
      if (use && (r.Difference > lim.PointDifferenceLimit || r.Difference == 1.0e7f)) use = false;
      sx = r.RawShiftX;
      sy = r.RawShiftY;
      if (ctx_.CorrectGeometry) sx -= s.AverageGeometry[k].X, sy -= s.AverageGeometry[k].Y;
      r.StackShiftX = sx;  // this frame's record belongs to this job alone
      r.StackShiftY = sy;
    }
    use_[static_cast<size_t>(k)] = use;
    shiftX_[static_cast<size_t>(k)] = sx;
    shiftY_[static_cast<size_t>(k)] = sy;
  }
  Accumulate(frame);
}

void StackJob::Accumulate(int frame) {
  Session& s = session();
  const WorkerSlot& slot = s.Slots[static_cast<size_t>(ThreadIndex)];
  const FrameEntry& entry = s.Frames.Entries[static_cast<size_t>(frame)];
  const float b = ctx_.IntensityBalance ? entry.IntensityOffset : 0.0f;
  int tag = frame < static_cast<int>(s.Frames.FrameChannelTag.size()) ? s.Frames.FrameChannelTag[static_cast<size_t>(frame)]
                                                                     : int{kTagNone};
  if (tag > 3) tag = 1;
  const int fw = ctx_.FrameW, fh = ctx_.FrameH;
  // The sample source of this frame; a plane of another size than the frame is not read.
  SampleMode mode = ctx_.Mode;
  if (mode == SampleMode::DeepPlanes && (slot.SlotDeepPlanes[1].Width() < fw || slot.SlotDeepPlanes[1].Height() < fh))
    mode = SampleMode::Bytes;
  if (mode == SampleMode::RawPlane && (slot.RawPlane.Width() < fw || slot.RawPlane.Height() < fh))
    mode = SampleMode::TaggedBytes;
  if ((mode == SampleMode::Bytes || mode == SampleMode::TaggedBytes) &&
      (slot.SlotImage.Width() < fw || slot.SlotImage.Height() < fh))
    return;
  FloatPlane* ch = sums_.Channels.data();
  FloatPlane& cov = sums_.Coverage;
  const bool perChannel = ctx_.TagCoverage;

  // One shift for the whole frame unless the local geometry steers every pixel.
  const int globalX = 0, globalY = 0;
  for (int y = 0; y < ctx_.OutH; ++y) {
    const TPixelGeometry* cells = ctx_.LocalGeometry ? s.GeometryTable.Row(y) : nullptr;
    for (int x = 0; x < ctx_.OutW; ++x) {
      int sx, sy;
      if (cells) {
        const TPixelGeometry& c = cells[x];
        if (!use_[static_cast<size_t>(c.Points[0])]) continue;
        float dx = 0, dy = 0;
        for (int i = 0; i < ctx_.Neighbours; ++i) {
          const size_t p = static_cast<size_t>(c.Points[i]);
          dx += c.Weights[i] * shiftX_[p];
          dy += c.Weights[i] * shiftY_[p];
        }
        sx = RoundInt(dx) + ctx_.OffsetX + x - ctx_.OriginX;
        sy = RoundInt(dy) + ctx_.OffsetY + y - ctx_.OriginY;
      } else {
        sx = globalX + x;
        sy = globalY + y;
      }
      if (sx < 0 || sy < 0 || sx >= fw || sy >= fh) continue;
      switch (mode) {
        case SampleMode::Bytes: {
          const std::uint8_t* p = slot.SlotImage.Pixel(sx, sy);
          ch[1](x, y) += p[1] + b;
          if (ctx_.Colour) {
            ch[0](x, y) += p[2] + b;
            ch[2](x, y) += p[0] + b;
          }
          break;
        }
        case SampleMode::DeepPlanes:
          ch[1](x, y) += slot.SlotDeepPlanes[1](sx, sy) + b;
          if (ctx_.Colour) {
            ch[0](x, y) += slot.SlotDeepPlanes[0](sx, sy) + b;
            ch[2](x, y) += slot.SlotDeepPlanes[2](sx, sy) + b;
          }
          break;
        case SampleMode::RawPlane:
          ch[tag](x, y) += slot.RawPlane(sx, sy) + b;
          if (perChannel) sums_.ChannelCoverage[static_cast<size_t>(tag)](x, y) += 1.0f;
          break;
        case SampleMode::TaggedBytes:
          ch[tag](x, y) += slot.SlotImage.Pixel(sx, sy)[1] + b;
          if (perChannel) sums_.ChannelCoverage[static_cast<size_t>(tag)](x, y) += 1.0f;
          break;
      }
      cov(x, y) += 1.0f;
    }
  }
}

}  // namespace lumivane::stack
