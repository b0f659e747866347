// lumivane-simulate INPUT.png -o OUT.ser [options]: a recording of a still image as the air
// would blur it, with the truth of every frame beside it.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "codecs/png_codec.hpp"
#include "platform/error.hpp"
#include "recording.hpp"
#include "seeing.hpp"

namespace {

using lumivane::Error;
namespace sim = lumivane::simulate;

constexpr const char* kUsage =
    "usage: lumivane-simulate INPUT.png -o OUT.ser|OUT.avi|OUT.png|OUT.tif [--frames N] [--seed S]\n"
    "                         [--bits 8|16] [--bayer RGGB|GRBG|GBRG|BGGR]\n"
    "                         [--truth TRUTH.csv] [--reference REF.png] [--rotation DEG]\n"
    "                         [--blur MIN,MAX] [--shift-step PX] [--field-rms MIN,MAX]\n"
    "                         [--photons N] [--read-noise F] [--oversample K] [--size WxH]\n"
    "                         [--dark-current F] [--flat V] [--camera-seed S] [--scene light|dark|flat]\n"
    "                         [--dispersion DX,DY]\n"
    "  --dark-current F: every pixel gains a fixed dark signal of about F x full scale, a few\n"
    "  hot pixels 5..20 times that; --flat V: vignetting, the corners get 1 - V of the light;\n"
    "  --scene dark|flat: the same camera capped, or looking at an even field (half scale);\n"
    "  --dispersion DX,DY (with --bayer): the red image moved by DX, DY pixels (y down), the blue\n"
    "  one by -DX, -DY, as the atmosphere spreads a planet's colours; the reference is undispersed.\n";

// The whole text must parse as T, or Error names the option. Negative signed values pass here and
// are left to CheckSpec, while from_chars rejects a '-' for the unsigned seeds.
template <typename T>
T Number(const std::string& opt, const std::string& text) {
  T v{};
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || ptr != end) throw Error("Bad value for " + opt + ": \"" + text + "\"");
  return v;
}

// Splits at the first comma: "1,3" gives 1 and 3, "2,2" is allowed, "3,1" throws, and "1,2,3"
// fails because "2,3" is not one number.
void Range(const std::string& opt, const std::string& text, double& lo, double& hi) {
  const auto comma = text.find(',');
  if (comma == std::string::npos) throw Error(opt + " takes MIN,MAX");
  lo = Number<double>(opt, text.substr(0, comma));
  hi = Number<double>(opt, text.substr(comma + 1));
  if (lo > hi) throw Error(opt + ": MIN is above MAX");
}

// "DX,DY": two numbers.
void Pair(const std::string& opt, const std::string& text, double& a, double& b) {
  // Unlike Range, no order is imposed, and either value may be negative, as in "2,-1".
  const auto comma = text.find(',');
  if (comma == std::string::npos) throw Error(opt + " takes DX,DY");
  a = Number<double>(opt, text.substr(0, comma));
  b = Number<double>(opt, text.substr(comma + 1));
}

// "640x480": the frame size of --size.
void Size(const std::string& opt, const std::string& text, int& w, int& h) {
  // Splits at the first 'x' or 'X', so "640X480" also works. Only the lower bound of 1 is checked
  // here; CheckSpec caps each side.
  const auto x = text.find_first_of("xX");
  if (x == std::string::npos) throw Error(opt + " takes WxH, for example 640x480");
  w = Number<int>(opt, text.substr(0, x));
  h = Number<int>(opt, text.substr(x + 1));
  if (w < 1 || h < 1) throw Error(opt + ": width and height must be at least 1");
}

// A 16-bit PNG is copied sample by sample, swapping R and B into OpenCV's B G R order.
cv::Mat InputMat(const lumivane::codecs::PngImage& png) {
  if (png.SixteenBit) {
    const lumivane::Image16& s = png.Samples;
    cv::Mat m(s.Height(), s.Width(), CV_16UC3);
    for (int y = 0; y < s.Height(); ++y) {
      const std::uint16_t* in = s.Row(y);
      auto* out = m.ptr<std::uint16_t>(y);
      for (int x = 0; x < s.Width(); ++x) {  // R G B into B G R
        out[3 * x] = in[3 * x + 2];
        out[3 * x + 1] = in[3 * x + 1];
        out[3 * x + 2] = in[3 * x];
      }
    }
    return m;
  }
  const lumivane::Bitmap24& b = png.Picture;
  // The 8-bit bytes are taken in their stored order. The clone gives the Mat its own buffer, so it
  // outlives the Bitmap24 it wraps; const_cast only fits the Mat constructor.
  return cv::Mat(b.Height(), b.Width(), CV_8UC3, const_cast<std::uint8_t*>(b.Data())).clone();
}

// The undistorted scene as a 16-bit PNG: grey (R = G = B) or, for a Bayer recording, in colour.
void WriteReference(const std::string& path, const cv::Mat& reference) {
  // Takes a 1- or 3-channel CV_32F image of 0 .. 1 brightness.
  const int channels = reference.channels();
  lumivane::Image16 img(reference.cols, reference.rows);
  for (int y = 0; y < reference.rows; ++y) {
    const float* in = reference.ptr<float>(y);
    std::uint16_t* out = img.Row(y);
    for (int x = 0; x < reference.cols; ++x) {
      for (int c = 0; c < 3; ++c) {
        // B G R into R G B; grey into all three.
        const float v = channels == 3 ? in[3 * x + 2 - c] : in[x];
        // Clamped to 0 .. 1, scaled to 65535 and rounded: 0.5 gives 32767.5, which lround makes
        // 32768.
        out[3 * x + c] = static_cast<std::uint16_t>(std::lround(std::clamp(static_cast<double>(v), 0.0, 1.0) * 65535.0));
      }
    }
  }
  lumivane::codecs::WritePNG16(path, img);
}

// Every option takes exactly one value, so any argument beginning with '-' consumes the next one.
// A repeated option keeps its last value.
int Run(int argc, char** argv) {
  std::string input, truthPath, referencePath;
  sim::RecordingSpec spec;
  sim::SimParams& p = spec.Params;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (!a.empty() && a[0] == '-') {
      // An option at the end of the line with no value throws.
      if (i + 1 >= argc) throw Error(a + " needs a value");
      const std::string v = argv[++i];
      if (a == "-o") spec.Output = v;
      else if (a == "--frames") p.Frames = Number<int>(a, v);
      else if (a == "--seed") p.Seed = Number<std::uint64_t>(a, v);
      else if (a == "--bits") p.Bits = Number<int>(a, v);
      else if (a == "--bayer") spec.Bayer = sim::ParseBayer(v);
      else if (a == "--truth") truthPath = v;
      else if (a == "--reference") referencePath = v;
      else if (a == "--rotation") p.RotationMaxDeg = Number<double>(a, v);
      else if (a == "--blur") Range(a, v, p.BlurSigmaMinPx, p.BlurSigmaMaxPx);
      else if (a == "--field-rms") Range(a, v, p.FieldRmsMinPx, p.FieldRmsMaxPx);
      else if (a == "--shift-step") p.ShiftStepPx = Number<double>(a, v);
      else if (a == "--photons") p.PhotonsAtFullScale = Number<double>(a, v);
      else if (a == "--read-noise") p.ReadNoise = Number<double>(a, v);
      else if (a == "--oversample") p.Oversample = Number<int>(a, v);
      else if (a == "--size") Size(a, v, spec.Width, spec.Height);
      else if (a == "--dark-current") spec.Camera.DarkCurrent = Number<double>(a, v);
      else if (a == "--flat") spec.Camera.Vignetting = Number<double>(a, v);
      else if (a == "--camera-seed") spec.Camera.Seed = Number<std::uint64_t>(a, v);
      else if (a == "--scene") spec.Look = sim::ParseScene(v.c_str());
      else if (a == "--dispersion") Pair(a, v, spec.DispersionX, spec.DispersionY);
      else throw Error("Unknown option " + a);
    } else if (input.empty()) {
      input = a;
    } else {
      throw Error("More than one input: \"" + a + "\"");
    }
  }
  // A missing input or -o prints the usage to stderr and returns 2. Every other error reaches main
  // and gives 1.
  if (input.empty() || spec.Output.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Validating before ReadPNG makes a bad option fail without touching any file. WriteRecording
  // repeats the same checks for its other callers.
  sim::CheckSpec(spec);

  // The reported time covers reading the input and writing the recording, truth and reference.
  const auto start = std::chrono::steady_clock::now();
  const sim::RecordingResult r = sim::WriteRecording(InputMat(lumivane::codecs::ReadPNG(input)), spec);
  if (!truthPath.empty()) sim::WriteTruthCsv(truthPath, r.Truth);
  if (!referencePath.empty()) WriteReference(referencePath, r.Reference);
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Image sets have one file per frame. CheckSpec guarantees at least one frame, so r.Files.back()
  // exists.
  const bool imageSet = r.Kind == sim::OutputKind::PngSet || r.Kind == sim::OutputKind::TiffSet;
  const std::string written =
      imageSet ? std::filesystem::path(sim::ImageSetFrameName(spec.Output, 0)).filename().string() + " .. " +
                     std::filesystem::path(r.Files.back()).filename().string()
               : spec.Output;
  // Bayer is only accepted for SER output, so the two labels never compete.
  const std::string what = r.Kind == sim::OutputKind::Y800Avi ? " (Y800)"
                           : spec.Bayer != sim::BayerPattern::None ? " (Bayer " + sim::BayerName(spec.Bayer) + ")"
                                                                  : std::string();
  // r.Bits is used rather than p.Bits because PNG and TIFF sets are always written at 16 bits.
  std::printf("%d frames of %d x %d at %d bits%s written to %s in %.2f s\n", p.Frames, r.Width, r.Height, r.Bits,
              what.c_str(), written.c_str(), secs);
  return 0;
}

}  // namespace

// Every failure here, including a bad option value, exits with status 1.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lumivane-simulate: %s\n", e.what());
    return 1;
  }
}
