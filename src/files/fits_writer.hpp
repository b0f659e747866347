// FITS files of the stack (its float planes) and of the processed image (its 16-bit
// samples): 16-bit, 32-bit and float, and a 16-bit variant of our own (".fitl") that keeps
// the stack's values times 128, the unit of the dark frame and flat field (as floats where
// that leaves the 16-bit range). One header block
// of 36 cards, rows from the bottom, big-endian samples, 2880-byte blocks; a colour image is
// three files "_R", "_G", "_B" (".fitl" ones for the special variant). Every file goes through a temporary file and a rename.
#pragma once
#include <string>
#include <vector>

#include "files/save_region.hpp"

namespace lumivane {
class Session;
struct ImageDataSection;
}

namespace lumivane::files {

// The format codes of the callers; kSpecial is written with BITPIX 16 and BZERO 0.
enum FitsFormat : int { kFits16 = 16, kFits32 = 32, kFitsFloat = -32, kFitsSpecial = -16 };

// The files a save of `path` writes: its extension replaced by ".fit" (".fitl" for the
// special variant), or for colour by "_R", "_G", "_B" and that extension.
std::vector<std::string> FitsFileNames(const std::string& path, bool colour, int format);

// The 2880-byte header: the cards in their order, values right-justified to column 30.
std::string FitsHeader(int bitpix, int width, int height, int bzero, const std::string& date,
                       const std::string& time);

// The stack's values are mapped from Low .. Low + Span (16-bit, 32-bit and float files).
struct FitsScale {
  double Low = 0, Span = 1;
};
// The range of the stack's `channels` with 10 % headroom.
FitsScale StackScale(const ImageDataSection& d, const std::vector<int>& channels);

// Whether the special variant of a stack of this range is written as floats (BITPIX -32,
// values times 128): when times 128 they leave the 16-bit range, as a deep stack's do.
bool SpecialNeedsFloats(const FitsScale& scale);

// One channel of the stack (any format) or of the processed image (16-bit) cut to `r`: the
// whole file, header and padding included.
std::string EncodeFITS(const ImageDataSection& d, SaveSource source, int channel, const SaveRect& r, int format,
                       const FitsScale& scale, const std::string& date, const std::string& time);

// Writes the stack (source Stack, any format) or the processed image (16-bit). An existing
// file is only replaced after "File exists" is answered Yes (not asked when `ask` is false);
// No skips that channel. A file that cannot be written shows "FIT not SAVED" / "An error
// occured during fitsave", writes no further channel and leaves the old file as it was.
// Returns the files written.
std::vector<std::string> WriteFITS(Session& s, const std::string& path, SaveSource source, int format, bool ask = true);

}  // namespace lumivane::files
