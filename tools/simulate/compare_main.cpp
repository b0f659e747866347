// lumivane-compare RESULT REFERENCE [--crop N] [--json] [--no-fit]: PSNR and SSIM of a
// result against the simulator's undistorted reference, after the best global shift.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "compare.hpp"
#include "platform/error.hpp"

namespace {

using lumivane::Error;
namespace sim = lumivane::simulate;

constexpr const char* kUsage =
    "usage: lumivane-compare RESULT REFERENCE [--crop N] [--json] [--no-fit]\n"
    "\n"
    "PSNR (dB, peak 1.0) and SSIM (11 x 11 Gaussian windows, sigma 1.5) of RESULT against\n"
    "REFERENCE, for example a stack against the --reference of lumivane-simulate.\n"
    "\n"
    "  Both images are read at any bit depth and turned into grey 0..1, each scaled by\n"
    "  its own full scale (255 for 8 bits, 65535 for 16 bits). A 16-bit stack spans\n"
    "  0..65025 for 0..255 of an 8-bit source and follows the stack's display range, so\n"
    "  RESULT is mapped onto REFERENCE by the gain and offset of a least-squares fit\n"
    "  before the figures are taken (--no-fit: compare the values as read).\n"
    "  Images of different sizes are cut about their centres to the size they share.\n"
    "  The best global shift (phase correlation, refined to a fraction of a pixel by a\n"
    "  least-squares fit) moves REFERENCE onto RESULT, then N pixels (--crop, default 16)\n"
    "  plus the shift are left out at every border, so that only the area both images\n"
    "  show counts.\n"
    "\n"
    "  --json   one JSON object: psnr (null when the images are equal), ssim, shift_x,\n"
    "           shift_y, gain, offset, width and height of the compared area\n"
    "\n"
    "Exit status: 0 compared, 1 an image could not be read or compared, 2 a wrong command line.\n";

// A separate type lets main give command-line mistakes the usage text and status 2, and other
// failures status 1.
struct UsageError : Error {
  using Error::Error;
};

// The whole text must be a non-negative decimal integer: "16" passes, while "16px", "" and "-1"
// throw UsageError, as does a value too large for int.
int Number(const std::string& opt, const std::string& text) {
  int v = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || ptr != end || v < 0) throw UsageError("Bad value for " + opt + ": \"" + text + "\"");
  return v;
}

int Run(int argc, char** argv) {
  std::string result, reference;
  sim::CompareOptions options;
  bool json = false;
  // Options and paths may come in any order. The first non-option is RESULT, the second REFERENCE,
  // and a third throws.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Help is honoured only when reached: an unknown option before it throws first.
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (a == "--json") {
      json = true;
    } else if (a == "--no-fit") {
      options.FitGain = false;
    } else if (a == "--crop") {
      // The next argument is always taken as the value, even when it begins with '-'. Number then
      // rejects it unless it parses.
      if (i + 1 >= argc) throw UsageError("--crop needs a value");
      options.Crop = Number(a, argv[++i]);
    } else if (!a.empty() && a[0] == '-') {
      throw UsageError("Unknown option " + a);
    } else if (result.empty()) {
      result = a;
    } else if (reference.empty()) {
      reference = a;
    } else {
      throw UsageError("More than two images: \"" + a + "\"");
    }
  }
  // Checking reference alone is enough, since it is only filled after result.
  if (reference.empty()) throw UsageError("Two images are needed: RESULT REFERENCE");

  const sim::Comparison c = sim::CompareFiles(result, reference, options);
  // Psnr is +infinity exactly when the compared areas are equal. JSON has no infinity, so it is
  // written as null, and the text output says "inf".
  const bool equal = std::isinf(c.Psnr);
  if (json) {
    // The buffer starts as the literal and is overwritten only when there is a finite value to
    // print.
    char psnr[32] = "null";
    if (!equal) std::snprintf(psnr, sizeof psnr, "%.4f", c.Psnr);
    std::printf(
        "{\"psnr\": %s, \"ssim\": %.6f, \"shift_x\": %.4f, \"shift_y\": %.4f, \"gain\": %.6f, \"offset\": %.6f, "
        "\"width\": %d, \"height\": %d}\n",
        psnr, c.Ssim, c.ShiftX, c.ShiftY, c.Gain, c.Offset, c.Width, c.Height);
  } else {
    char psnr[32] = "inf";
    if (!equal) std::snprintf(psnr, sizeof psnr, "%.2f", c.Psnr);
    std::printf("PSNR %s dB  SSIM %.4f  (shift %.2f, %.2f px; gain %.4f, offset %.4f; %d x %d compared)\n", psnr,
                c.Ssim, c.ShiftX, c.ShiftY, c.Gain, c.Offset, c.Width, c.Height);
  }
  return 0;
}

}  // namespace

// UsageError is caught first so it gets the usage text. Any other std::exception, including
// OpenCV's cv::Exception, ends with status 1 and only its message.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "lumivane-compare: %s\n%s", e.what(), kUsage);
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lumivane-compare: %s\n", e.what());
    return 1;
  }
}
