/*
 * Places alignment points on the session's filtered reference and sets how many of them are used.
 * EstimateAlignpoints first fixes the reference: a loaded reference at preview position 0, or else
 * the shown frame, read and pre-filtered. CreateLK_Alignpoints then reads the settings, detects
 * corners with OpenCV, filters them through AcceptCorners and replaces the point set. The
 * "sensitivity" slider and the "NoAlignpoints" count are kept as mirror images (slider = Max - N).
 * Each path ends in NoAlignpointsChange or PointsEdited, so the used count and the status text
 * agree.
 */
#include "align/point_placement.hpp"

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <string>

#include "align/area_measures.hpp"
#include "align/frame_limit.hpp"
#include "align/point_coords.hpp"
#include "align/prefilter.hpp"
#include "align/reference_frame.hpp"
#include "input/frame_reader.hpp"
#include "session/plane_mat.hpp"
#include "session/session.hpp"

namespace lumivane::align {

namespace {
// Upper bound handed to goodFeaturesToTrack; AcceptCorners then cuts the list to
// kMaxAutoAlignPoints.
constexpr int kMaxCorners = 16000;

void ShowCount(Session& s, int n) {
  s.host().SetStatusText(kStatusSummary, "Alignmentpoints: " + std::to_string(n));
}
}  // namespace

PlacementSettings ReadPlacementSettings(const Controls& c) {
  PlacementSettings p;
  p.Dist = c.Int("Dist");
  p.Edge = RoundInt(c.Double("MatrixEdgesetting"));
  p.IntensityMethod = c.Index("Intensity_selection");
  p.Low = c.Int("LowIntensity");
  p.High = c.Int("HighIntensity");
  p.Weakest = c.Double("WeakestAlignPoint");
  p.BlockSize = RoundInt(c.Double("blocksize"));
  p.UseScanArea = c.Checked("UseScanFrames");
  p.UseRegion = c.Checked("SetRegionofInterestbutton1");
  return p;
}

std::vector<cv::Point2f> DetectCorners(const Bitmap24& reference, const PlacementSettings& p) {
  std::vector<cv::Point2f> corners;
  // Frames under 8 pixels in either direction give no corners, and so no points.
  if (reference.Width() < 8 || reference.Height() < 8) return corners;
  Bitmap24& ref = const_cast<Bitmap24&>(reference);  // read only: wrapped, never written
  cv::Mat grey;
  cv::cvtColor(AsMat(ref), grey, cv::COLOR_BGR2GRAY);
  // Weakest is the quality level relative to the strongest corner's response, Dist the minimum
  // spacing, BlockSize the neighbourhood (at least 1) and 3 the derivative aperture; false selects
  // the minimum-eigenvalue measure, so 0.04 goes unused.
  cv::goodFeaturesToTrack(grey, corners, kMaxCorners, p.Weakest, p.Dist, cv::noArray(), std::max(p.BlockSize, 1), 3,
                          false, 0.04);
  // Each corner is moved to sub-pixel precision in a 15 by 15 search window (half size 7),
  // stopping after 20 iterations or a move under 0.03 pixel.
  if (!corners.empty())
    cv::cornerSubPix(grey, corners, cv::Size(7, 7), cv::Size(-1, -1),
                     cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 0.03));
  return corners;
}

std::vector<AlignPoint> AcceptCorners(const Bitmap24& reference, const std::vector<cv::Point2f>& corners,
                                      const PlacementSettings& p, const ScanArea& scan,
                                      const RegionOfInterest& region) {
  std::vector<AlignPoint> accepted;
  // Corners are tested in detector order, so when the cap is reached the strongest ones have been
  // kept.
  const int w = reference.Width(), h = reference.Height(), e = p.Edge;
  const long long minD2 = static_cast<long long>(p.Dist) * p.Dist;
  for (const cv::Point2f& c : corners) {
    if (static_cast<int>(accepted.size()) >= kMaxAutoAlignPoints) break;
    const AlignPoint ap = PointFromFeature(c);
    // Positions are truncated to whole pixels for every test below; the stored point keeps the
    // PointFromFeature value.
    const int x = static_cast<int>(ap.X), y = static_cast<int>(ap.Y);
    double intensity = 0;
    // A corner outside the image keeps intensity 0 and so fails the Low test whenever Low is 0 or
    // more.
    if (x >= 0 && y >= 0 && x < w && y < h) intensity = AreaIntensity(reference, x, y, p.IntensityMethod);
    // Setting intensity to -1 makes the strict Low test below reject the corner whenever Low is -1
    // or more; with Edge 20 on a 640-wide frame, x must lie between 20 - MinShiftX and 620 -
    // MaxShiftX.
    if (p.UseScanArea && (x < e - scan.MinShiftX || x > w - scan.MaxShiftX - e || y < e - scan.MinShiftY ||
                          y > h - scan.MaxShiftY - e))
      intensity = -1;
    if (p.UseRegion && (x < region.Left + e || x > region.Right - e || y < region.Top + e || y > region.Bottom - e))
      intensity = -1;
    if (!(p.Low < intensity && intensity < p.High)) continue;
    // Example: Edge 20 on a 640 by 480 frame leaves x in 21..619 and y in 21..459.
    if (!(e < x && e < y && e < w - x && e < h - y)) continue;
    bool far = true;
    for (const AlignPoint& a : accepted) {
      const long long dx = x - static_cast<long long>(a.X), dy = y - static_cast<long long>(a.Y);
      // The squared distance is compared in 64 bits, and equality rejects: with Dist 30, a corner
      // at (118, 124) next to an accepted (100, 100) gives 324 + 576 = 900 and is dropped. The
      // test runs on the truncated positions.
      if (dx * dx + dy * dy <= minD2) {
        far = false;
        break;
      }
    }
    if (far) accepted.push_back(ap);
  }
  return accepted;
}

int PreviewFrameIndex(const Session& s) { return FrameAtPosition(s, s.Controls.Slider("PreviewSlider").Position); }

int CreateLK_Alignpoints(Session& s) {
  PlacementSettings p = ReadPlacementSettings(s.Controls);
  // The scan-area test only applies once a scan area exists, whatever the tick box says.
  p.UseScanArea = p.UseScanArea && s.Alignment.ScanArea.Exists;
  const std::vector<cv::Point2f> corners = DetectCorners(s.Filtered_Reference_Image, p);
  const std::vector<AlignPoint> points =
      AcceptCorners(s.Filtered_Reference_Image, corners, p, s.Alignment.ScanArea, s.Alignment.RegionOfInterest);
  // The new points replace the whole set; every earlier point is dropped.
  s.AlignPoints.Clear();
  for (const AlignPoint& a : points) s.AlignPoints.Append(a);
  const int n = s.AlignPoints.PlacedCount;
  Controls& c = s.Controls;
  const SliderState sl = c.Slider("sensitivity");
  // Both count controls take the number placed as their new maximum.
  c.SetSliderRange("sensitivity", sl.Min, n);
  c.SetRange("NoAlignpoints", 0, n);
  // Keeps the slider at least a tenth of the way up: with 200 points, a position below 20 becomes
  // 20.
  if (c.Slider("sensitivity").Position < 0.1 * n) c.SetSliderPosition("sensitivity", RoundInt(n * 0.1));
  ShowCount(s, n);
  return n;
}

void EstimateAlignpoints(Session& s) {
  // Nothing is done while alignment is Closed or no frames are loaded.
  if (s.AlignState == AlignStage::Closed || s.Frames.FrameCount <= 0) return;
  // Frames show unshifted while points are placed.
  FramePointResults& r = s.Alignment.FramePointResults;
  // Only column 1 of the result table is reset, for every frame row.
  if (r.Columns() > 1)
    for (int f = 0; f < r.Rows(); ++f) r(f, 1).ShiftX = r(f, 1).ShiftY = 0;
  // The reference: the shown frame kept unfiltered, and filtered exactly once.
  // Placement shows the frames in their own order again.
  const int frame = std::clamp(PreviewFrameIndex(s), 0, s.Frames.FrameCount - 1);
  // Quality sorting is switched off, so the preview position maps to the frame in its own order.
  s.Alignment.QualitySortedView = false;
  const int position = s.Controls.Slider("PreviewSlider").Position;
  // A loaded reference in use stands for the frame at position 0 and stays the reference.
  if (!ShowReferenceAtPosition(s, position)) {
    // Otherwise the clamped frame is shown, read and pre-filtered; UntouchedLoaded keeps the
    // reader's unfiltered copy as the unfiltered reference.
    s.Controls.SetSliderPosition("PreviewSlider", frame);
    ReadPreviewFrame(s, frame);
    s.Unfiltered_Reference_Image = s.UntouchedLoaded;
  }
  // Either path leaves the pre-filtered reference in Work.Bitmap, and corners are found on that
  // image.
  s.Filtered_Reference_Image = s.Work.Bitmap;
  s.Alignment.ReferenceFrame = frame;
  const int max = CreateLK_Alignpoints(s);
  const int tag = s.Controls.Slider("sensitivity").Tag;
  // Re-applies the share last chosen: with 200 points and a Tag of 25, NoAlignpoints becomes 200 -
  // 50 = 150.
  s.Controls.SetInt("NoAlignpoints", max - RoundInt(max * tag / 100.0));
  NoAlignpointsChange(s);
  // The stage only opens when at least one point was placed.
  if (max > 0) s.AlignState = AlignStage::Opened;
}

void NoAlignpointsChange(Session& s) {
  Controls& c = s.Controls;
  const int max = s.AlignPoints.PlacedCount;
  // Out-of-range counts are clamped to 0..Max before use.
  const int n = std::clamp(c.Int("NoAlignpoints"), 0, max);
  // Example: Max 200 and N 150 put the slider at 50.
  c.SetSliderPosition("sensitivity", max - n);
  s.AlignPoints.Use(n);
  ShowCount(s, n);
}

void sensitivityChange(Session& s) {
  Controls& c = s.Controls;
  const int max = s.AlignPoints.PlacedCount;
  const int pos = c.Slider("sensitivity").Position;
  // Tag stores the slider as a percentage of Max: position 50 of 200 gives 25. With no points the
  // Tag is left unchanged, which avoids dividing by zero.
  if (max > 0) c.SetSliderTag("sensitivity", RoundInt(static_cast<double>(pos) / max * 100.0));
  // In that example NoAlignpoints becomes 151.
  c.SetInt("NoAlignpoints", max - pos + 1);
  // Moving the slider re-applies the count, which puts the slider at Max - N.
  NoAlignpointsChange(s);
}

void PointsEdited(Session& s) {
  Controls& c = s.Controls;
  const int n = s.AlignPoints.PlacedCount;
  // Every placed point is used, so the slider goes to Max - N = 0.
  s.AlignPoints.Use(n);
  c.SetSliderRange("sensitivity", c.Slider("sensitivity").Min, n);
  c.SetRange("NoAlignpoints", 0, n);
  c.SetInt("NoAlignpoints", n);
  c.SetSliderPosition("sensitivity", 0);
  ShowCount(s, n);
}

}  // namespace lumivane::align
