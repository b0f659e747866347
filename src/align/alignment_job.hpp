// One job of the alignment run: a contiguous range of frames, each read into the job's
// worker slot, pre-filtered, made grey and tracked at every point against the shared
// reference pyramid. The job writes only the result rows of its own frames.
#pragma once
#include <atomic>
#include <mutex>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "align/frame_alignment.hpp"
#include "align/area_measures.hpp"
#include "align/prefilter.hpp"
#include "align/window_tracker.hpp"
#include "input/recording_reader.hpp"
#include "session/align_types.hpp"
#include "session/frame_jobs.hpp"
#include "session/frame_list.hpp"

namespace lumivane::align {

// What every job reads and nobody writes while the jobs run.
struct AlignContext {
  AlignSettings Settings;
  PrefilterSettings Prefilter;
  bool Filter = true;                 // the session renders filtered frames
  std::vector<cv::Mat> ReferencePyramid;  // with derivatives, bordered for the larger window
  cv::Mat ReferenceGrey;
  std::vector<cv::Point2f> ReferencePoints;  // point k at index k - 1, feature coordinates
  std::vector<AlignPoint> Points;            // the same, stored coordinates
  std::vector<std::uint8_t> Enabled;         // per frame: align it
  int ReferenceCentreX = 0, ReferenceCentreY = 0;
  int PyramidWindow = 83;                    // full window the pyramids are bordered for
  PyramidTracker Coarse;                     // the coarse pass over the pyramid, reference side ready
  WindowTracker Fine;                        // the full-resolution pass, reference side ready
};

// Where the jobs put what they find: each job writes the entries and result rows of its
// own frames only; the first job shows a frame now and then in the live view.
struct AlignTargets {
  const GammaLUT& Gamma;                 // the pre-filter's gamma tables
  std::vector<FrameEntry>& Entries;      // per frame: brightness, quality, ...
  FramePointResults& Results;            // per frame and point
  std::mutex* LiveMutex = nullptr;       // the live view ("ShowAlign"), when wanted
  Bitmap24* LiveFrame = nullptr;
  std::atomic<int>* LiveSerial = nullptr;
};

class AlignJob : public FrameJob {
 public:
  // Frames come from `source` into `slot` (worker slot `index`).
  AlignJob(const StageRun& run, JobRange r, int index, int interval, const AlignContext& ctx, const AlignTargets& out,
           input::FrameSource& source, WorkerSlot& slot, std::vector<std::uint8_t>& aligned, input::SlotReadLog& log);
  void Execute() override;

 private:
  void TrackFrame(int frame);

  const AlignContext& ctx_;
  const AlignTargets& out_;
  input::FrameSource& source_;
  WorkerSlot& slot_;
  std::vector<std::uint8_t>& aligned_;  // per frame, this job's range only
  input::SlotReadLog& log_;
  // Buffers of the run, sized once.
  Bitmap24 scratch_;
  cv::Mat grey_;     // the frame's grey levels: greyOwn_'s, or the slot's grey picture
  cv::Mat greyOwn_;  // made of the frame's picture, or smoothed
  std::vector<cv::Mat> pyramid_;
  std::vector<cv::Mat> floatWhole_, floatLevels_;  // the pyramid's levels as floats for the trackers
  std::vector<cv::Point2f> current_, coarseCur_;
  std::vector<unsigned char> status_, coarseStatus_;
  std::vector<float> error_;
  std::vector<int> histX_, histY_;  // of the outlier rule, 2001 bins each
  std::vector<std::uint8_t> lost_;
  AreaMaps maps_;  // the frame's grey levels and ring contrast for the area measures
};

// The outlier rule of one frame's points 1..n (row[1..n]): the most common integer shift
// of the points that were followed (lost[k - 1] == 0) and lie within +-1000 pixels, the
// smallest on ties; then every point farther than maxMove from it on either axis (unless
// derotate), and every lost point, is replaced by it. Returns the most common shift.
struct OutlierRule {
  int MaxMove = 5;
  bool Derotate = false;
  bool Disqualify = false;
};
cv::Point ReplaceOutliers(PointShift* row, int n, const std::vector<std::uint8_t>& lost, const OutlierRule& rule,
                          std::vector<int>& histX, std::vector<int>& histY);

// Whole-pixel centre of gravity of the pixels brighter than `lo` (columns 1..w-2, rows
// 1..h-2, weight L - lo with L the luminance), as the reference and the jobs use it.
void CentreOfGravity(const Bitmap24& b, int lo, bool roundLuminance, int& cx, int& cy);

// sqrt of the summed squared differences between the reference patch at `r` and the frame
// patch at `f` (bilinear), over the (2 half + 1)^2 window, clipped to the images.
float PatchDifference(const cv::Mat& reference, cv::Point2f r, const cv::Mat& frame, cv::Point2f f, int half);

}  // namespace lumivane::align
