// Automatic placement of alignment points on the reference frame, and the choice of how
// many of the placed points are used.
#pragma once
#include <vector>

#include <opencv2/core/types.hpp>

#include "session/align_types.hpp"
#include "session/image.hpp"

namespace lumivane {
class Controls;
class Session;
}  // namespace lumivane

namespace lumivane::align {

struct PlacementSettings {
  int Dist = 30;            // minimum distance between points
  int Edge = 20;            // MatrixEdgesetting, rounded
  int IntensityMethod = 0;  // Intensity_selection
  int Low = 30, High = 230;
  double Weakest = 0.0005;  // corner quality level
  int BlockSize = 35;
  bool UseScanArea = false;  // UseScanFrames ticked (and a scan area exists)
  bool UseRegion = false;    // SetRegionofInterestbutton1 down
};
PlacementSettings ReadPlacementSettings(const Controls& c);

// Corners of the filtered reference, strongest first, as OpenCV returns them (at most
// 16000, refined to sub-pixel positions).
std::vector<cv::Point2f> DetectCorners(const Bitmap24& reference, const PlacementSettings& p);

// The acceptance tests, in the detector's order: intensity between Low and High (strict),
// farther than Dist from every accepted point, farther than Edge from the border, inside
// the scan area and the region of interest when asked; at most 1999 points.
std::vector<AlignPoint> AcceptCorners(const Bitmap24& reference, const std::vector<cv::Point2f>& corners,
                                      const PlacementSettings& p, const ScanArea& scan,
                                      const RegionOfInterest& region);

// Places points on the session's filtered reference (replacing the set), updates the
// count controls and reports "Alignmentpoints: n". Returns the number placed.
int CreateLK_Alignpoints(Session& s);

// The set-points button: renders the frame shown in the preview, keeps it unfiltered and
// filtered as the reference, places points, and uses the share of them the user last
// chose (NoAlignpoints = Max - round(Max * sensitivity.Tag / 100)).
void EstimateAlignpoints(Session& s);

// The number of points used changed (NoAlignpoints): uses that many, moves the slider to
// Max - N and reports the count.
void NoAlignpointsChange(Session& s);
// The selection slider moved to its current position P: N = Max - P + 1, Tag = round(P / Max * 100).
void sensitivityChange(Session& s);

// After a manual edit or a load: every placed point is used, the count controls' maxima
// follow the number placed.
void PointsEdited(Session& s);

// Index of the frame shown in the preview.
int PreviewFrameIndex(const Session& s);

}  // namespace lumivane::align
