/*
 * Tracks the alignment points through a span of frames on one worker. Execute walks the job's
 * enabled frames, checks for cancel before each, calls TrackFrame and sets the frame's flag in the
 * shared aligned vector; a frame that throws is logged and skipped. TrackFrame reads the frame
 * into the worker's slot, makes a grey picture, and tracks the first points over a pyramid and,
 * when there are more points than that, all of them at full resolution. It then writes shifts,
 * differences and area quality into the frame's row and replaces lost or outlying points with the
 * mode shift.
 */
#include "align/alignment_job.hpp"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "align/area_measures.hpp"
#include "platform/error.hpp"
#include "session/plane_mat.hpp"
#include "session/rounding.hpp"
#include "session/session.hpp"

namespace lumivane::align {

namespace {
constexpr int kHistogramReach = 1000;  // shifts -1000..1000 are counted
const cv::TermCriteria kCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 0.03);

// A grey picture as a B G R one.
void GreyToBitmap(const Plane<std::uint8_t>& grey, Bitmap24& out) {
  // Reallocated only when the size changes, so the live frame keeps its buffer between updates.
  if (out.Width() != grey.Width() || out.Height() != grey.Height()) out.Allocate(grey.Width(), grey.Height());
  for (int y = 0; y < grey.Height(); ++y) {
    const std::uint8_t* g = grey.Row(y);
    std::uint8_t* p = out.Row(y);
    for (int x = 0; x < grey.Width(); ++x, p += 3) p[0] = p[1] = p[2] = g[x];
  }
}

// The most common value of a histogram of -1000..1000; the smallest on ties, 0 when empty.
int Mode(const std::vector<int>& h) {
  int best = 0, value = 0;
  // The strict comparison keeps the first maximum, which is the most negative shift on ties; with
  // no counts at all, value stays 0.
  for (int i = 0; i < static_cast<int>(h.size()); ++i)
    if (h[static_cast<size_t>(i)] > best) best = h[static_cast<size_t>(i)], value = i - kHistogramReach;
  return value;
}
}  // namespace

cv::Point ReplaceOutliers(PointShift* row, int n, const std::vector<std::uint8_t>& lost, const OutlierRule& rule,
                          std::vector<int>& histX, std::vector<int>& histY) {
  histX.assign(2 * kHistogramReach + 1, 0);
  histY.assign(2 * kHistogramReach + 1, 0);
  for (int k = 1; k <= n; ++k) {
    const PointShift& r = row[k];
    // Lost points and shifts beyond ±1000 are left out of the histograms; lost counts points from
    // 0 while row counts them from 1.
    if (!lost[static_cast<size_t>(k - 1)] && std::abs(r.ShiftX) <= kHistogramReach && std::abs(r.ShiftY) <= kHistogramReach) {
      ++histX[static_cast<size_t>(r.ShiftX + kHistogramReach)];
      ++histY[static_cast<size_t>(r.ShiftY + kHistogramReach)];
    }
  }
  const int modeX = Mode(histX), modeY = Mode(histY);
  for (int k = 1; k <= n; ++k) {
    PointShift& r = row[k];
    // With Derotate no point is an outlier, though lost points are still replaced. For x shifts 3,
    // 3, 4 and 20 with MaxMove 5, the mode is 3 and the 20 lies 17 away, so that point takes the
    // mode shift.
    const bool outlier =
        !rule.Derotate && (std::abs(r.ShiftX - modeX) > rule.MaxMove || std::abs(r.ShiftY - modeY) > rule.MaxMove);
    if (!outlier && !lost[static_cast<size_t>(k - 1)]) continue;
    r.ShiftX = modeX;
    r.ShiftY = modeY;
    r.RawShiftX = static_cast<float>(modeX);
    r.RawShiftY = static_cast<float>(modeY);
    r.Replaced = 1;
    if (rule.Disqualify) r.Quality = 0;
  }
  return {modeX, modeY};
}

void CentreOfGravity(const Bitmap24& b, int lo, bool roundLuminance, int& cx, int& cy) {
  double sw = 0, sx = 0, sy = 0;
  // The outermost rows and columns are left out; each pixel above lo weighs by its luminance minus
  // lo.
  for (int y = 1; y < b.Height() - 1; ++y) {
    const std::uint8_t* p = b.Pixel(1, y);
    for (int x = 1; x < b.Width() - 1; ++x, p += 3) {
      double l = p[2] * 0.299 + p[1] * 0.587 + p[0] * 0.114;
      if (roundLuminance) l = RoundEven(l);
      if (l > lo) {
        const double w = l - lo;
        sw += w;
        sx += w * x;
        sy += w * y;
      }
    }
  }
  // With no pixel above lo the sums stay 0, and the centre comes out as 0, 0.
  if (sw == 0) sw = 1;
  cx = RoundInt(sx / sw);
  cy = RoundInt(sy / sw);
}

float PatchDifference(const cv::Mat& reference, cv::Point2f r, const cv::Mat& frame, cv::Point2f f, int half) {
  const int rx = RoundInt(r.x), ry = RoundInt(r.y);
  const float fx0 = std::floor(f.x), fy0 = std::floor(f.y);
  if (!std::isfinite(fx0) || !std::isfinite(fy0)) return 0.0f;
  const float ax = f.x - fx0, ay = f.y - fy0;
  // Bilinear weights: f = (10.25, 4.5) gives ax 0.25 and ay 0.5, and weights 0.375, 0.125, 0.375
  // and 0.125.
  const float w00 = (1 - ax) * (1 - ay), w01 = ax * (1 - ay), w10 = (1 - ax) * ay, w11 = ax * ay;
  const int ix = static_cast<int>(fx0), iy = static_cast<int>(fy0);
  // The window offsets d in -half..half for which both samples lie inside their image.
  const int dxLo = std::max({-half, -rx, -ix}), dxHi = std::min({half, reference.cols - 1 - rx, frame.cols - 2 - ix});
  // The frame's bounds stop at cols - 2 and rows - 2 because each sample also reads the pixel to
  // its right and the one below it.
  const int dyLo = std::max({-half, -ry, -iy}), dyHi = std::min({half, reference.rows - 1 - ry, frame.rows - 2 - iy});
  double sum = 0;
  for (int dy = dyLo; dy <= dyHi; ++dy) {
    const std::uint8_t* a = reference.ptr<std::uint8_t>(ry + dy) + rx;
    const std::uint8_t* b0 = frame.ptr<std::uint8_t>(iy + dy) + ix;
    const std::uint8_t* b1 = frame.ptr<std::uint8_t>(iy + dy + 1) + ix;
    float row = 0;
    for (int dx = dxLo; dx <= dxHi; ++dx) {
      const float j = w00 * b0[dx] + w01 * b0[dx + 1] + w10 * b1[dx] + w11 * b1[dx + 1];
      const float d = a[dx] - j;
      row += d * d;
    }
    sum += row;
  }
  // The result is the root of the squared differences summed over the clipped window, so a window
  // cut by an edge sums fewer terms.
  return static_cast<float>(std::sqrt(sum));
}

AlignJob::AlignJob(const StageRun& run, JobRange r, int index, int interval, const AlignContext& ctx,
                   const AlignTargets& out, input::FrameSource& source, WorkerSlot& slot,
                   std::vector<std::uint8_t>& aligned, input::SlotReadLog& log)
    : FrameJob(run, r, index, interval), ctx_(ctx), out_(out), source_(source), slot_(slot), aligned_(aligned), log_(log) {
  // Each per-point buffer is sized to the reference points, and the first search starts from them;
  // the histograms are reassigned at this reserved size for every frame.
  const size_t n = ctx.ReferencePoints.size();
  current_ = ctx.ReferencePoints;
  status_.assign(n, 0);
  error_.assign(n, 0.0f);
  lost_.assign(n, 0);
  histX_.reserve(2 * kHistogramReach + 1);
  histY_.reserve(2 * kHistogramReach + 1);
}

void AlignJob::Execute() {
  for (int f = FirstFrame; f <= LastFrame; ++f) {
    // Disabled frames are neither tracked nor passed to FrameDone.
    if (!ctx_.Enabled[static_cast<size_t>(f)]) continue;
    if (CancelRequested()) return;
    try {
      TrackFrame(f);
    } catch (const std::exception& e) {
      // This frame alone is left out; the job goes on with the next one.
      source_.Skip(log_, f, e.what());
      FrameDone(f);
      continue;
    }
    // Set only after TrackFrame returns, so a frame that threw keeps its flag at 0 in aligned_.
    aligned_[static_cast<size_t>(f)] = 1;
    ++log_.Used;
    const int done = f - FirstFrame + 1;
    // Only thread 0 updates the live picture, on every ProgressInterval-th frame counted from
    // FirstFrame; the copy is made under LiveMutex, and LiveSerial rises with each copy.
    if (ctx_.Settings.ShowAlign && out_.LiveMutex && ThreadIndex == 0 && ProgressInterval > 0 &&
        done % ProgressInterval == 0) {
      std::lock_guard lock(*out_.LiveMutex);
      if (slot_.GreyOnly)
        GreyToBitmap(slot_.SlotGrey, *out_.LiveFrame);
      else
        *out_.LiveFrame = slot_.SlotImage;
      ++*out_.LiveSerial;
    }
    FrameDone(f);
  }
}

void AlignJob::TrackFrame(int frame) {
  const AlignSettings& st = ctx_.Settings;
  source_.ReadToSlot(ThreadIndex, frame, log_);
  Bitmap24& bitmap = slot_.SlotImage;
  // A grey recording's reader may give the grey picture alone: the grey levels the
  // conversion below would make of its three equal channels.
  const bool greyOnly = slot_.GreyOnly;
  if (ctx_.Filter && !greyOnly) ApplyPrefilter(bitmap, ctx_.Prefilter, out_.Gamma, scratch_);
  const int width = greyOnly ? slot_.SlotGrey.Width() : bitmap.Width();
  const int height = greyOnly ? slot_.SlotGrey.Height() : bitmap.Height();
  if (width != ctx_.ReferenceGrey.cols || height != ctx_.ReferenceGrey.rows)
    throw Error("Frame " + std::to_string(frame + 1) + " has another size than the reference frame");
  if (greyOnly) {
    // Wraps the slot's grey data without copying it, so grey_ is valid only while the slot holds
    // this frame.
    grey_ = cv::Mat(height, width, CV_8U, slot_.SlotGrey.Data(), static_cast<size_t>(slot_.SlotGrey.Stride()));
  } else {
    cv::cvtColor(AsMat(bitmap), greyOwn_, cv::COLOR_BGR2GRAY);
    grey_ = greyOwn_;
  }
  FrameEntry& entry = out_.Entries[static_cast<size_t>(frame)];
  // The brightness comes from the grey picture before any smoothing.
  entry.MeanBrightness = static_cast<float>(cv::mean(grey_)[0]);
  if (st.Smooth) {
    // Into the job's own buffer: the slot's grey picture still gives the area measures.
    cv::GaussianBlur(grey_, greyOwn_, cv::Size(st.SmoothSize, st.SmoothSize), 0, 0, cv::BORDER_REPLICATE);
    grey_ = greyOwn_;
  }

  const std::vector<cv::Point2f>& ref = ctx_.ReferencePoints;
  const int n = static_cast<int>(ref.size());
  bool guess = st.Predict;
  if (st.Gravity) {
    int cx = 0, cy = 0;
    CentreOfGravity(bitmap, st.GravityLo, false, cx, cy);
    // Every point is moved by the amount the centre moved from the reference, and the trackers are
    // told to start from these positions.
    const float gx = static_cast<float>(cx - ctx_.ReferenceCentreX), gy = static_cast<float>(cy - ctx_.ReferenceCentreY);
    for (int k = 0; k < n; ++k) current_[static_cast<size_t>(k)] = ref[static_cast<size_t>(k)] + cv::Point2f(gx, gy);
    guess = true;
  }
  cv::buildOpticalFlowPyramid(grey_, pyramid_, cv::Size(ctx_.PyramidWindow, ctx_.PyramidWindow), st.Levels, false);

  // Coarse pass: the first m points over the pyramid.
  const int m = std::min(n, st.CoarsePoints);
  const size_t levels = pyramid_.size();
  floatWhole_.resize(levels);
  floatLevels_.resize(levels);
  for (size_t l = 0; l < levels; ++l) WindowTracker::FloatFrame(pyramid_[l], floatWhole_[l], floatLevels_[l]);
  coarseCur_.assign(current_.begin(), current_.begin() + m);
  ctx_.Coarse.Track(floatLevels_, coarseCur_, coarseStatus_, guess, kCriteria.maxCount, kCriteria.epsilon);
  std::copy(coarseCur_.begin(), coarseCur_.end(), current_.begin());
  std::copy(coarseStatus_.begin(), coarseStatus_.end(), status_.begin());
  int half = st.CoarseHalfWindow;
  const bool fine = n > st.CoarsePoints;
  if (fine) {
    // Fine pass: every point at full resolution, started from the coarse points' mean shift.
    cv::Point2f mean(0, 0);
    for (int k = 0; k < m; ++k) mean += coarseCur_[static_cast<size_t>(k)] - ref[static_cast<size_t>(k)];
    // The mean is taken over every coarse point, whatever its status; max(m, 1) keeps the division
    // defined when m is 0. Coarse shifts (2, 1) and (4, 3) give a starting shift of (3, 2).
    mean *= 1.0f / static_cast<float>(std::max(m, 1));
    for (int k = 0; k < n; ++k) current_[static_cast<size_t>(k)] = ref[static_cast<size_t>(k)] + mean;
    ctx_.Fine.Track(floatLevels_[0], current_, status_, kCriteria.maxCount, kCriteria.epsilon);
    half = st.FineHalfWindow;
  }

  entry.Excluded = 0;
  if (greyOnly)
    maps_.Build(slot_.SlotGrey);
  else
    maps_.Build(bitmap);
  PointShift* row = out_.Results.Row(frame);
  double qualitySum = 0;
  for (int k = 1; k <= n; ++k) {
    const size_t i = static_cast<size_t>(k - 1);
    PointShift& r = row[k];
    const cv::Point2f c = current_[i];
    const bool finite = std::isfinite(c.x) && std::isfinite(c.y);
    // A point is lost when its position is not finite or its tracker reports failure; a position
    // that is not finite gets a shift of 0.
    lost_[i] = !finite || !status_[i];
    const float rx = finite ? c.x - ref[i].x : 0.0f, ry = finite ? c.y - ref[i].y : 0.0f;
    r.RawShiftX = r.TrackedShiftX = rx;
    r.RawShiftY = r.TrackedShiftY = ry;
    // Clamping to ±1e9 keeps the rounded value inside the int32 range before the cast.
    r.ShiftX = static_cast<std::int32_t>(std::clamp(RoundEven(rx), -1e9, 1e9));
    r.ShiftY = static_cast<std::int32_t>(std::clamp(RoundEven(ry), -1e9, 1e9));
    r.Replaced = 0;
    // The fine tracker's own difference is used only when the fine pass ran and the point's window
    // lies inside the frame; otherwise the patch difference is used, with the pass's half window.
    if (!finite)
      r.Difference = 0.0f;
    else if (fine && ctx_.Fine.Inside(k - 1, c, grey_.cols, grey_.rows))
      r.Difference = ctx_.Fine.Difference(floatLevels_[0], k - 1, c);
    else
      r.Difference = PatchDifference(ctx_.ReferenceGrey, ref[i], grey_, c, half);
    const AlignPoint& p = ctx_.Points[i];
    // Area quality is measured at the point's position moved by the raw shift, in the unsmoothed
    // picture in the slot.
    const AreaMeasure a = maps_.Measure(p.X + rx, p.Y + ry);
    r.Quality = a.Quality;
    r.AreaBrightness = a.Brightness;
    qualitySum += a.Quality;
  }
  // The frame's quality is the mean over all n points, summed before any outliers are replaced.
  entry.Quality = static_cast<float>(qualitySum / std::max(n, 1));
  ReplaceOutliers(row, n, lost_, {st.MaxMove, st.Derotate, st.Disqualify}, histX_, histY_);
  // A replaced point starts the next frame's search at its reference moved by the shift.
  for (int k = 1; k <= n; ++k)
    if (row[k].Replaced)
      current_[static_cast<size_t>(k - 1)] =
          ref[static_cast<size_t>(k - 1)] + cv::Point2f(static_cast<float>(row[k].ShiftX), static_cast<float>(row[k].ShiftY));
  // Without prediction or gravity, every frame's search starts again from the reference points,
  // overriding the update above.
  if (!st.Predict && !st.Gravity) current_ = ref;
}

}  // namespace lumivane::align
