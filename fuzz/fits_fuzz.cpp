// FITS frames: the header alone, then the frame with the default limits and once more with
// small ones, so that the cut to MaxDim and the row limit are reached by small inputs.
#include <cstddef>
#include <cstdint>

#include "codecs/fits_reader.hpp"
#include "fuzz_support.hpp"
#include "platform/error.hpp"

using namespace lumivane;
using lumivane::fuzz::Expect;

namespace {

void Check(const codecs::FitsFrame& f, const codecs::FitsLimits& limits) {
  Expect(f.Width >= 1 && f.Height >= 1, "FITS frame is not empty");
  Expect(f.Width <= limits.MaxDim && f.Height <= limits.MaxDim, "FITS frame is cut to MaxDim");
  Expect(f.Width <= f.OrigWidth && f.Height <= f.OrigHeight, "FITS frame is at most NAXIS1 x NAXIS2");
  Expect(f.Samples.Width() == f.Width && f.Samples.Height() == f.Height, "FITS samples are W x H");
  Expect(f.View.Width() == f.Width && f.View.Height() == f.Height, "FITS view is W x H");
  Expect(!(f.Min > f.Max), "FITS Min <= Max");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzz::WriteScratch(data, size, ".fits");
  try {
    const codecs::FitsHeader h = codecs::ReadFITSHeader(path);
    Expect(h.DataOffset % 2880 == 0 && h.DataOffset >= 2880, "FITS data starts after a whole block");
  } catch (const Error& e) {
    fuzz::Refused(e);
  }
  const codecs::FitsLimits wide;
  try {
    Check(codecs::ReadFITS(path, wide), wide);
  } catch (const Error& e) {
    fuzz::Refused(e);
  }
  codecs::FitsLimits narrow;
  narrow.MaxDim = 7;
  narrow.MaxRowSamples = 64;
  try {
    Check(codecs::ReadFITS(path, narrow), narrow);
  } catch (const Error& e) {
    fuzz::Refused(e);
  }
  return 0;
}
