// A seeing simulator: turns a still image into a recording as the air would blur it.
// Every frame moves the whole image (a random walk), bends it locally (a sum of a few sine
// waves of displacement), may turn it about its centre, blurs it by a Gaussian whose width
// changes from frame to frame (so that the frames have a true quality order) and adds
// photon and read noise. Everything follows from the seed, so that a recording and the
// truth file written with it can be made again exactly.
//
// Brightness is a fraction of full scale, 0 .. 1; frames are quantised only when written.
// A colour camera is simulated by rendering the scene in colour and keeping, at every
// pixel, the one channel its Bayer filter passes; the noise falls on that one sample.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "atomic_output.hpp"

namespace lumivane::simulate {

struct SimParams {
  int Frames = 100;
  std::uint64_t Seed = 1;
  double ShiftStepPx = 0.6;      // standard deviation of each step of the global random walk
  double ShiftLimitPx = 12.0;    // the walk is pulled back inside +-limit on each axis
  int FieldComponents = 4;       // sine waves of local displacement (0: none)
  double WavelengthMinPx = 100.0, WavelengthMaxPx = 300.0;
  double FieldRmsMinPx = 0.5, FieldRmsMaxPx = 1.5;  // RMS length of the local displacement
  double BlurSigmaMinPx = 0.6, BlurSigmaMaxPx = 2.5;  // 0 .. 0: no blur
  double RotationMaxDeg = 0.0;   // each frame turns by a uniform angle in +-max
  double PhotonsAtFullScale = 4000.0;  // photon noise: full scale collects this many (0: none)
  double ReadNoise = 0.002;      // standard deviation as a fraction of full scale (0: none)
  int Bits = 8;                  // 8 or 16 bits a written sample
  int Oversample = 4;            // the fine copy of the reference is this many times larger
};

// One sine wave of displacement: the vector Amplitude * sin(2 pi (u . p) / Wavelength +
// Phase) * (cos Direction, sin Direction), u the unit vector at angle WaveAngle.
struct FieldComponent {
  double WavelengthPx = 0, PhaseRad = 0, WaveAngleRad = 0, DirectionRad = 0, AmplitudePx = 0;
};

struct FrameTruth {
  double ShiftX = 0, ShiftY = 0;  // where the frame samples the reference, relative to the pixel
  double BlurSigma = 0;           // pixels of the output
  double RotationDeg = 0;         // about the centre ((w - 1) / 2, (h - 1) / 2)
  std::vector<FieldComponent> Field;
};

// The truth of every frame of a recording w x h, from the seed alone.
std::vector<FrameTruth> MakeTruth(const SimParams& p, int w, int h);

// The offset from output pixel (x, y) of the frame to the point of the reference it shows:
// rotation about the centre, then the global shift, then the local field at (x, y).
cv::Point2d TrueDisplacement(const FrameTruth& t, double x, double y, int w, int h);

// The colour filter pattern of a sensor, named by its top-left 2 x 2 cell read row by row.
// The values are the SER ColorIDs of the patterns; None is a mono sensor (ColorID 0).
enum class BayerPattern { None = 0, RGGB = 8, GRBG = 9, GBRG = 10, BGGR = 11 };
// "RGGB", ... ("" for None).
std::string BayerName(BayerPattern pattern);
// A pattern by its name, in any case; throws Error for anything else.
BayerPattern ParseBayer(const std::string& name);

// The input as the reference: grey (0.299 R + 0.587 G + 0.114 B for three channels) CV_32F
// scaled to 0 .. 1 from an 8-bit or 16-bit cv::Mat of 1 or 3 channels (B G R order).
cv::Mat GreyReference(const cv::Mat& input);
// The input as a colour reference: CV_32FC3 (B G R) scaled to 0 .. 1; a grey input gives
// three equal channels.
cv::Mat ColourReference(const cv::Mat& input);
// The reference at w x h: scaled evenly so that it covers w x h (bicubic when it grows,
// by area when it shrinks), then cut to w x h about its centre; brightness stays in 0 .. 1.
// A reference of that size is returned as it is.
cv::Mat CoverAndCrop(const cv::Mat& reference, int w, int h);
// The oversampled copy of the reference that frames are sampled from (bicubic).
cv::Mat MakeFine(const cv::Mat& reference, int oversample);

// Frame `t` of the recording, CV_32F at the size of `reference`, clamped to 0 .. 1:
// RenderOptics, then AddNoise.
cv::Mat RenderFrame(const cv::Mat& reference, const cv::Mat& fine, int oversample, const FrameTruth& t,
                    const SimParams& p, std::uint64_t noiseSeed);
// What the air and the telescope make of the scene in frame `t`: displaced and blurred,
// without noise, with the channels of `reference` (grey or colour).
cv::Mat RenderOptics(const cv::Mat& reference, const cv::Mat& fine, int oversample, const FrameTruth& t);
// Photon and read noise on every sample of a CV_32F frame (one or more channels), then
// clamped to 0 .. 1.
void AddNoise(cv::Mat& frame, const SimParams& p, std::uint64_t noiseSeed);
// What a sensor with `pattern` records of a B G R CV_32FC3 frame: at every pixel the one
// channel its filter passes, CV_32F. The pattern's first letter is pixel (0, 0), its second
// (1, 0), its third (0, 1) and its fourth (1, 1), repeated over the frame.
cv::Mat BayerMosaic(const cv::Mat& colour, BayerPattern pattern);
// The noise seed of frame n, spread from the recording's seed.
std::uint64_t FrameNoiseSeed(std::uint64_t seed, int n);

// Samples 0 .. 2^bits - 1 (CV_16U) of a frame of brightness 0 .. 1, rounded.
cv::Mat Quantize(const cv::Mat& frame, int bits);

// A SER recording, mono or a Bayer mosaic (the pattern's ColorID in the header), written
// frame by frame to a temporary file beside `path`; Close writes the frame count of the
// header and renames the file into place. Destroyed without Close (a failed run), it
// leaves whatever `path` held. 16-bit samples are little-endian. Throws Error when the file
// cannot be written.
class SerWriter {
 public:
  SerWriter(const std::string& path, int width, int height, int bits, BayerPattern pattern = BayerPattern::None);
  SerWriter(const SerWriter&) = delete;
  SerWriter& operator=(const SerWriter&) = delete;
  // A CV_16U frame of the writer's size with samples below 2^bits.
  void WriteFrame(const cv::Mat& samples);
  void Close();

 private:
  AtomicOutput file_;
  int width_, height_, bits_;
  int frames_ = 0;
  std::vector<char> row_;
};

// The truth file: a line of column names, then one line a frame: frame, shift_x, shift_y,
// blur_sigma, rotation_deg, then for each field component wavelength, phase, wave angle,
// direction, amplitude. Written through a temporary file.
void WriteTruthCsv(const std::string& path, const std::vector<FrameTruth>& truth);

}  // namespace lumivane::simulate
