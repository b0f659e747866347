// One alignment point judged on the stacking page: its quality in every frame the stack may
// take (best first) with the matching tracking differences, and its own limits set by two
// sliders, the quality rank (Multi_QualSlider) and the difference cutoff (New_Multi_Difslider,
// per mille, mirrored into Multi_DifSlider).
#pragma once
#include <string>
#include <vector>

namespace lumivane {
class Session;
}

namespace lumivane::stack {

struct PointStackGraph {
  int Point = 0;
  std::vector<double> Quality;     // the point's quality, best first
  std::vector<double> Difference;  // matching differences; -1 where the track failed
  std::vector<int> Frames;         // the frame of each value
  std::vector<double> Unsorted;    // the differences in quality-order of the frames
  double Min = 0, Max = 0;         // the point's difference range over the stack's frames
  int SliderMax = 1;               // Multi_QualSlider's maximum
  int SliderPosition = 0;          // where the stack slider's frame count puts it
  int DifferenceCut = 1000;        // the point's cutoff, per mille
  int FramesToStack = 0;           // frames the point takes up to the slider
  bool Disabled = false;           // unticked in the stacking page's point list
  std::string Caption;             // "Frames to stack:..." for Stackframelabel
  std::string RangeCaption;        // "Difference (max=... min= ...)" for RxLabel2
};

// The graph of point k (1..AlignPointCount) over the ranks 0..StackSlider.Tag that are not
// left out (ChangeAlignpointstackgraph); an empty graph before alignment or for no point.
PointStackGraph MakePointStackGraph(const Session& s, int k);

// Multi_QualSlider moved to `position` (Change_Mqualslider): the point's quality limit
// becomes the quality there; returns the caption "Alignpoint Stacksize:..." (empty before
// alignment).
std::string ChangePointQualitySlider(Session& s, const PointStackGraph& g, int position);

// New_Multi_Difslider moved to `position`: the point's cutoff is 1000 - position per mille
// of its difference range; returns the caption "Frames to stack:...".
std::string ChangePointDifferenceSlider(Session& s, const PointStackGraph& g, int position, int qualityPosition);

}  // namespace lumivane::stack
