// Writing the aligned recording again: the registered sequence (every frame moved by its
// alignment point 1 shift so that the features stand still) as an AVI video, a SER
// recording or numbered BMP files; numbered 16-bit PNG files of single-frame stacks; and
// the integrated sequence, whose every frame is a small stack of neighbouring frames.
// Progress and cancel come from the session; cancel ends after the current frame and what
// was written is closed as a valid file.
#pragma once
#include <string>
#include <vector>

#include "session/session.hpp"

namespace lumivane::pipeline {

enum class SequenceKind { Avi, Ser, Bmp, Png };

// The kind an output's extension asks for; false for any other.
bool SequenceKindOf(const std::string& path, SequenceKind& kind);

struct SequenceExport {
  std::string Path;             // the video, or the first name of numbered files
  SequenceKind Kind = SequenceKind::Avi;
  int SizeChoice = 0;           // Registeravichoice
  bool QualityOrder = false;    // SortOnQuality
  bool AddFrameName = false;    // numbered BMP files in quality order also name their frame
  bool Derotate = false;        // derotate1
  bool Prefilter = false;       // PrefilterSaveAVI
  std::string Fourcc = "DIB ";  // FourCCCombo
  int Quality = 7500;           // CompressQual
  int FrameRate = 25;           // SaveAVIframerate
};
// The export controls, for the given output.
SequenceExport ReadSequenceExport(const Controls& c, const std::string& path, SequenceKind kind);

struct SequenceOutcome {
  int Written = 0;                  // frames written
  std::vector<std::string> Files;   // what was written (the video, or each numbered file)
  bool Cancelled = false;
};

// The name of numbered file k (0-based) of an export named `path`: a printf number in the
// name ("moon_%05d.png") takes k; otherwise name + "S" + k in five digits (+ the frame's own
// file name stem when given), with the extension of the kind.
std::string NumberedFileName(const std::string& path, int k, const std::string& frameStem, SequenceKind kind);

// The registered export (SaveRegisteredAVI). PNG files go to StackSinglePNG.
SequenceOutcome SaveRegisteredAVI(Session& s, const SequenceExport& e);

// Every frame of the stack list (ticked, in the list's order) stacked alone and written as a
// 16-bit PNG, named after the frame (with its quality-order number in front when the
// export is in quality order).
SequenceOutcome StackSinglePNG(Session& s, const SequenceExport& e);

// The integrated sequence (IntegratedClick): `size` frames a stack; method 0 moves the
// window on by one frame and writes as many frames as are listed (the ends repeat the
// nearest full window), method 1 writes one stack per `size` frames (a short last window
// included).
SequenceOutcome IntegratedClick(Session& s, const SequenceExport& e, int method, int size);

}  // namespace lumivane::pipeline
