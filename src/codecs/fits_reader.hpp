// FITS frames: the primary header (80-byte cards in 2880-byte blocks) and the first image
// plane of BITPIX 8, 16, 32, -32 or -64 data, big-endian, bottom row first. Whole-number
// samples keep their value times BSCALE plus BZERO (BZERO rounded when BSCALE is 1); float
// samples are read as floats, scaled the same way and, for recordings, mapped onto the
// working range 0..65535 (see FitsLimits::MapFloats). The picture is 8-bit grey stretched
// between the frame's minimum and maximum.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/error.hpp"
#include "session/image.hpp"
#include "session/limits.hpp"
#include "session/plane.hpp"

namespace lumivane::codecs {

// The top of the working range float samples are mapped onto.
inline constexpr double kFitsWorkingTop = 65535.0;

// An unsupported BITPIX (anything but 8, 16, 32, -32, -64). The user is shown
// kTitle / kText; what() names the file and the BITPIX for the log.
class FitsFormatError : public Error {
 public:
  static constexpr const char* kTitle = "Fits format error";
  static constexpr const char* kText = "Unsupported fits format";
  FitsFormatError(const std::string& path, long long bitpix);
  long long Bitpix() const { return bitpix_; }

 private:
  long long bitpix_;
};

// The header values the readers use. A card that is absent leaves its value at 0.
struct FitsHeader {
  long long Naxis1 = 0, Naxis2 = 0;
  long long Bitpix = 0;
  double Bzero = 0;               // rounded to a whole number; 0 when it cannot be read
  double ExactBzero = 0;          // as written
  double Bscale = 1;              // 1 when absent, 0 or unreadable
  std::optional<double> DataMin, DataMax;  // where the header gives them
  std::uint64_t DataOffset = 0;   // first byte after the header's last block
};

struct FitsLimits {
  int MaxDim = kMaxFrameDim;                  // longer axes are cut to this many samples
  int MaxRowSamples = kReaderRowSamples;      // files with wider rows are refused
  // Float samples (BITPIX -32, -64) mapped onto 0..kFitsWorkingTop: DATAMIN..DATAMAX where
  // the header gives both, 0..1 when every value lies in it, else the frame's own range; a
  // blank (NaN) becomes 0. Off: the values as scaled (darks and flats keep their units), a
  // blank 0.
  bool MapFloats = true;
};

struct FitsFrame {
  int Width = 0, Height = 0;           // after the cut to FitsLimits::MaxDim
  int OrigWidth = 0, OrigHeight = 0;   // NAXIS1, NAXIS2 (OrigHeight at most 2^31 - 1)
  int Bitpix = 0;
  double Bzero = 0;                    // as applied: rounded for whole numbers when Bscale is 1
  double Bscale = 1;
  // Width x Height, (x, y) as the picture shows it: file row k is row Height - 1 - k.
  // Each value is the stored sample times BSCALE plus BZERO, floats mapped as
  // FitsLimits::MapFloats says.
  FloatPlane Samples;
  // Grey, B = G = R = round((v - Min) / (Max - Min + 1) * 255), above 254 shown as 255.
  Bitmap24 View;
  double Min = 0, Max = 0;             // smallest and largest value of Samples
  long long Blanks = 0;                // float samples that were not finite numbers (now 0)
  std::string Description;             // e.g. "16bits, lo:0 hi:65535"
};

// Reads the header of a FITS file up to its END card. Throws Error ("Cannot read
// "<path>": ...") when the file cannot be read or has no END card; card values that do
// not read as numbers are refused for NAXIS1, NAXIS2 and BITPIX and count as 0 for BZERO.
FitsHeader ReadFITSHeader(const std::string& path);

// Reads one frame. Throws FitsFormatError for an unsupported BITPIX, and Error ("Cannot
// read "<path>": <reason>") for a missing or unreadable file, a header without END or
// without a positive NAXIS1 and NAXIS2, rows wider than limits.MaxRowSamples, or data that
// ends before the rows that are kept.
FitsFrame ReadFITS(const std::string& path, const FitsLimits& limits = {});

// The channel text of a FITS file name: the two characters before the extension of the
// name without folder, upper-cased, replaced by "_R", "_G", "_B" or "_L" when the
// lower-cased name contains ".red", ".green", ".blue" or ".luminance" (the last of these
// in that order wins).
std::string FitsChannelName(const std::string& path);
// True when FitsChannelName(path) is "_L": the file is a luminance frame.
bool IsFitsLuminanceName(const std::string& path);

}  // namespace lumivane::codecs
