// A whole simulated recording: every frame rendered from one still image and written in
// the chosen form, named by the output's extension.
//
//   .ser             a SER of 8- or 16-bit samples, mono or a Bayer mosaic
//   .avi             an uncompressed "Y800" AVI: 8-bit grey, rows top to bottom
//   .png .tif .tiff  an image set OUT_00000.png, ... of 16-bit grey frames (R = G = B)
//   anything else    a SER
//
// Every file goes to a temporary file beside its target and is renamed into place when
// complete.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "camera.hpp"
#include "seeing.hpp"

namespace lumivane::simulate {

enum class OutputKind { Ser, Y800Avi, PngSet, TiffSet };
// By the extension of `path`, in any case.
OutputKind OutputKindOf(const std::string& path);
// Frame n of the image set named by `output` (OUT.png): OUT_00000.png beside it, the
// extension in lower case.
std::string ImageSetFrameName(const std::string& output, int n);

struct RecordingSpec {
  std::string Output;
  SimParams Params;
  // A colour sensor: the scene is rendered in colour and written as this mosaic (SER only).
  BayerPattern Bayer = BayerPattern::None;
  // The frames' size: the input is scaled to cover it and cut about its centre
  // (CoverAndCrop). 0 x 0 keeps the input's size.
  int Width = 0, Height = 0;
  // The sensor's dark signal and vignetting, and what it looks at (a dark or flat recording
  // of the same camera shows only those).
  CameraModel Camera;
  Scene Look = Scene::Light;
  // Atmospheric dispersion of a colour recording: every frame's red image moved by
  // (DispersionX, DispersionY) pixels (y down), its blue image by the opposite.
  double DispersionX = 0, DispersionY = 0;
};

struct RecordingResult {
  OutputKind Kind = OutputKind::Ser;
  int Width = 0, Height = 0;
  int Bits = 8;                    // of a written sample
  std::vector<std::string> Files;  // the recording, or every frame of an image set
  cv::Mat Reference;               // the undistorted scene: CV_32F grey, CV_32FC3 B G R for Bayer
  std::vector<FrameTruth> Truth;
};

// Sees every frame as written: CV_16U samples, the mosaic for a Bayer recording.
using FrameSink = std::function<void(int n, const cv::Mat& samples)>;

// Checks that the output can take what is asked of it (a Bayer mosaic only in a SER, dispersion
// only with one (within 50 pixels), a Y800 AVI only
// 8 bits, 8 or 16 bits a sample, 1 .. 8 times oversampling, at least one frame, a frame
// size of 1 .. 16384 on each side or 0 x 0); throws
// Error saying what does not fit, naming the simulator's option.
void CheckSpec(const RecordingSpec& spec);

// Renders spec.Params.Frames frames of `input` (8 or 16 bits a sample, grey or B G R) and
// writes them. Throws Error (after CheckSpec, before anything is written, for a spec the
// output cannot take); a recording that fails half way leaves the file that was there.
RecordingResult WriteRecording(const cv::Mat& input, const RecordingSpec& spec, const FrameSink& onFrame = {});

}  // namespace lumivane::simulate
