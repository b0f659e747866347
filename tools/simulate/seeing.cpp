/*
 * Turns a still image into simulated frames and writes them. MakeTruth draws each frame's shift,
 * blur, rotation and sine field from the seed alone. RenderOptics turns one FrameTruth into a
 * remap of the oversampled copy made by MakeFine, then blurs it, and AddNoise adds noise from a
 * per-frame seed. BayerMosaic and Quantize turn the float frame into samples for SerWriter.
 * SerWriter must be used in order: the constructor writes the header, WriteFrame appends frames,
 * and Close patches the frame count and commits the file.
 */
#include "seeing.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>

#include <opencv2/imgproc.hpp>

#include "platform/atomic_file.hpp"
#include "platform/error.hpp"

namespace lumivane::simulate {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Uniform and normal numbers written out by hand, so that the same seed gives the same
// recording whatever library the tool is built with.
class Random {
 public:
  explicit Random(std::uint64_t seed) : gen_(seed) {}
  // The top 53 bits of a 64-bit draw, times 2^-53, give a double in [0, 1) with every step equally
  // likely.
  double Uniform() { return static_cast<double>(gen_() >> 11) * 0x1.0p-53; }
  double Uniform(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
  // Box-Muller: each pair of uniforms gives two normals, and the second is kept for the next call.
  // Because of this, the order in which Normal and Uniform are called decides every value that
  // follows, and reordering any draw changes the whole recording for a seed.
  double Normal() {
    if (hasSpare_) {
      hasSpare_ = false;
      return spare_;
    }
    double u = Uniform();
    while (u <= 0.0) u = Uniform();
    const double r = std::sqrt(-2.0 * std::log(u));
    const double a = kTwoPi * Uniform();
    spare_ = r * std::sin(a);
    hasSpare_ = true;
    return r * std::cos(a);
  }

 private:
  std::mt19937_64 gen_;
  double spare_ = 0;
  bool hasSpare_ = false;
};

// The SplitMix64 mixing step: nearby inputs such as n and n + 1 give unrelated 64-bit outputs.
std::uint64_t SplitMix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// Evaluates the FieldComponent formula at (x, y) and sums it over all components.
cv::Point2d FieldAt(const std::vector<FieldComponent>& field, double x, double y) {
  cv::Point2d d(0, 0);
  for (const FieldComponent& c : field) {
    const double s = c.AmplitudePx *
                     std::sin(kTwoPi * (x * std::cos(c.WaveAngleRad) + y * std::sin(c.WaveAngleRad)) /
                                  c.WavelengthPx + c.PhaseRad);
    d.x += s * std::cos(c.DirectionRad);
    d.y += s * std::sin(c.DirectionRad);
  }
  return d;
}

// Least significant byte first, as the SER header needs.
void PutLe32(char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

}  // namespace

std::vector<FrameTruth> MakeTruth(const SimParams& p, int /*w*/, int /*h*/) {
  Random rng(p.Seed);
  std::vector<FrameTruth> out(static_cast<std::size_t>(std::max(p.Frames, 0)));
  double sx = 0, sy = 0;
  // When a step leaves +-lim, it is reflected back across the limit. With lim 12, s = 13.5 becomes
  // 10.5. A step past 2 lim lands on 0.
  const auto walk = [&](double& s) {
    s += p.ShiftStepPx * rng.Normal();
    const double lim = p.ShiftLimitPx;
    if (lim > 0 && std::abs(s) > lim) s = std::copysign(std::max(0.0, 2 * lim - std::abs(s)), s);
  };
  const int k = std::max(p.FieldComponents, 0);
  // Draws per frame, in order: x and y steps (one Box-Muller pair), blur, rotation, rms, then four
  // uniforms per component. The truth file and RenderOptics both depend on this order staying
  // fixed.
  for (FrameTruth& t : out) {
    walk(sx);
    walk(sy);
    t.ShiftX = sx;
    t.ShiftY = sy;
    t.BlurSigma = rng.Uniform(p.BlurSigmaMinPx, p.BlurSigmaMaxPx);
    t.RotationDeg = rng.Uniform(-p.RotationMaxDeg, p.RotationMaxDeg);
    // k sines of amplitude a in random directions: RMS length sqrt(k a^2 / 2).
    const double rms = rng.Uniform(p.FieldRmsMinPx, p.FieldRmsMaxPx);
    // Example: k = 4 and rms = 1 give amp = sqrt(0.5), about 0.707.
    const double amp = k > 0 ? rms * std::sqrt(2.0 / k) : 0.0;
    t.Field.resize(static_cast<std::size_t>(k));
    for (FieldComponent& c : t.Field) {
      c.WavelengthPx = rng.Uniform(p.WavelengthMinPx, p.WavelengthMaxPx);
      c.PhaseRad = rng.Uniform(0, kTwoPi);
      c.WaveAngleRad = rng.Uniform(0, kTwoPi);
      c.DirectionRad = rng.Uniform(0, kTwoPi);
      c.AmplitudePx = amp;
    }
  }
  return out;
}

// The rotated position minus the pixel gives the rotation's offset, before shift and field are
// added. With w = h = 101 and 90 degrees, pixel (60, 50) maps to (50, 60), an offset of (-10, 10).
cv::Point2d TrueDisplacement(const FrameTruth& t, double x, double y, int w, int h) {
  const double cx = (w - 1) * 0.5, cy = (h - 1) * 0.5;
  const double a = t.RotationDeg * std::numbers::pi / 180.0;
  const double ca = std::cos(a), sa = std::sin(a);
  const double rx = cx + ca * (x - cx) - sa * (y - cy);
  const double ry = cy + sa * (x - cx) + ca * (y - cy);
  const cv::Point2d f = FieldAt(t.Field, x, y);
  return {rx - x + t.ShiftX + f.x, ry - y + t.ShiftY + f.y};
}

cv::Mat GreyReference(const cv::Mat& input) {
  if (input.depth() != CV_8U && input.depth() != CV_16U) throw Error("The image must have 8 or 16 bits a sample");
  cv::Mat f;
  input.convertTo(f, CV_32F, input.depth() == CV_8U ? 1.0 / 255.0 : 1.0 / 65535.0);
  if (f.channels() == 1) return f;
  if (f.channels() != 3) throw Error("The image must be grey or colour");
  cv::Mat grey;
  // The weights are in B G R order to match OpenCV's channels, so this is 0.299 R + 0.587 G +
  // 0.114 B.
  cv::transform(f, grey, cv::Matx13f(0.114f, 0.587f, 0.299f));
  return grey;
}

// Unlike GreyReference, the channel count is checked before converting.
cv::Mat ColourReference(const cv::Mat& input) {
  if (input.depth() != CV_8U && input.depth() != CV_16U) throw Error("The image must have 8 or 16 bits a sample");
  if (input.channels() != 1 && input.channels() != 3) throw Error("The image must be grey or colour");
  cv::Mat f;
  input.convertTo(f, CV_32F, input.depth() == CV_8U ? 1.0 / 255.0 : 1.0 / 65535.0);
  if (f.channels() == 3) return f;
  cv::Mat colour;
  cv::merge(std::vector<cv::Mat>{f, f, f}, colour);
  return colour;
}

std::string BayerName(BayerPattern pattern) {
  switch (pattern) {
    case BayerPattern::RGGB: return "RGGB";
    case BayerPattern::GRBG: return "GRBG";
    case BayerPattern::GBRG: return "GBRG";
    case BayerPattern::BGGR: return "BGGR";
    case BayerPattern::None: break;
  }
  // Also reached for any value that is not a named pattern. BayerMosaic relies on the empty name
  // to reject it.
  return "";
}

BayerPattern ParseBayer(const std::string& name) {
  std::string upper = name;
  // Cast to unsigned char first, because toupper on a negative char is undefined.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (BayerPattern p : {BayerPattern::RGGB, BayerPattern::GRBG, BayerPattern::GBRG, BayerPattern::BGGR})
    if (upper == BayerName(p)) return p;
  throw Error("Unknown Bayer pattern \"" + name + "\" (RGGB, GRBG, GBRG or BGGR)");
}

cv::Mat CoverAndCrop(const cv::Mat& reference, int w, int h) {
  if (w < 1 || h < 1) throw Error("The frame size must be at least 1 x 1");
  // Shares the reference's data rather than copying it.
  if (reference.cols == w && reference.rows == h) return reference;
  // Example: a 400 x 300 reference at 200 x 200 gives scale max(0.5, 0.667) = 0.667. It is covered
  // at 267 x 200 (by area, since it shrinks) and cut from x = 33.
  const double scale = std::max(static_cast<double>(w) / reference.cols, static_cast<double>(h) / reference.rows);
  // Rounded, but never below the frame: the larger side ratio gives exactly w or h.
  const cv::Size covered(std::max(w, static_cast<int>(std::lround(reference.cols * scale))),
                         std::max(h, static_cast<int>(std::lround(reference.rows * scale))));
  cv::Mat scaled;
  cv::resize(reference, scaled, covered, 0, 0, scale > 1.0 ? cv::INTER_CUBIC : cv::INTER_AREA);
  // Bicubic overshoots at sharp edges.
  cv::Mat cut = scaled(cv::Rect((covered.width - w) / 2, (covered.height - h) / 2, w, h)).clone();
  // Clamped after the cut so that only the kept pixels are touched.
  cv::min(cut, 1.0, cut);
  cv::max(cut, 0.0, cut);
  return cut;
}

cv::Mat MakeFine(const cv::Mat& reference, int oversample) {
  // Cloned so that the caller always gets data separate from the reference.
  if (oversample <= 1) return reference.clone();
  cv::Mat fine;
  cv::resize(reference, fine, cv::Size(reference.cols * oversample, reference.rows * oversample), 0, 0,
             cv::INTER_CUBIC);
  return fine;
}

std::uint64_t FrameNoiseSeed(std::uint64_t seed, int n) {
  // Depends only on the seed and n, so any frame's noise can be made again alone. It is a
  // different stream from the one MakeTruth draws from the seed.
  return SplitMix(SplitMix(seed) ^ static_cast<std::uint64_t>(n + 1));
}

cv::Mat RenderFrame(const cv::Mat& reference, const cv::Mat& fine, int oversample, const FrameTruth& t,
                    const SimParams& p, std::uint64_t noiseSeed) {
  cv::Mat frame = RenderOptics(reference, fine, oversample, t);
  AddNoise(frame, p, noiseSeed);
  return frame;
}

// The maps hold, for each output pixel, where to sample in `fine`. The displacement must stay
// equal to TrueDisplacement, or the truth file will not describe the frames.
cv::Mat RenderOptics(const cv::Mat& reference, const cv::Mat& fine, int oversample, const FrameTruth& t) {
  const int w = reference.cols, h = reference.rows;
  const double os = std::max(oversample, 1);
  cv::Mat mapX(h, w, CV_32F), mapY(h, w, CV_32F);
  // TrueDisplacement with the trigonometry of the angles worked out once a frame.
  struct Wave {
    // kx and ky are 2 pi u / wavelength; dx and dy are the amplitude along the direction.
    double kx, ky, phase, dx, dy;
  };
  std::vector<Wave> waves;
  for (const FieldComponent& c : t.Field)
    waves.push_back({kTwoPi * std::cos(c.WaveAngleRad) / c.WavelengthPx, kTwoPi * std::sin(c.WaveAngleRad) / c.WavelengthPx,
                     c.PhaseRad, c.AmplitudePx * std::cos(c.DirectionRad), c.AmplitudePx * std::sin(c.DirectionRad)});
  const double cx = (w - 1) * 0.5, cy = (h - 1) * 0.5;
  const double a = t.RotationDeg * std::numbers::pi / 180.0;
  const double ca = std::cos(a), sa = std::sin(a);
  for (int y = 0; y < h; ++y) {
    float* mx = mapX.ptr<float>(y);
    float* my = mapY.ptr<float>(y);
    for (int x = 0; x < w; ++x) {
      cv::Point2d d(cx + ca * (x - cx) - sa * (y - cy) - x + t.ShiftX, cy + sa * (x - cx) + ca * (y - cy) - y + t.ShiftY);
      for (const Wave& v : waves) {
        const double s = std::sin(v.kx * x + v.ky * y + v.phase);
        d.x += s * v.dx;
        d.y += s * v.dy;
      }
      // Pixel centres: output pixel x covers fine pixels x * os .. x * os + os - 1.
      mx[x] = static_cast<float>((x + d.x + 0.5) * os - 0.5);
      my[x] = static_cast<float>((y + d.y + 0.5) * os - 0.5);
    }
  }
  cv::Mat frame;
  // Points outside the image are reflected back into it.
  cv::remap(fine, frame, mapX, mapY, cv::INTER_CUBIC, cv::BORDER_REFLECT101);
  // The blur runs after the remap, at output resolution, which is the unit of BlurSigma. A sigma
  // of 0 leaves the frame sharp.
  if (t.BlurSigma > 0) cv::GaussianBlur(frame, frame, cv::Size(0, 0), t.BlurSigma, t.BlurSigma, cv::BORDER_REFLECT101);
  return frame;
}

void AddNoise(cv::Mat& frame, const SimParams& p, std::uint64_t noiseSeed) {
  CV_Assert(frame.depth() == CV_32F);
  const bool photon = p.PhotonsAtFullScale > 0, read = p.ReadNoise > 0;
  Random rng(noiseSeed);
  // Rows are walked as flat runs of floats, so every channel gets its own noise.
  const int samples = frame.cols * frame.channels();
  for (int y = 0; y < frame.rows; ++y) {
    float* row = frame.ptr<float>(y);
    for (int x = 0; x < samples; ++x) {
      double v = row[x];
      // The standard deviation is sqrt(v / N): v = 1 with N = 4000 gives about 0.0158. Turning
      // photon noise on or off shifts the draws the read noise gets.
      if (photon) v += std::sqrt(std::max(v, 0.0) / p.PhotonsAtFullScale) * rng.Normal();
      if (read) v += p.ReadNoise * rng.Normal();
      row[x] = static_cast<float>(std::clamp(v, 0.0, 1.0));
    }
  }
}

cv::Mat BayerMosaic(const cv::Mat& colour, BayerPattern pattern) {
  if (colour.type() != CV_32FC3) throw Error("A Bayer mosaic is made from a colour frame");
  const std::string name = BayerName(pattern);
  if (name.empty()) throw Error("A Bayer mosaic needs a pattern");
  // B G R channel of each cell of the 2 x 2 pattern, row by row.
  int channel[4];
  // Each letter maps to its index in B G R order: R to 2, G to 1, B to 0. RGGB gives {2, 1, 1, 0}.
  for (int i = 0; i < 4; ++i) channel[i] = name[static_cast<std::size_t>(i)] == 'R' ? 2 : name[static_cast<std::size_t>(i)] == 'G' ? 1 : 0;
  cv::Mat out(colour.size(), CV_32F);
  for (int y = 0; y < colour.rows; ++y) {
    const cv::Vec3f* in = colour.ptr<cv::Vec3f>(y);
    float* o = out.ptr<float>(y);
    // Odd rows use the pattern's second pair. For RGGB, pixel (1, 1) takes channel[3], the blue
    // one.
    const int* cell = channel + 2 * (y & 1);
    for (int x = 0; x < colour.cols; ++x) o[x] = in[x][cell[x & 1]];
  }
  return out;
}

// Expects a single-channel CV_32F frame and bits of 16 or fewer, since the output is CV_16U.
// Example: with 8 bits, 0.5 becomes lround(127.5) = 128.
cv::Mat Quantize(const cv::Mat& frame, int bits) {
  const double top = static_cast<double>((1 << bits) - 1);
  cv::Mat out(frame.size(), CV_16U);
  for (int y = 0; y < frame.rows; ++y) {
    const float* in = frame.ptr<float>(y);
    auto* o = out.ptr<std::uint16_t>(y);
    for (int x = 0; x < frame.cols; ++x)
      o[x] = static_cast<std::uint16_t>(std::lround(std::clamp(static_cast<double>(in[x]), 0.0, 1.0) * top));
  }
  return out;
}

SerWriter::SerWriter(const std::string& path, int width, int height, int bits, BayerPattern pattern)
    : file_(path), width_(width), height_(height), bits_(bits) {
  if (bits != 8 && bits != 16) throw Error("SER samples must have 8 or 16 bits");
  // The SER header is 178 bytes; fields left unset stay zero.
  char header[178] = {};
  // Copies 14 bytes, leaving out the string's terminating null.
  std::copy_n("LUCAM-RECORDER", 14, header);
  PutLe32(header + 14, 0);  // LuID
  PutLe32(header + 18, static_cast<std::uint32_t>(pattern));  // ColorID: 0 mono, else the pattern's
  PutLe32(header + 22, 0);  // 16-bit samples little-endian
  PutLe32(header + 26, static_cast<std::uint32_t>(width));
  PutLe32(header + 30, static_cast<std::uint32_t>(height));
  PutLe32(header + 34, static_cast<std::uint32_t>(bits));
  PutLe32(header + 38, 0);  // frame count, written on Close
  std::copy_n("Lumivane seeing simulator", 25, header + 82);  // instrument
  file_.Stream().write(header, sizeof header);
  // Holds one row of the file: one byte a sample for 8 bits, two for 16.
  row_.resize(static_cast<std::size_t>(width) * (bits == 8 ? 1 : 2));
}

void SerWriter::WriteFrame(const cv::Mat& samples) {
  if (samples.type() != CV_16U || samples.cols != width_ || samples.rows != height_)
    throw Error("A SER frame must be " + std::to_string(width_) + " x " + std::to_string(height_) + " 16-bit samples");
  std::ostream& out = file_.Stream();
  for (int y = 0; y < height_; ++y) {
    const auto* in = samples.ptr<std::uint16_t>(y);
    if (bits_ == 8) {
      // Keeps only the low byte, so samples must already be below 256, as Quantize with 8 bits
      // gives.
      for (int x = 0; x < width_; ++x) row_[x] = static_cast<char>(in[x] & 0xff);
    } else {
      for (int x = 0; x < width_; ++x) {
        row_[2 * x] = static_cast<char>(in[x] & 0xff);
        row_[2 * x + 1] = static_cast<char>(in[x] >> 8);
      }
    }
    out.write(row_.data(), static_cast<std::streamsize>(row_.size()));
  }
  // The stream state is checked once, after all rows. frames_ counts only frames that passed this
  // check.
  if (!out) throw Error("Cannot write \"" + file_.Path() + "\"");
  ++frames_;
}

void SerWriter::Close() {
  // Makes a second Close do nothing.
  if (file_.Committed()) return;
  char count[4];
  PutLe32(count, static_cast<std::uint32_t>(frames_));
  std::ostream& out = file_.Stream();
  // Goes back to the frame-count field after the frames and overwrites its zero.
  out.seekp(38);
  out.write(count, 4);
  file_.Commit();
}

void WriteTruthCsv(const std::string& path, const std::vector<FrameTruth>& truth) {
  std::string text = "frame,shift_x,shift_y,blur_sigma,rotation_deg";
  char number[160];
  // The number of field columns is taken from the first frame. MakeTruth gives every frame the
  // same count.
  const std::size_t k = truth.empty() ? 0 : truth.front().Field.size();
  for (std::size_t i = 0; i < k; ++i) {
    std::snprintf(number, sizeof number, ",wavelength%zu,phase%zu,wave_angle%zu,direction%zu,amplitude%zu", i, i, i, i, i);
    text += number;
  }
  text += "\n";
  for (std::size_t n = 0; n < truth.size(); ++n) {
    const FrameTruth& t = truth[n];
    // %.9g keeps enough digits to tell apart values that differ only in float precision.
    std::snprintf(number, sizeof number, "%zu,%.9g,%.9g,%.9g,%.9g", n, t.ShiftX, t.ShiftY, t.BlurSigma, t.RotationDeg);
    text += number;
    for (const FieldComponent& c : t.Field) {
      std::snprintf(number, sizeof number, ",%.9g,%.9g,%.9g,%.9g,%.9g", c.WavelengthPx, c.PhaseRad, c.WaveAngleRad,
                    c.DirectionRad, c.AmplitudePx);
      text += number;
    }
    text += "\n";
  }
  // Written whole to a temporary file and then renamed, so a failed run leaves the old file.
  platform::WriteFileAtomically(path, text);
}

}  // namespace lumivane::simulate
