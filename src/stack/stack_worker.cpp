#include "stack/stack_worker.hpp"

#include <algorithm>
#include <cmath>

#include "session/rounding.hpp"
#include "session/session.hpp"
#include "stack/bicubic_samples.hpp"

namespace lumivane::stack {

void StackSums::Allocate(int w, int h, bool perChannel) {
  for (auto& c : Channels) c.Allocate(w, h, kGeometryMargin);
  Coverage.Allocate(w, h, kGeometryMargin);
  for (auto& c : ChannelCoverage) c.Allocate(perChannel ? w : 0, perChannel ? h : 0, perChannel ? kGeometryMargin : 0);
}

void DropletKernel(double fx, double fy, double pixFrac, bool againstShift, Droplet (&kernel)[9]) {
  // A frame pixel taken at the rounded shift shows the scene a sub-pixel part away; in the
  // 2x grid that is twice as far, in the opposite direction of the shift.
  const double sign = againstShift ? -1.0 : 1.0;
  const double p2 = 2 * M_PI * pixFrac * pixFrac;
  double sum = 0;
  int i = 0;
  for (int j = -1; j <= 1; ++j)
    for (int k = -1; k <= 1; ++k, ++i) {
      kernel[i].X = RoundInt(j + sign * 2 * fx + 3);
      kernel[i].Y = RoundInt(k + sign * 2 * fy + 3);
      kernel[i].Weight = static_cast<float>(std::exp(-(j * j + k * k) / p2) / p2);
      sum += kernel[i].Weight;
    }
  const double scale = 4.0 / (sum != 0 ? sum : 1.0);
  for (Droplet& d : kernel) d.Weight = static_cast<float>(d.Weight * scale);
}

namespace {

// Whether a frame's samples are added by the plain rows (AddRowsPlain): local geometry with
// one to four neighbours, no flat, no dark, no de-rotation, no per-channel coverage.
bool TakesPlainRows(const StackContext& ctx) {
  return ctx.LocalGeometry && !ctx.Flat && !ctx.Dark && !ctx.Derotate && !ctx.TagCoverage && ctx.Neighbours >= 1 &&
         ctx.Neighbours <= 4;
}

}  // namespace

StackJob::StackJob(const StageRun& run, JobRange positions, int index, int interval, const StackContext& ctx,
                   const StackInputs& in, input::FrameSource& source, WorkerSlot& slot, StackSums& sums,
                   input::SlotReadLog& log)
    : FrameJob(run, positions, index, interval), ctx_(ctx), in_(in), source_(source), slot_(slot), sums_(sums), log_(log) {
  const size_t n = static_cast<size_t>(in.AlignPoints.AlignPointCount) + 1;
  use_.assign(n, 0);
  shiftX_.assign(n, 0.0f);
  shiftY_.assign(n, 0.0f);
  for (GroupFrame& g : group_) {
    g.Use.assign(n, 0);
    g.ShiftX.assign(n, 0.0f);
    g.ShiftY.assign(n, 0.0f);
  }
}

void StackJob::Execute() {
  for (int i = FirstFrame; i <= LastFrame; ++i) {
    if (CancelRequested()) break;
    const int frame = ctx_.List[static_cast<size_t>(i)];
    try {
      StackFrame(frame);
      ++log_.Used;
    } catch (const std::exception& e) {
      // A frame that cannot be read is left out; the others are still added.
      source_.Skip(log_, frame, e.what());
    }
    FrameDone(i);
  }
  AddGroup();  // the frames taken so far are in the sums, also after a cancel
}

void StackJob::StackFrame(int frame) {
  const StackInputs& s = in_;
  source_.ReadToSlot(ThreadIndex, frame, log_);
  const int n = s.AlignPoints.AlignPointCount;
  const bool results = s.FramePointResults.Contains(frame, n);
  for (int k = 1; k <= n; ++k) {
    bool use = s.AlignPoints.Enabled[static_cast<size_t>(k)] != 0;
    float sx = 0, sy = 0;
    if (results) {
      PointShift& r = s.FramePointResults(frame, k);
      const PointLimit& lim = s.PointLimits[k];
      if (ctx_.PerPointQuality) use = r.Quality >= lim.PointQualityLimit;
      if (use && (r.Difference > lim.PointDifferenceLimit || r.Difference == PointShift::kFailedDifference)) use = false;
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
  if (ctx_.Drizzle) {
    // Unaligned frames (a master stacked without alignment) drop their pixels unmoved.
    double fx = 0, fy = 0;
    if (s.FramePointResults.Contains(frame, 1)) {
      const PointShift& r = s.FramePointResults(frame, 1);
      fx = r.RawShiftX - RoundEven(r.RawShiftX), fy = r.RawShiftY - RoundEven(r.RawShiftY);
    }
    DropletKernel(fx, fy, ctx_.PixFrac, ctx_.CorrectDroplets, droplets_);
  }
  WorkerSlot& slot = slot_;
  if (ctx_.Derotate && n >= 1) {
    const float angle = s.Frames.Entries[static_cast<size_t>(frame)].RotationAngle;
    const AlignPoint p1 = s.AlignPoints[1];
    const int cx = RoundInt(p1.X + shiftX_[1]), cy = RoundInt(p1.Y + shiftY_[1]);
    FastImageRotate(slot.SlotImage, cx, cy, angle, rotated_);
    // The full-depth samples turn with the picture, or the planes would stack unturned.
    if (ctx_.Mode == SampleMode::RawPlane) RotatePlane(slot.RawPlane, cx, cy, angle, rotatedPlane_);
    if (ctx_.Mode == SampleMode::DeepPlanes)
      for (auto& p : slot.SlotDeepPlanes) RotatePlane(p, cx, cy, angle, rotatedPlane_);
    // The points turn with the frame; every pixel then follows point 1.
    const double t = angle * M_PI / 180.0, c = std::cos(t), si = std::sin(t);
    for (int k = 2; k <= n; ++k) {
      const AlignPoint pk = s.AlignPoints[k];
      const double px = pk.X + shiftX_[static_cast<size_t>(k)], py = pk.Y + shiftY_[static_cast<size_t>(k)];
      const double rx = cx + (px - cx) * c - (py - cy) * si, ry = cy + (px - cx) * si + (py - cy) * c;
      shiftX_[static_cast<size_t>(k)] = static_cast<float>(std::trunc(rx) - pk.X);
      shiftY_[static_cast<size_t>(k)] = static_cast<float>(std::trunc(ry) - pk.Y);
    }
  }
  if (ctx_.Resample) {
    // Turned first, then enlarged.
    resampler_.Prepare(slot.SlotImage.Width(), slot.SlotImage.Height(), RoundInt(slot.SlotImage.Width() * ctx_.Factor),
                       RoundInt(slot.SlotImage.Height() * ctx_.Factor), ctx_.Filter);
    resampler_.Run(slot.SlotImage, resampled_);
  }
  Accumulate(frame);
}

void StackJob::Accumulate(int frame) {
  const StackInputs& s = in_;
  const WorkerSlot& slot = slot_;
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
  if (mode == SampleMode::RawPlane && GroupsFrames()) return DeferFrame(tag, b);
  AddGroup();  // the frames before this one come first
  if (ctx_.Resample) return AccumulateResampled(frame, b);
  if (ctx_.Drizzle) return AccumulateDrizzled(frame, b);
  AddFrame(slot, mode, tag, b);
}

bool StackJob::GroupsFrames() const {
  // Bicubic samples only: there the pass over the table weighs most (measured; whole-pixel
  // and bilinear samples gain nothing, and lose when the group's rows do not stay in
  // registers).
  return ctx_.Mode == SampleMode::RawPlane && ctx_.Subpixel && ctx_.Bicubic && !ctx_.Resample && !ctx_.Drizzle &&
         TakesPlainRows(ctx_);
}

void StackJob::DeferFrame(int tag, float offset) {
  GroupFrame& g = group_[static_cast<size_t>(grouped_++)];
  std::swap(g.Slot.RawPlane, slot_.RawPlane);  // the slot reads the next frame into g's old plane
  std::swap(g.Use, use_);
  std::swap(g.ShiftX, shiftX_);
  std::swap(g.ShiftY, shiftY_);
  g.Tag = tag;
  g.Offset = offset;
  if (grouped_ == kFrameGroup) AddGroup();
}

namespace {

// Everything the per-pixel loop reads, in locals, so that nothing is reloaded after each
// store into the sums.
struct RowKernel {
  int OutW, OutH, FrameW, FrameH, Shift0X, Shift0Y, Neighbours, Tag;
  bool Local, Derotate, Colour, Flat, Dark, PerChannel, Subpixel, Bicubic;
  float Offset, DarkScale;
  const std::uint8_t* Use;
  const float* ShiftX;
  const float* ShiftY;
};

// The sample (or the three) at a whole-pixel position of the frame.
template <SampleMode M>
inline void Sample(const WorkerSlot& slot, int sx, int sy, float* v) {
  if constexpr (M == SampleMode::Bytes) {
    const std::uint8_t* p = slot.SlotImage.Pixel(sx, sy);
    v[0] = p[2], v[1] = p[1], v[2] = p[0];
  } else if constexpr (M == SampleMode::DeepPlanes) {
    for (int k = 0; k < 3; ++k) v[k] = slot.SlotDeepPlanes[static_cast<size_t>(k)](sx, sy);
  } else if constexpr (M == SampleMode::RawPlane) {
    v[1] = slot.RawPlane(sx, sy);
  } else {
    v[1] = slot.SlotImage.Pixel(sx, sy)[1];
  }
}

// Bilinear samples at (ix + ax, iy + ay) from the four pixels around it (all inside).
template <SampleMode M>
inline void BilinearSample(const WorkerSlot& slot, int ix, int iy, float ax, float ay, float* v) {
  float q[4][3] = {};
  Sample<M>(slot, ix, iy, q[0]);
  Sample<M>(slot, ix + 1, iy, q[1]);
  Sample<M>(slot, ix, iy + 1, q[2]);
  Sample<M>(slot, ix + 1, iy + 1, q[3]);
  for (int c = 0; c < 3; ++c)
    v[c] = (1 - ay) * ((1 - ax) * q[0][c] + ax * q[1][c]) + ay * ((1 - ax) * q[2][c] + ax * q[3][c]);
}

// floor(f) as an int for f well inside the int range, without a call into the maths library
// (the x86-64 baseline has no rounding instruction).
inline int FloorInt(float f) {
  const int i = static_cast<int>(f);
  return f < static_cast<float>(i) ? i - 1 : i;
}

// Bicubic samples at (ix + ax, iy + ay) from the 4 x 4 pixels around it; taps past the
// frame's edge repeat its last pixel.
template <SampleMode M>
inline void BicubicTaps(const WorkerSlot& slot, int ix, int iy, float ax, float ay, int frameW, int frameH, float* v) {
  // One sample a pixel in these modes (the second slot); three in the others.
  constexpr int kFirst = M == SampleMode::Bytes || M == SampleMode::DeepPlanes ? 0 : 1;
  constexpr int kLast = M == SampleMode::Bytes || M == SampleMode::DeepPlanes ? 2 : 1;
  // Inside the frame (nearly always) the four taps of a row come straight from the row, in
  // the same order of sums as the edge path below.
  const bool inside = ix >= 1 && iy >= 1 && ix + 2 < frameW && iy + 2 < frameH;
  if constexpr (M == SampleMode::RawPlane || M == SampleMode::DeepPlanes) {
    if (inside) {
      for (int c = kFirst; c <= kLast; ++c) {
        const FloatPlane& p = M == SampleMode::RawPlane ? slot.RawPlane : slot.SlotDeepPlanes[static_cast<size_t>(c)];
        v[c] += BicubicPlaneSample(p.Data(), p.Stride(), ix, iy, ax, ay);
      }
      return;
    }
  }
  float wx[4], wy[4];
  CubicWeights(ax, wx);
  CubicWeights(ay, wy);
  if constexpr (M == SampleMode::TaggedBytes || M == SampleMode::Bytes) {
    if (inside) {
      for (int j = 0; j < 4; ++j) {
        const int y = iy - 1 + j;
        float row[3] = {0, 0, 0};
        if constexpr (M == SampleMode::TaggedBytes) {
          const std::uint8_t* p = slot.SlotImage.Row(y) + 3 * (ix - 1) + 1;
          for (int i = 0; i < 4; ++i) row[1] += wx[i] * static_cast<float>(p[3 * i]);
        } else {
          const std::uint8_t* p = slot.SlotImage.Row(y) + 3 * (ix - 1);
          for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 3; ++c) row[c] += wx[i] * static_cast<float>(p[3 * i + 2 - c]);
        }
        for (int c = kFirst; c <= kLast; ++c) v[c] += wy[j] * row[c];
      }
      return;
    }
  }
  int xs[4];
  for (int i = 0; i < 4; ++i) xs[i] = std::clamp(ix - 1 + i, 0, frameW - 1);
  for (int j = 0; j < 4; ++j) {
    const int y = std::clamp(iy - 1 + j, 0, frameH - 1);
    float row[3] = {0, 0, 0};
    for (int i = 0; i < 4; ++i) {
      float q[3] = {0, 0, 0};
      Sample<M>(slot, xs[i], y, q);
      for (int c = kFirst; c <= kLast; ++c) row[c] += wx[i] * q[c];
    }
    for (int c = kFirst; c <= kLast; ++c) v[c] += wy[j] * row[c];
  }
}

// The same, never below 0: the cubic's negative lobes overshoot beside a dark edge, and a
// negative value among the sums would move the stack's whole range down (a recording's
// samples are never negative), washing the picture out.
template <SampleMode M>
inline void BicubicSample(const WorkerSlot& slot, int ix, int iy, float ax, float ay, int frameW, int frameH, float* v) {
  BicubicTaps<M>(slot, ix, iy, ax, ay, frameW, frameH, v);
  for (int c = 0; c < 3; ++c) v[c] = std::max(v[c], 0.0f);
}

template <SampleMode M>
void AddRows(const RowKernel& k, const StackInputs& s, const WorkerSlot& slot, StackSums& sums) {
  constexpr bool kThree = M == SampleMode::Bytes || M == SampleMode::DeepPlanes;
  const int channel = kThree ? 1 : k.Tag;
  // Held in registers for the whole loop.
  const bool local = k.Local, derotate = k.Derotate, colour = kThree && k.Colour, flat = k.Flat, dark = k.Dark,
             subpixel = k.Subpixel && k.Local, bicubic = k.Bicubic;
  const int outW = k.OutW, frameW = k.FrameW, frameH = k.FrameH, neighbours = k.Neighbours;
  const int shift0X = k.Shift0X, shift0Y = k.Shift0Y;
  const float offset = k.Offset;
  const std::uint8_t* use = k.Use;
  const float* shiftX = k.ShiftX;
  const float* shiftY = k.ShiftY;
  const FloatPlane& flatG = s.FlatPlanes[1];
  const int darkW = std::min({s.DarkPlanes[0].Width(), s.DarkPlanes[1].Width(), s.DarkPlanes[2].Width()});
  const int darkH = std::min({s.DarkPlanes[0].Height(), s.DarkPlanes[1].Height(), s.DarkPlanes[2].Height()});
  for (int y = 0; y < k.OutH; ++y) {
    const TPixelGeometry* cells = local ? s.GeometryTable.Row(y) : nullptr;
    float* __restrict main = sums.Channels[static_cast<size_t>(channel)].Row(y);
    float* __restrict red = sums.Channels[0].Row(y);
    float* __restrict blue = sums.Channels[2].Row(y);
    float* __restrict cover = sums.Coverage.Row(y);
    float* __restrict tagCover = k.PerChannel ? sums.ChannelCoverage[static_cast<size_t>(channel)].Row(y) : nullptr;
    for (int x = 0; x < outW; ++x) {
      float dx = 0, dy = 0;
      if (cells) {
        const TPixelGeometry& c = cells[x];
        if (!use[c.Points[0]]) continue;
        if (derotate) {
          dx = shiftX[1], dy = shiftY[1];
        } else {
          for (int i = 0; i < neighbours; ++i) {
            dx += c.Weights[i] * shiftX[c.Points[i]];
            dy += c.Weights[i] * shiftY[c.Points[i]];
          }
        }
      }
      float v[3] = {0, 0, 0};
      int sx, sy;
      if (subpixel) {
        // Bilinear between the four frame pixels around the fractional position.
        const float fx = dx + static_cast<float>(x + shift0X), fy = dy + static_cast<float>(y + shift0Y);
        const int ix = FloorInt(fx), iy = FloorInt(fy);
        if (ix < 0 || iy < 0 || ix + 1 >= frameW || iy + 1 >= frameH) continue;
        const float ax = fx - ix, ay = fy - iy;
        if (bicubic) {
          BicubicSample<M>(slot, ix, iy, ax, ay, frameW, frameH, v);
        } else {
          BilinearSample<M>(slot, ix, iy, ax, ay, v);
        }
        sx = RoundInt(fx), sy = RoundInt(fy);
        sx = std::min(sx, frameW - 1), sy = std::min(sy, frameH - 1);
      } else {
        sx = (cells ? RoundInt(dx) : 0) + x + shift0X;
        sy = (cells ? RoundInt(dy) : 0) + y + shift0Y;
        if (sx < 0 || sy < 0 || sx >= frameW || sy >= frameH) continue;
        Sample<M>(slot, sx, sy, v);
      }
      const float r = flat && sx < flatG.Width() && sy < flatG.Height() ? flatG(sx, sy) : 1.0f;
      main[x] += v[1] * r + offset;
      if (colour) {
        red[x] += v[0] * r + offset;
        blue[x] += v[2] * r + offset;
      }
      if (dark && sx < darkW && sy < darkH) {
        // The dark reaches the channels the samples went into. It is part of what the flat
        // scales, so it comes off at the flat's factor too: (sample - dark) x flat.
        const float d = k.DarkScale * r;
        main[x] -= d * s.DarkPlanes[1](sx, sy);
        if (colour) {
          red[x] -= d * s.DarkPlanes[0](sx, sy);
          blue[x] -= d * s.DarkPlanes[2](sx, sy);
        }
      }
      if (tagCover) tagCover[x] += 1.0f;
      cover[x] += 1.0f;
    }
  }
}

// How the plain rows sample a frame.
enum class Sampling { WholePixels, Bilinear, Bicubic };

// Sums written through pointers that nothing else writes through (one frame at a time), or
// shared by the rows of a group of frames.
typedef float* __restrict OwnSums;
typedef float* SharedSums;

// The usual cases on their own: local geometry with K neighbours, no flat, no dark, no
// de-rotation and no per-channel coverage, sampled at whole pixels or at the fractional
// position. The same sums as AddRows, with nothing left to decide per pixel. One output
// row of one frame.
template <SampleMode M, int K, bool Colour, typename Sums = OwnSums>
struct PlainRow {
  static constexpr bool kThree = M == SampleMode::Bytes || M == SampleMode::DeepPlanes;
  static constexpr bool kColour = kThree && Colour;
  const TPixelGeometry* __restrict Cells;
  Sums Main;
  Sums Red;
  Sums Blue;
  Sums Cover;
  const std::uint8_t* __restrict Use;
  const float* __restrict ShiftX;
  const float* __restrict ShiftY;
  int FrameW, FrameH, Shift0X, Shift0Y, Y;
  float Offset;

  // The shift of output pixel x from its point's neighbours; false when its point is not used.
  inline __attribute__((always_inline)) bool Position(int x, float& shiftX, float& shiftY) const {
    const TPixelGeometry& c = Cells[x];
    if (!Use[c.Points[0]]) return false;
    float dx = 0, dy = 0;
    for (int i = 0; i < K; ++i) {
      dx += c.Weights[i] * ShiftX[c.Points[i]];
      dy += c.Weights[i] * ShiftY[c.Points[i]];
    }
    shiftX = dx, shiftY = dy;
    return true;
  }

  inline __attribute__((always_inline)) void Add(int x, const float* v) const {
    Main[x] += v[1] + Offset;
    if constexpr (kColour) {
      Red[x] += v[0] + Offset;
      Blue[x] += v[2] + Offset;
    }
    Cover[x] += 1.0f;
  }

  template <Sampling S>
  inline __attribute__((always_inline)) void Pixel(const WorkerSlot& slot, int x) const {
    float dx, dy;
    if (!Position(x, dx, dy)) return;
    float v[3] = {0, 0, 0};
    if constexpr (S == Sampling::WholePixels) {
      const int sx = RoundInt(dx) + x + Shift0X, sy = RoundInt(dy) + Y + Shift0Y;
      if (static_cast<unsigned>(sx) >= static_cast<unsigned>(FrameW) ||
          static_cast<unsigned>(sy) >= static_cast<unsigned>(FrameH))
        return;
      Sample<M>(slot, sx, sy, v);
    } else {
      const float fx = dx + static_cast<float>(x + Shift0X), fy = dy + static_cast<float>(Y + Shift0Y);
      const int ix = FloorInt(fx), iy = FloorInt(fy);
      if (ix < 0 || iy < 0 || ix + 1 >= FrameW || iy + 1 >= FrameH) return;
      const float ax = fx - ix, ay = fy - iy;
      if constexpr (S == Sampling::Bicubic) {
        BicubicSample<M>(slot, ix, iy, ax, ay, FrameW, FrameH, v);
      } else {
        BilinearSample<M>(slot, ix, iy, ax, ay, v);
      }
    }
    Add(x, v);
  }

  // Bicubic samples of kSampleRun pixels from x on, from float planes: when all of them
  // are used and their positions lie on kSampleRun neighbouring frame pixels of one row
  // (well inside), the run is sampled in one go; otherwise pixel by pixel. The same sums
  // either way.
  void BicubicRun(const WorkerSlot& slot, int x) const {
    static_assert(M == SampleMode::RawPlane || M == SampleMode::DeepPlanes);
    float ax[kSampleRun], ay[kSampleRun];
    bool run = true;
    int ix = 0, iy = 0;
    for (int l = 0; l < kSampleRun && run; ++l) {
      float dx = 0, dy = 0;
      run = Position(x + l, dx, dy);
      const float fx = dx + static_cast<float>(x + l + Shift0X), fy = dy + static_cast<float>(Y + Shift0Y);
      if (l == 0) ix = FloorInt(fx), iy = FloorInt(fy);
      run = run && FloorInt(fx) == ix + l && FloorInt(fy) == iy;
      ax[l] = fx - static_cast<float>(ix + l);
      ay[l] = fy - static_cast<float>(iy);
    }
    if (!run || ix < 1 || iy < 1 || ix + kSampleRun + 1 >= FrameW || iy + 2 >= FrameH) {
      for (int l = 0; l < kSampleRun; ++l) Pixel<Sampling::Bicubic>(slot, x + l);
      return;
    }
    float out[3][kSampleRun] = {};
    if constexpr (M == SampleMode::RawPlane) {
      BicubicPlaneRun(slot.RawPlane.Data(), slot.RawPlane.Stride(), ix, iy, ax, ay, out[1]);
    } else {
      for (int c = kColour ? 0 : 1; c <= (kColour ? 2 : 1); ++c) {
        const FloatPlane& p = slot.SlotDeepPlanes[static_cast<size_t>(c)];
        BicubicPlaneRun(p.Data(), p.Stride(), ix, iy, ax, ay, out[c]);
      }
    }
    for (int l = 0; l < kSampleRun; ++l) {
      const float v[3] = {std::max(out[0][l], 0.0f), std::max(out[1][l], 0.0f), std::max(out[2][l], 0.0f)};
      Add(x + l, v);
    }
  }
};

template <SampleMode M, int K, bool Colour, Sampling S>
void AddRowsPlain(const RowKernel& k, const StackInputs& s, const WorkerSlot& slot, StackSums& sums) {
  constexpr bool kThree = M == SampleMode::Bytes || M == SampleMode::DeepPlanes;
  constexpr bool kRuns = S == Sampling::Bicubic && (M == SampleMode::RawPlane || M == SampleMode::DeepPlanes);
  const int channel = kThree ? 1 : k.Tag;
  PlainRow<M, K, Colour> r{nullptr, nullptr, nullptr, nullptr, nullptr, k.Use, k.ShiftX, k.ShiftY,
                           k.FrameW, k.FrameH, k.Shift0X, k.Shift0Y, 0, k.Offset};
  const int outW = k.OutW;
  for (int y = 0; y < k.OutH; ++y) {
    r.Y = y;
    r.Cells = s.GeometryTable.Row(y);
    r.Main = sums.Channels[static_cast<size_t>(channel)].Row(y);
    r.Red = sums.Channels[0].Row(y);
    r.Blue = sums.Channels[2].Row(y);
    r.Cover = sums.Coverage.Row(y);
    int x = 0;
    if constexpr (kRuns)
      for (; x + kSampleRun <= outW; x += kSampleRun) r.BicubicRun(slot, x);
    for (; x < outW; ++x) r.template Pixel<S>(slot, x);
  }
}

// A group of frames of raw samples on the plain rows: per pixel (or run of pixels) each
// frame in turn, so every sum takes its frames in the order they come.
struct GroupMember {
  const WorkerSlot* Slot;
  RowKernel Kernel;
};

template <int K, Sampling S>
void AddRowsGroup(const GroupMember* members, int count, const StackInputs& s, StackSums& sums) {
  constexpr SampleMode M = SampleMode::RawPlane;
  PlainRow<M, K, false, SharedSums> rows[kFrameGroup];
  for (int g = 0; g < count; ++g) {
    const RowKernel& k = members[g].Kernel;
    rows[g] = {nullptr, nullptr, nullptr, nullptr, nullptr, k.Use, k.ShiftX, k.ShiftY,
               k.FrameW, k.FrameH, k.Shift0X, k.Shift0Y, 0, k.Offset};
  }
  const RowKernel& first = members[0].Kernel;
  for (int y = 0; y < first.OutH; ++y) {
    const TPixelGeometry* cells = s.GeometryTable.Row(y);
    float* cover = sums.Coverage.Row(y);
    for (int g = 0; g < count; ++g) {
      PlainRow<M, K, false, SharedSums>& r = rows[g];
      r.Y = y;
      r.Cells = cells;
      r.Main = sums.Channels[static_cast<size_t>(members[g].Kernel.Tag)].Row(y);
      r.Red = r.Blue = nullptr;
      r.Cover = cover;
    }
    int x = 0;
    if constexpr (S == Sampling::Bicubic)
      for (; x + kSampleRun <= first.OutW; x += kSampleRun)
        for (int g = 0; g < count; ++g) rows[g].BicubicRun(*members[g].Slot, x);
    for (; x < first.OutW; ++x)
      for (int g = 0; g < count; ++g) rows[g].template Pixel<S>(*members[g].Slot, x);
  }
}


template <SampleMode M, int K, bool Colour>
void AddRowsPlainOrSubpixel(const RowKernel& k, const StackInputs& s, const WorkerSlot& slot, StackSums& sums) {
  if (!k.Subpixel) AddRowsPlain<M, K, Colour, Sampling::WholePixels>(k, s, slot, sums);
  else if (k.Bicubic) AddRowsPlain<M, K, Colour, Sampling::Bicubic>(k, s, slot, sums);
  else AddRowsPlain<M, K, Colour, Sampling::Bilinear>(k, s, slot, sums);
}

// The plain rows for K neighbours, with or without the red and blue sums.
template <SampleMode M, int K>
void AddRowsPlainFor(const RowKernel& k, const StackInputs& s, const WorkerSlot& slot, StackSums& sums) {
  constexpr bool kThree = M == SampleMode::Bytes || M == SampleMode::DeepPlanes;
  if (kThree && k.Colour) AddRowsPlainOrSubpixel<M, K, true>(k, s, slot, sums);
  else AddRowsPlainOrSubpixel<M, K, false>(k, s, slot, sums);
}

// The plain rows of a frame (TakesPlainRows holds).
template <SampleMode M>
void AddPlain(const RowKernel& k, const StackInputs& s, const WorkerSlot& slot, StackSums& sums) {
  switch (k.Neighbours) {
    case 1: return AddRowsPlainFor<M, 1>(k, s, slot, sums);
    case 2: return AddRowsPlainFor<M, 2>(k, s, slot, sums);
    case 3: return AddRowsPlainFor<M, 3>(k, s, slot, sums);
    default: return AddRowsPlainFor<M, 4>(k, s, slot, sums);
  }
}

}  // namespace

namespace {

RowKernel KernelOf(const StackContext& ctx, int tag, float offset, const std::vector<std::uint8_t>& use,
                   const std::vector<float>& shiftX, const std::vector<float>& shiftY) {
  RowKernel k;
  k.OutW = ctx.OutW, k.OutH = ctx.OutH, k.FrameW = ctx.FrameW, k.FrameH = ctx.FrameH;
  // Output pixel x samples frame pixel x + offset - origin, moved by its shift.
  k.Shift0X = ctx.LocalGeometry ? ctx.OffsetX - ctx.OriginX : 0;
  k.Shift0Y = ctx.LocalGeometry ? ctx.OffsetY - ctx.OriginY : 0;
  k.Neighbours = ctx.Neighbours, k.Tag = tag;
  k.Local = ctx.LocalGeometry, k.Derotate = ctx.Derotate, k.Colour = ctx.Colour;
  k.Flat = ctx.Flat, k.Dark = ctx.Dark, k.PerChannel = ctx.TagCoverage, k.Subpixel = ctx.Subpixel, k.Bicubic = ctx.Bicubic;
  k.Offset = offset, k.DarkScale = ctx.DarkAdjust / 128.0f;
  k.Use = use.data(), k.ShiftX = shiftX.data(), k.ShiftY = shiftY.data();
  return k;
}

}  // namespace

void StackJob::AddGroup() {
  if (grouped_ == 0) return;
  GroupMember members[kFrameGroup];
  for (int g = 0; g < grouped_; ++g) {
    const GroupFrame& f = group_[static_cast<size_t>(g)];
    members[g] = {&f.Slot, KernelOf(ctx_, f.Tag, f.Offset, f.Use, f.ShiftX, f.ShiftY)};
  }
  const int count = grouped_;
  grouped_ = 0;
  switch (ctx_.Neighbours) {
    case 1: return AddRowsGroup<1, Sampling::Bicubic>(members, count, in_, sums_);
    case 2: return AddRowsGroup<2, Sampling::Bicubic>(members, count, in_, sums_);
    case 3: return AddRowsGroup<3, Sampling::Bicubic>(members, count, in_, sums_);
    default: return AddRowsGroup<4, Sampling::Bicubic>(members, count, in_, sums_);
  }
}

void StackJob::AddFrame(const WorkerSlot& slot, SampleMode mode, int tag, float offset) {
  const RowKernel k = KernelOf(ctx_, tag, offset, use_, shiftX_, shiftY_);
  const StackInputs& s = in_;
  const bool plain = TakesPlainRows(ctx_);
  switch (mode) {
    case SampleMode::Bytes:
      return plain ? AddPlain<SampleMode::Bytes>(k, s, slot, sums_) : AddRows<SampleMode::Bytes>(k, s, slot, sums_);
    case SampleMode::DeepPlanes:
      return plain ? AddPlain<SampleMode::DeepPlanes>(k, s, slot, sums_) : AddRows<SampleMode::DeepPlanes>(k, s, slot, sums_);
    case SampleMode::RawPlane:
      return plain ? AddPlain<SampleMode::RawPlane>(k, s, slot, sums_) : AddRows<SampleMode::RawPlane>(k, s, slot, sums_);
    case SampleMode::TaggedBytes:
      return plain ? AddPlain<SampleMode::TaggedBytes>(k, s, slot, sums_) : AddRows<SampleMode::TaggedBytes>(k, s, slot, sums_);
  }
}

void StackJob::Calibrate(int x, int y, float (&v)[3]) const {
  const StackInputs& s = in_;
  const FloatPlane& flatG = s.FlatPlanes[1];
  const float r = ctx_.Flat && x < flatG.Width() && y < flatG.Height() ? flatG(x, y) : 1.0f;
  if (ctx_.Dark) {
    const float d = ctx_.DarkAdjust / 128.0f;
    for (size_t c = 0; c < 3; ++c) {
      const FloatPlane& dark = s.DarkPlanes[c];
      if (x < dark.Width() && y < dark.Height()) v[c] -= d * dark(x, y);
    }
  }
  for (float& c : v) c *= r;
}

void StackJob::AccumulateResampled(int frame, float b) {
  (void)frame;
  const StackInputs& s = in_;
  const double f = ctx_.Factor;
  const int maxX = static_cast<int>((ctx_.FrameW - 1) * f), maxY = static_cast<int>((ctx_.FrameH - 1) * f);
  FloatPlane* ch = sums_.Channels.data();
  const GeometryTable& table = s.GeometryTable;
  for (int y = 0; y < ctx_.OutH; ++y)
    for (int x = 0; x < ctx_.OutW; ++x) {
      float dx = 0, dy = 0;
      if (ctx_.LocalGeometry) {
        const int tx = static_cast<int>(x / f), ty = static_cast<int>(y / f);
        if (!table.Contains(tx, ty)) continue;
        const TPixelGeometry& c = table(tx, ty);
        if (!use_[static_cast<size_t>(c.Points[0])]) continue;
        if (ctx_.Derotate) {
          dx = shiftX_[1], dy = shiftY_[1];
        } else {
          for (int i = 0; i < ctx_.Neighbours; ++i) {
            const size_t p = static_cast<size_t>(c.Points[i]);
            dx += c.Weights[i] * shiftX_[p];
            dy += c.Weights[i] * shiftY_[p];
          }
        }
      }
      // The origin and the sampling offset scale with the enlargement.
      const int sx = RoundInt(f * (dx + ctx_.OffsetX - ctx_.OriginX) + x);
      const int sy = RoundInt(f * (dy + ctx_.OffsetY - ctx_.OriginY) + y);
      if (sx < 0 || sy < 0 || sx > maxX || sy > maxY || sx >= resampled_.Width() || sy >= resampled_.Height()) continue;
      // The flat and the dark are looked up where the enlarged position lies in the frame.
      const int fx = static_cast<int>(sx / f), fy = static_cast<int>(sy / f);
      const std::uint8_t* p = resampled_.Pixel(sx, sy);
      float v[3] = {static_cast<float>(p[2]), static_cast<float>(p[1]), static_cast<float>(p[0])};
      Calibrate(fx, fy, v);
      ch[1](x, y) += v[1] + b;
      if (ctx_.Colour) {
        ch[0](x, y) += v[0] + b;
        ch[2](x, y) += v[2] + b;
      }
      sums_.Coverage(x, y) += 1.0f;
    }
}

void StackJob::AccumulateDrizzled(int frame, float offset) {
  const StackInputs& s = in_;
  const WorkerSlot& slot = slot_;
  int tag = frame < static_cast<int>(s.Frames.FrameChannelTag.size()) ? s.Frames.FrameChannelTag[static_cast<size_t>(frame)]
                                                                     : int{kTagNone};
  if (tag > 3) tag = 1;
  SampleMode mode = ctx_.Mode;
  if (mode == SampleMode::DeepPlanes && slot.SlotDeepPlanes[1].Width() < ctx_.FrameW) mode = SampleMode::Bytes;
  if (mode == SampleMode::RawPlane && slot.RawPlane.Width() < ctx_.FrameW) mode = SampleMode::TaggedBytes;
  FloatPlane* ch = sums_.Channels.data();
  const GeometryTable& table = s.GeometryTable;
  const int cellsX = (ctx_.OutW - 1) / 2, cellsY = (ctx_.OutH - 1) / 2;
  for (int y = 0; y <= cellsY; ++y)
    for (int x = 0; x <= cellsX; ++x) {
      float dx = 0, dy = 0;
      if (ctx_.LocalGeometry) {
        if (!table.Contains(x, y)) continue;
        const TPixelGeometry& c = table(x, y);
        if (!use_[static_cast<size_t>(c.Points[0])]) continue;
        for (int i = 0; i < ctx_.Neighbours; ++i) {
          const size_t p = static_cast<size_t>(c.Points[i]);
          dx += c.Weights[i] * shiftX_[p];
          dy += c.Weights[i] * shiftY_[p];
        }
      }
      const int sx = RoundInt(dx) + ctx_.OffsetX + x - ctx_.OriginX;
      const int sy = RoundInt(dy) + ctx_.OffsetY + y - ctx_.OriginY;
      if (sx < 0 || sy < 0 || sx >= ctx_.FrameW || sy >= ctx_.FrameH) continue;
      float v[3] = {0, 0, 0};  // R, G, B
      int target = 1;
      switch (mode) {
        case SampleMode::Bytes: {
          const std::uint8_t* p = slot.SlotImage.Pixel(sx, sy);
          v[0] = p[2], v[1] = p[1], v[2] = p[0];
          break;
        }
        case SampleMode::DeepPlanes:
          for (int k = 0; k < 3; ++k) v[k] = slot.SlotDeepPlanes[static_cast<size_t>(k)](sx, sy);
          break;
        case SampleMode::RawPlane:
          v[1] = slot.RawPlane(sx, sy);
          target = tag;
          break;
        case SampleMode::TaggedBytes:
          v[1] = slot.SlotImage.Pixel(sx, sy)[1];
          target = tag;
          break;
      }
      const bool three = ctx_.Colour && (mode == SampleMode::Bytes || mode == SampleMode::DeepPlanes);
      Calibrate(sx, sy, v);
      // The frame's brightness offset goes in with its samples, weighed as they are.
      for (float& c : v) c += offset;
      for (const Droplet& d : droplets_) {
        const int tx = 2 * x + d.X, ty = 2 * y + d.Y;
        if (tx < 0 || ty < 0 || tx >= ctx_.OutW || ty >= ctx_.OutH) continue;
        ch[target](tx, ty) += v[1] * d.Weight;
        if (three) {
          ch[0](tx, ty) += v[0] * d.Weight;
          ch[2](tx, ty) += v[2] * d.Weight;
        }
        if (ctx_.TagCoverage) sums_.ChannelCoverage[static_cast<size_t>(target)](tx, ty) += d.Weight;
        sums_.Coverage(tx, ty) += d.Weight;
      }
    }
}

}  // namespace lumivane::stack
