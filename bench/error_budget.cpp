// lumivane-error-budget: where a stack's error against the truth comes from. The seeing
// simulator renders a recording with known displacement; the road aligns and stacks it as
// the design does; then the stack is made again with parts of the measurement replaced by
// the truth, and finally without the stacker at all (every frame resampled along its own
// true field). The steps between the rows of the table are the shares of the causes:
//
//   measured       the design's stack: tracked shifts, whole pixels, points' average geometry
//                  (also at 50, 25 and 10 % of the best frames, and sampled sub-pixel,
//                  bilinear and bicubic, at the smaller shares)
//   sub-pixel      the same shifts sampled bilinearly (SubpixelStack)
//   true @ ref     each point's true shift to the reference frame (no tracking noise)
//   true @ scene   each point's true displacement from the undistorted scene (no reference
//                  distortion; the points' own geometry)
//   + sub-pixel    that, sampled bilinearly
//   ideal field    every pixel along its own true field, bicubic (no interpolation between
//                  points), the same frames
//   ideal, best    the same from the frames the truth calls sharpest, as many
//   ideal, all     the same from every frame
//
// Usage: lumivane-error-budget [--frames N] [--size S] [--seed K] [--points P]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string>
#include <unistd.h>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "align/alignment_evaluation.hpp"
#include "align/frame_limit.hpp"
#include "align/point_coords.hpp"
#include "compare.hpp"
#include "pipeline/make_session.hpp"
#include "pipeline/road.hpp"
#include "recording.hpp"
#include "seeing.hpp"
#include "stack/stack_slider.hpp"
#include "stack/stacking.hpp"

namespace {

namespace fs = std::filesystem;
using namespace lumivane;

struct Options {
  int Frames = 200, Size = 464, Points = 200;
  std::uint64_t Seed = 1;
};

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    const long v = std::stol(argv[i + 1]);
    if (a == "--frames") o.Frames = static_cast<int>(v);
    else if (a == "--size") o.Size = static_cast<int>(v);
    else if (a == "--seed") o.Seed = static_cast<std::uint64_t>(v);
    else if (a == "--points") o.Points = static_cast<int>(v);
  }
  return o;
}

// The stack's green plane as brightness 0 .. 1 (the recording is 8-bit).
cv::Mat StackPicture(const Session& s) {
  const FloatPlane& p = s.Data.StackPlanes[1];
  cv::Mat m(s.Data.StackSizeH, s.Data.StackSizeW, CV_32F);
  for (int y = 0; y < m.rows; ++y)
    for (int x = 0; x < m.cols; ++x) m.at<float>(y, x) = p(x, y) / 255.0f;
  return m;
}

// Against the scene, and against the ideal stack of the same frames (what registration and
// sampling alone cost; blur and noise are the same in both).
void Row(const char* what, const cv::Mat& stack, const cv::Mat& scene, const cv::Mat& ideal) {
  const simulate::Comparison a = simulate::Compare(stack, scene), b = simulate::Compare(stack, ideal);
  std::printf("%-14s  %6.2f dB  %.4f   %6.2f dB  %.4f\n", what, a.Psnr, a.Ssim, b.Psnr, b.Ssim);
}

// Where frame f shows scene point X: p with p + d_f(p) = X, by fixed-point steps.
cv::Point2d FramePositionOf(const simulate::FrameTruth& t, double x, double y, int w, int h) {
  cv::Point2d p(x, y);
  for (int i = 0; i < 4; ++i) p = cv::Point2d(x, y) - simulate::TrueDisplacement(t, p.x, p.y, w, h);
  return p;
}

// For each list, the mean of its frames, each resampled along its own true field into the
// scene's geometry. Every frame is resampled once and added to each list that holds it.
std::vector<cv::Mat> IdealStacks(const std::vector<cv::Mat>& frames, const std::vector<simulate::FrameTruth>& truth,
                                 const std::vector<std::vector<int>>& lists, int w, int h) {
  std::vector<cv::Mat> sums;
  for (size_t i = 0; i < lists.size(); ++i) sums.emplace_back(h, w, CV_32F, cv::Scalar(0));
  cv::Mat mapX(h, w, CV_32F), mapY(h, w, CV_32F), moved;
  for (int f = 0; f < static_cast<int>(frames.size()); ++f) {
    std::vector<size_t> holders;
    for (size_t i = 0; i < lists.size(); ++i)
      if (std::find(lists[i].begin(), lists[i].end(), f) != lists[i].end()) holders.push_back(i);
    if (holders.empty()) continue;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const cv::Point2d p = FramePositionOf(truth[static_cast<size_t>(f)], x, y, w, h);
        mapX.at<float>(y, x) = static_cast<float>(p.x);
        mapY.at<float>(y, x) = static_cast<float>(p.y);
      }
    cv::remap(frames[static_cast<size_t>(f)], moved, mapX, mapY, cv::INTER_CUBIC, cv::BORDER_REFLECT101);
    for (size_t i : holders) sums[i] += moved;
  }
  for (size_t i = 0; i < lists.size(); ++i) sums[i] /= 255.0 * static_cast<double>(std::max<size_t>(lists[i].size(), 1));
  return sums;
}

// Each point's shift in every frame from the truth: to the reference frame's view of the
// scene, or to the scene itself.
void InjectTruth(Session& s, const std::vector<simulate::FrameTruth>& truth, bool toScene, int w, int h) {
  const int n = s.AlignPoints.AlignPointCount, r = s.Alignment.ReferenceFrame;
  for (int f = 0; f < s.Frames.FrameCount; ++f)
    for (int k = 1; k <= n; ++k) {
      const cv::Point2f at = align::FeatureFromPoint(s.AlignPoints[k]);
      // The scene point the reference shows at the point, and where frame f shows it.
      const cv::Point2d scene = toScene ? cv::Point2d(at.x, at.y)
                                        : cv::Point2d(at.x, at.y) + simulate::TrueDisplacement(truth[static_cast<size_t>(r)], at.x, at.y, w, h);
      const cv::Point2d p = FramePositionOf(truth[static_cast<size_t>(f)], scene.x, scene.y, w, h);
      PointShift& ps = s.Alignment.FramePointResults(f, k);
      ps.RawShiftX = static_cast<float>(p.x - at.x);
      ps.RawShiftY = static_cast<float>(p.y - at.y);
      ps.ShiftX = static_cast<int>(std::lround(ps.RawShiftX));
      ps.ShiftY = static_cast<int>(std::lround(ps.RawShiftY));
      ps.Difference = 0;
    }
  align::AlignmentRun run{s.Frames, s.Alignment.FramePointResults, s.AlignPoints};
  s.Alignment.AverageGeometry = align::ComputeAverageGeometry(run, s.Alignment.AlignedFrames);
}

// RMS of the measured shifts against the truth to the reference over the stacked frames,
// less each frame's mean difference (a shift common to the whole frame costs nothing).
double TrackingNoise(const Session& s, const std::vector<std::vector<cv::Point2f>>& measured,
                     const std::vector<int>& list) {
  double sum = 0;
  long long n = 0;
  const int points = s.AlignPoints.AlignPointCount;
  for (int f : list) {
    cv::Point2d mean(0, 0);
    std::vector<cv::Point2d> d;
    for (int k = 1; k <= points; ++k) {
      const PointShift& t = s.Alignment.FramePointResults(f, k);
      const cv::Point2f m = measured[static_cast<size_t>(f)][static_cast<size_t>(k)];
      d.emplace_back(m.x - t.RawShiftX, m.y - t.RawShiftY);
      mean += d.back() / points;
    }
    for (const cv::Point2d& e : d) sum += (e - mean).dot(e - mean), ++n;
  }
  return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  const fs::path dir = fs::temp_directory_path() / ("lumivane-budget-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const cv::Mat moon = cv::imread(std::string(LUMIVANE_SOURCE_DIR) + "/data/skimage_moon.png", cv::IMREAD_GRAYSCALE);
  simulate::RecordingSpec spec;
  spec.Output = (dir / "moon.ser").string();
  spec.Params.Frames = o.Frames;
  spec.Params.Seed = o.Seed;
  spec.Width = spec.Height = o.Size;
  std::vector<cv::Mat> frames;
  const simulate::RecordingResult rec = simulate::WriteRecording(moon, spec, [&](int, const cv::Mat& samples) {
    cv::Mat f;
    samples.convertTo(f, CV_32F);
    frames.push_back(f);
  });
  const int w = rec.Width, h = rec.Height;
  std::printf("%d frames of %d x %d, seed %llu, %d points\n\n", o.Frames, w, h, static_cast<unsigned long long>(o.Seed),
              o.Points);
  std::printf("%-14s  %9s  %6s   %9s  %6s\n", "stack", "scene", "", "ideal", "");

  auto s = pipeline::MakeSession({dir.string(), nullptr, false, 2});
  RunReport report;
  pipeline::OpenAndPlacePoints(*s, {rec.Files, "", std::to_string(o.Points)}, report);
  pipeline::AlignFrames(*s, report);
  const FrameList aligned = s->Frames;  // before any limit marks frames out
  pipeline::LimitAndStack(*s, report);
  std::vector<int> list;
  for (const StackListEntry& e : s->Frames.StackFramesList)
    if (e.Ticked) list.push_back(e.Frame);
  std::sort(list.begin(), list.end());
  // The ideal stacks: the same frames; the sharpest by the truth, as many and then 50, 25
  // and 10 % of the stacked share; every frame.
  std::vector<int> byBlur(static_cast<size_t>(o.Frames));
  std::iota(byBlur.begin(), byBlur.end(), 0);
  std::stable_sort(byBlur.begin(), byBlur.end(), [&](int a, int b) {
    return rec.Truth[static_cast<size_t>(a)].BlurSigma < rec.Truth[static_cast<size_t>(b)].BlurSigma;
  });
  const int shares[] = {80, 50, 25, 10};
  std::vector<std::vector<int>> lists = {list};
  for (const int percent : shares)
    lists.emplace_back(byBlur.begin(), byBlur.begin() + static_cast<long>(std::max<size_t>(1, list.size() * percent / 80)));
  lists.push_back(byBlur);
  const std::vector<cv::Mat> ideals = IdealStacks(frames, rec.Truth, lists, w, h);
  const cv::Mat& ideal = ideals[0];
  auto row = [&](const char* what) { Row(what, StackPicture(*s), rec.Reference, ideal); };
  row("measured");
  std::vector<std::vector<cv::Point2f>> measured(static_cast<size_t>(s->Frames.FrameCount));
  for (int f = 0; f < s->Frames.FrameCount; ++f)
    for (int k = 0; k <= s->AlignPoints.AlignPointCount; ++k)
      measured[static_cast<size_t>(f)].push_back(k == 0 ? cv::Point2f() : cv::Point2f(s->Alignment.FramePointResults(f, k).RawShiftX,
                                                                                          s->Alignment.FramePointResults(f, k).RawShiftY));
  const FramePointResults measuredResults = s->Alignment.FramePointResults;
  const AverageGeometry measuredAverage = s->Alignment.AverageGeometry;
  s->Controls.SetChecked("SubpixelStack", true);
  stack::Start_Stacking(*s);
  row("sub-pixel");
  s->Controls.SetChecked("SubpixelStack", false);

  InjectTruth(*s, rec.Truth, false, w, h);
  const double noise = TrackingNoise(*s, measured, list);
  stack::Start_Stacking(*s);
  row("true @ ref");
  InjectTruth(*s, rec.Truth, true, w, h);
  s->Controls.SetChecked("CorrectGeometryCheckbox", false);
  stack::Start_Stacking(*s);
  row("true @ scene");
  s->Controls.SetChecked("SubpixelStack", true);
  stack::Start_Stacking(*s);
  row("+ sub-pixel");

  Row("ideal field", ideal, rec.Reference, ideal);
  // The design's own stack, measured shifts, at smaller shares of the best frames.
  s->Alignment.FramePointResults = measuredResults;  // as the alignment left them
  s->Alignment.AverageGeometry = measuredAverage;
  s->Controls.SetChecked("SubpixelStack", false);
  s->Controls.SetChecked("CorrectGeometryCheckbox", true);
  // The limit at `percent` % of the best frames (from the alignment's own ticks), then the stack.
  auto atShare = [&](const char* name, int percent) {
    s->Frames = aligned;
    s->Controls.SetIndex("LimitMethod", 1);
    s->Controls.SetInt("OptimizeQualitySpin", percent);
    s->Alignment.QualitySortedView = true;
    align::PreselectLimit(*s, true);
    stack::SetLimitAndStackSlider(*s);
    stack::Start_Stacking(*s);
    row((std::string(name) + " " + std::to_string(percent) + " %").c_str());
    std::printf("                (%d frames)\n", s->Stack.Outcome.Done);
  };
  for (const int percent : {50, 25, 10}) atShare("measured", percent);
  // The same shares sampled bilinearly between pixels (SubpixelStack).
  s->Controls.SetChecked("SubpixelStack", true);
  for (const int percent : {25, 10}) atShare("sub-pixel", percent);
  s->Controls.SetIndex("SubpixelInterpolation", 1);  // bicubic
  for (const int percent : {80, 25, 10}) atShare("bicubic", percent);
  s->Controls.SetIndex("SubpixelInterpolation", 0);
  s->Controls.SetChecked("SubpixelStack", false);
  Row("ideal, best", ideals[1], rec.Reference, ideal);
  for (size_t i = 1; i < 4; ++i) {
    const std::string what = "ideal, " + std::to_string(shares[i]) + " %";
    Row(what.c_str(), ideals[i + 1], rec.Reference, ideal);
  }
  Row("ideal, all", ideals[5], rec.Reference, ideal);
  std::printf("\n%zu of %d frames stacked; tracking noise %.3f px RMS (measured against the true shifts to the reference, less each frame's common shift)\n",
              list.size(), o.Frames, noise);
  fs::remove_all(dir);
  return 0;
}
