// The full-resolution pass of the alignment: Lucas-Kanade tracking of many points at one
// pyramid level, the way cv::calcOpticalFlowPyrLK tracks them at level 0, with the
// reference side (the reference patches, their gradients and the normal matrices) worked
// out once per run instead of once per frame. The reference never changes during a run,
// so every frame pays only for its own iterations.
#pragma once
#include <opencv2/core.hpp>
#include <vector>

namespace lumivane::align {

class WindowTracker {
 public:
  // `reference` and `derivatives` are level 0 of a pyramid built with derivatives (the
  // grey image and its interleaved Scharr gradients, both with a border of at least the
  // window); `points` the reference positions; windows of (2 half + 1)^2 pixels.
  void Prepare(const cv::Mat& reference, const cv::Mat& derivatives, const std::vector<cv::Point2f>& points,
               int half);

  // The frame as the tracker reads it: level 0 of the frame's pyramid (bordered like the
  // reference) as 32-bit floats, border included. Once per frame.
  static void FloatFrame(const cv::Mat& level0, cv::Mat& whole, cv::Mat& view);

  // Moves `next` (start positions in, tracked positions out) to where each point's patch
  // lies in `frame` (FloatFrame's view); status 0 for points that leave the frame or whose
  // patch has no usable texture.
  // At a level above the finest (last == false) a point that cannot be followed keeps its
  // position and its status, as the pyramidal tracker leaves it for the next level.
  void Track(const cv::Mat& frame, std::vector<cv::Point2f>& next, std::vector<unsigned char>& status,
             int maxIterations, double epsilon, bool last = true) const;

  int Points() const { return static_cast<int>(patches_.size()); }

  // Whether point i's window lies inside a width x height image both at its reference
  // position and at `at` in the frame (bilinear neighbours included).
  bool Inside(int i, cv::Point2f at, int width, int height) const;
  // sqrt of the summed squared differences between point i's reference patch and the
  // frame patch at `at` (bilinear), over the window; for windows Inside the frame.
  float Difference(const cv::Mat& frame, int i, cv::Point2f at) const;

 private:
  struct Patch {
    cv::Point2f Ref;     // reference position
    bool Usable = false;
    float A11 = 0, A12 = 0, A22 = 0, InvD = 0;
    size_t Offset = 0;   // into values_ and gradients_
  };
  int side_ = 0;
  int stride_ = 0;  // side rounded up to a multiple of 8; the extra columns have no gradient
  std::vector<Patch> patches_;
  std::vector<float> values_;     // per patch side x stride reference values, times 32
  std::vector<float> gradients_;  // per patch side x stride Ix, then as many Iy
};

// The same over the levels of a pyramid, coarsest first, as cv::calcOpticalFlowPyrLK runs
// them: each level starts from the level above's result, doubled.
class PyramidTracker {
 public:
  // `pyramid` built with derivatives (image, gradients per level); `levels` levels above
  // the finest.
  void Prepare(const std::vector<cv::Mat>& pyramid, int levels, const std::vector<cv::Point2f>& points, int half);
  // `frames`: the frame's levels as FloatFrame views, finest first. With `guess`, `next`
  // holds the start positions (full resolution); otherwise the reference positions are.
  void Track(const std::vector<cv::Mat>& frames, std::vector<cv::Point2f>& next, std::vector<unsigned char>& status,
             bool guess, int maxIterations, double epsilon) const;
  int Levels() const { return static_cast<int>(levels_.size()) - 1; }

 private:
  std::vector<WindowTracker> levels_;
  std::vector<cv::Point2f> points_;
};

}  // namespace lumivane::align
