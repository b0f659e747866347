/*
 * Turns one still image into a simulated recording. WriteRecording validates the spec and builds,
 * once, the reference, the per-frame truth, the oversampled image and the camera maps. For each
 * frame it then renders the optics or fills a capped or even field, disperses the colours,
 * mosaics, applies the camera, adds noise, quantizes, and hands the samples to a SER writer, a
 * Y800 AVI writer or one PNG/TIFF file. OutputKindOf and ImageSetFrameName map the output path to
 * the container and the frame file names.
 */
#include "recording.hpp"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <opencv2/imgproc.hpp>

#include "avi_writer.hpp"
#include "codecs/png_codec.hpp"
#include "codecs/tiff_codec.hpp"
#include "platform/error.hpp"

namespace lumivane::simulate {
namespace {

constexpr int kMaxSide = 16384;  // a frame side --size takes

// Lowercased so that ".PNG" or ".Tif" select the same output as lower case. The result keeps the
// dot and is empty when there is no extension.
std::string LowerExtension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// A grey frame of 16-bit samples as the R G B image the PNG and TIFF writers take.
Image16 GreyImage16(const cv::Mat& samples) {
  Image16 img(samples.cols, samples.rows);
  for (int y = 0; y < samples.rows; ++y) {
    const std::uint16_t* in = samples.ptr<std::uint16_t>(y);
    std::uint16_t* o = img.Row(y);
    for (int x = 0; x < samples.cols; ++x) o[3 * x] = o[3 * x + 1] = o[3 * x + 2] = in[x];
  }
  return img;
}

// The red image (B G R channel 2) moved by (dx, dy) pixels and the blue one (channel 0) by
// (-dx, -dy), sampled bicubically; what moves in from outside repeats the border.
void Disperse(cv::Mat& frame, double dx, double dy) {
  // Needs a 3-channel B G R frame. CheckSpec allows dispersion only with --bayer, where the
  // reference is in colour.
  std::vector<cv::Mat> ch;
  cv::split(frame, ch);
  // warpAffine treats this matrix as the forward map, so with dx = 1 the red content appears one
  // pixel to the right and the blue one pixel to the left.
  const cv::Mat red = (cv::Mat_<double>(2, 3) << 1, 0, dx, 0, 1, dy);
  const cv::Mat blue = (cv::Mat_<double>(2, 3) << 1, 0, -dx, 0, 1, -dy);
  cv::warpAffine(ch[2], ch[2], red, ch[2].size(), cv::INTER_CUBIC, cv::BORDER_REPLICATE);
  cv::warpAffine(ch[0], ch[0], blue, ch[0].size(), cv::INTER_CUBIC, cv::BORDER_REPLICATE);
  cv::merge(ch, frame);
}

}  // namespace

// Any other extension, including none, gives SER.
OutputKind OutputKindOf(const std::string& path) {
  const std::string ext = LowerExtension(path);
  if (ext == ".avi") return OutputKind::Y800Avi;
  if (ext == ".png") return OutputKind::PngSet;
  if (ext == ".tif" || ext == ".tiff") return OutputKind::TiffSet;
  return OutputKind::Ser;
}

std::string ImageSetFrameName(const std::string& output, int n) {
  char number[16];
  // Adds an underscore and at least five digits: output "run/out.PNG" with n = 7 gives
  // "run/out_00007.png", lowercasing the extension.
  std::snprintf(number, sizeof number, "_%05d", n);
  const std::filesystem::path base(output);
  return (base.parent_path() / (base.stem().string() + number + LowerExtension(output))).string();
}

void CheckSpec(const RecordingSpec& spec) {
  const SimParams& p = spec.Params;
  if (p.Bits != 8 && p.Bits != 16) throw Error("--bits must be 8 or 16");
  if (p.Frames < 1) throw Error("--frames must be at least 1");
  if (p.Oversample < 1 || p.Oversample > 8) throw Error("--oversample must be 1 to 8");
  // The negated tests also reject NaN, which from_chars can parse from "nan".
  if (!(spec.Camera.DarkCurrent >= 0 && spec.Camera.DarkCurrent <= 0.5)) throw Error("--dark-current must be 0 to 0.5");
  if (!(spec.Camera.Vignetting >= 0 && spec.Camera.Vignetting < 1)) throw Error("--flat must be from 0 to below 1");
  const OutputKind kind = OutputKindOf(spec.Output);
  if (spec.Bayer != BayerPattern::None && kind != OutputKind::Ser)
    throw Error("--bayer needs a SER output (.ser): a Bayer mosaic is written as a SER only");
  if (kind == OutputKind::Y800Avi && p.Bits != 8) throw Error("--bits must be 8 for a Y800 AVI (.avi)");
  if ((spec.DispersionX != 0 || spec.DispersionY != 0) && spec.Bayer == BayerPattern::None)
    throw Error("--dispersion needs a colour recording (--bayer)");
  // fabs keeps NaN and infinite shifts out as well.
  if (!(std::fabs(spec.DispersionX) <= 50 && std::fabs(spec.DispersionY) <= 50))
    throw Error("--dispersion must be within 50 pixels in each direction");
  // Width and height both 0 means the input size is kept. Any other pair must have each side from
  // 1 to kMaxSide.
  const bool inputSize = spec.Width == 0 && spec.Height == 0;
  const auto side = [](int v) { return v >= 1 && v <= kMaxSide; };
  if (!inputSize && !(side(spec.Width) && side(spec.Height)))
    throw Error("--size must be WxH, each from 1 to " + std::to_string(kMaxSide));
}

RecordingResult WriteRecording(const cv::Mat& input, const RecordingSpec& spec, const FrameSink& onFrame) {
  // Checked here too, so callers other than main meet the same rules.
  CheckSpec(spec);
  const SimParams& p = spec.Params;
  const bool bayer = spec.Bayer != BayerPattern::None;
  RecordingResult r;
  r.Kind = OutputKindOf(spec.Output);
  r.Reference = bayer ? ColourReference(input) : GreyReference(input);
  // The reference takes the --size shape first, so every frame, the truth and the camera maps use
  // its final size.
  if (spec.Width > 0) r.Reference = CoverAndCrop(r.Reference, spec.Width, spec.Height);
  r.Width = r.Reference.cols;
  r.Height = r.Reference.rows;
  // PNG and TIFF sets are always 16-bit, whatever --bits says.
  r.Bits = r.Kind == OutputKind::PngSet || r.Kind == OutputKind::TiffSet ? 16 : p.Bits;
  r.Truth = MakeTruth(p, r.Width, r.Height);
  const cv::Mat fine = MakeFine(r.Reference, p.Oversample);
  const bool camera = spec.Camera.Active();
  // Both maps are built even for an inactive camera (zeros and ones), but ApplyCamera only runs
  // when one of them does something.
  const cv::Mat dark = DarkSignal(spec.Camera, r.Width, r.Height), flat = FlatFactor(spec.Camera, r.Width, r.Height);

  std::unique_ptr<SerWriter> ser;
  std::unique_ptr<Y800AviFile> avi;
  // Containers are opened before the loop and listed once in Files; image sets add one name per
  // frame instead.
  if (r.Kind == OutputKind::Ser) ser = std::make_unique<SerWriter>(spec.Output, r.Width, r.Height, r.Bits, spec.Bayer);
  if (r.Kind == OutputKind::Y800Avi) avi = std::make_unique<Y800AviFile>(spec.Output, r.Width, r.Height);
  if (ser || avi) r.Files.push_back(spec.Output);

  for (int n = 0; n < p.Frames; ++n) {
    const FrameTruth& t = r.Truth[static_cast<std::size_t>(n)];
    // The dark and flat scenes skip the optics and fill the reference's type with 0 or 0.5, so the
    // channel count still matches.
    cv::Mat frame = spec.Look == Scene::Light ? RenderOptics(r.Reference, fine, p.Oversample, t)
                    : cv::Mat(r.Reference.size(), r.Reference.type(), cv::Scalar::all(spec.Look == Scene::Flat ? 0.5 : 0.0));
    // Dispersion has to come before the mosaic, while the frame still has three colour channels.
    if (spec.DispersionX != 0 || spec.DispersionY != 0) Disperse(frame, spec.DispersionX, spec.DispersionY);
    if (bayer) frame = BayerMosaic(frame, spec.Bayer);
    // The camera acts on the mosaicked sensor values and before the noise, as a real sensor's
    // fixed pattern would.
    if (camera) ApplyCamera(frame, dark, flat);
    // Each frame draws its noise from its own seed, derived from p.Seed and n.
    AddNoise(frame, p, FrameNoiseSeed(p.Seed, n));
    const cv::Mat samples = Quantize(frame, r.Bits);
    switch (r.Kind) {
      case OutputKind::Ser: ser->WriteFrame(samples); break;
      case OutputKind::Y800Avi: avi->WriteFrame(samples); break;
      case OutputKind::PngSet:
      case OutputKind::TiffSet: {
        const std::string name = ImageSetFrameName(spec.Output, n);
        if (r.Kind == OutputKind::PngSet) codecs::WritePNG16(name, GreyImage16(samples));
        else codecs::WriteTIFF(GreyImage16(samples), name);
        r.Files.push_back(name);
        break;
      }
    }
    // The callback gets the same quantized samples that were just written.
    if (onFrame) onFrame(n, samples);
  }
  // The writers are closed explicitly only when every frame was written. On an exception, the
  // unique_ptrs still destroy them.
  if (ser) ser->Close();
  if (avi) avi->Close();
  return r;
}

}  // namespace lumivane::simulate
