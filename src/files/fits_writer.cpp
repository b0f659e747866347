/*
 * Builds FITS files from the stack's float planes or the processed 16-bit samples. WriteFITS
 * drives the rest: it reads the save settings and region, computes one StackScale over every
 * channel it will write, and reads the local date and time once. It then names the files with
 * FitsFileNames and, for each channel, hands EncodeFITS's complete byte string to an atomic write.
 * EncodeFITS picks BITPIX and BZERO from the source and format, prepends FitsHeader, emits the
 * samples through PutBigEndian and pads the result to whole blocks.
 */
#include "files/fits_writer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/atomic_file.hpp"
#include "platform/error.hpp"
#include "session/session.hpp"

namespace lumivane::files {

namespace {

// The FITS record length; the header and the data each end on a multiple of it.
constexpr int kBlock = 2880;
// Width of one header card; 36 cards fill one block.
constexpr int kCard = 80;

// Right-justifies the value so its last character sits in column 30: for "BITPIX  =" and "16" the
// keyword is padded to 28 characters, "16" fills columns 29 and 30, and spaces fill the card to
// 80.
std::string ValueCard(const std::string& keyword, const std::string& value) {
  std::string card = keyword;
  card.resize(30 - value.size(), ' ');
  card += value;
  card.resize(kCard, ' ');
  return card;
}

// A free-form card: text past 80 characters is cut off, and shorter text is padded with spaces.
std::string TextCard(const std::string& text) {
  std::string card = text.substr(0, kCard);
  card.resize(kCard, ' ');
  return card;
}

// Appends the low `bytes` bytes of v, most significant first: 0x1234 with 2 bytes gives 0x12 then
// 0x34.
void PutBigEndian(std::string& out, std::uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

// The stem keeps the folder and drops the extension: "/x/moon.bmp" in colour gives
// "/x/moon_R.fit", "/x/moon_G.fit" and "/x/moon_B.fit".
std::vector<std::string> FitsFileNames(const std::string& path, bool colour, int format) {
  std::filesystem::path p(path);
  const std::string stem = (p.parent_path() / p.stem()).string();
  // The special variant keeps its extension in colour too: what loads it back as a dark or
  // flat goes by the extension, and takes the three files as one.
  const std::string ext = format == kFitsSpecial ? ".fitl" : ".fit";
  if (!colour) return {stem + ext};
  return {stem + "_R" + ext, stem + "_G" + ext, stem + "_B" + ext};
}

// Seventeen cards (1360 bytes) padded with spaces to one block; NAXIS1 carries the width and
// NAXIS2 the height.
std::string FitsHeader(int bitpix, int width, int height, int bzero, const std::string& date, const std::string& time) {
  std::string h;
  h += ValueCard("SIMPLE  =", "T");
  h += ValueCard("BITPIX  =", std::to_string(bitpix));
  h += ValueCard("NAXIS   =", "2");
  h += ValueCard("NAXIS1  =", std::to_string(width));
  h += ValueCard("NAXIS2  =", std::to_string(height));
  h += ValueCard("BSCALE  =", "1");
  h += ValueCard("BZERO   =", std::to_string(bzero));
  h += ValueCard("BYTESWAP=", "T");
  h += TextCard("DATE-OBS= '" + date + "'");
  h += TextCard("TIME-OBS= '" + time + "'");
  h += TextCard("OBJECT  = ''");
  h += TextCard("INSTRUME= ''");
  h += TextCard("EXPOSURE= ''");
  h += TextCard("OBSERVER= ''");
  h += TextCard("COMMENT = LUMIVANE V60");
  h += TextCard("COMMENT = ");
  h += TextCard("END");
  h.resize(kBlock, ' ');
  return h;
}

// A min/max scan over every row of each listed plane; the sentinels start far outside the expected
// samples, so the first value replaces both.
FitsScale StackScale(const ImageDataSection& d, const std::vector<int>& channels) {
  double lo = 10000000.0, hi = -10000000.0;
  for (int c : channels)
    for (int y = 0; y < d.StackSizeH; ++y) {
      const float* row = d.StackPlanes[static_cast<size_t>(c)].Row(y);
      for (int x = 0; x < d.StackSizeW; ++x) lo = std::min(lo, static_cast<double>(row[x])), hi = std::max(hi, static_cast<double>(row[x]));
    }
  // Headroom is added above the maximum only, and Low stays the minimum: values 10 .. 110 give Low
  // 10 and Span 110, so the maximum maps to 100 / 110 of the range. A flat stack would give a span
  // of 0, and the tiny span keeps the divisions in EncodeFITS finite.
  double span = (hi - lo) * 1.1;
  if (span == 0) span = 1.0e-6;
  return {lo, span};
}

bool SpecialNeedsFloats(const FitsScale& scale) {
  // Undoes the headroom to recover the maximum. A stack reaching 256 gives 256 × 128 = 32768, one
  // past the 16-bit range, while 255 gives 32640 and stays 16-bit.
  const double hi = scale.Low + scale.Span / 1.1;
  return std::max(std::fabs(scale.Low), std::fabs(hi)) * 128 > 32767.0;
}

std::string EncodeFITS(const ImageDataSection& d, SaveSource source, int channel, const SaveRect& r, int format,
                       const FitsScale& scale, const std::string& date, const std::string& time) {
  const bool special = format == kFitsSpecial;
  // A stack at full depth times 128 leaves the 16-bit range: its special file holds floats,
  // so that a master flat or dark of a deep recording keeps every value.
  const bool specialFloats = special && SpecialNeedsFloats(scale);
  // Special floats use -32, the special variant 16, and the processed image always 16; otherwise
  // the stack uses the requested format code, which equals its BITPIX.
  const int bitpix = specialFloats ? -32 : special ? 16 : (source == SaveSource::Processed ? 16 : format);
  const int bytes = std::abs(bitpix) / 8;
  // Unsigned 16-bit data is stored as signed with BZERO 32768, while the special variant stores
  // signed values with BZERO 0.
  const int bzero = bitpix == 16 && !special ? 32768 : 0;
  const double lo = scale.Low, span = scale.Span;
  std::string file = FitsHeader(bitpix, r.Width, r.Height, bzero, date, time);
  file.reserve(file.size() + static_cast<size_t>(r.Width) * r.Height * bytes + kBlock);
  // Rows go from the rectangle's last row up to its first, so the image's bottom row is written
  // first.
  for (int y = r.Y + r.Height - 1; y >= r.Y; --y) {
    for (int x = r.X; x < r.X + r.Width; ++x) {
      if (source == SaveSource::Processed) {
        const int v = d.Processed16.Pixel(x, y)[channel];
        // Shifting by 32768 matches BZERO: sample 0 becomes -32768 (0x8000) and 65535 becomes
        // 32767 (0x7FFF), and a reader adding BZERO gets the sample back.
        PutBigEndian(file, static_cast<std::uint16_t>(static_cast<std::int16_t>(v - 32768)), 2);
        continue;
      }
      const double v = d.StackPlanes[static_cast<size_t>(channel)](x, y);
      if (specialFloats) {
        // The float's bit pattern is copied into an integer so that it can be emitted big-endian.
        const float f = static_cast<float>(v * 128);
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        PutBigEndian(file, u, 4);
      } else if (special) {
        // Times 128; the range was checked (SpecialNeedsFloats), the clamp only guards.
        const double q = std::clamp(std::nearbyint(v * 128), -32768.0, 32767.0);
        PutBigEndian(file, static_cast<std::uint16_t>(static_cast<std::int16_t>(q)), 2);
      } else if (format == kFits16) {
        // Centres the range on zero. Low maps to -32768 after rounding, and the stack's maximum
        // maps to (1/1.1 - 0.5) × 65535 ≈ 26810, which a reader adding BZERO sees as 59578.
        const double q = std::clamp(std::nearbyint(((v - lo) / span - 0.5) * 65535), -32768.0, 32767.0);
        PutBigEndian(file, static_cast<std::uint16_t>(static_cast<std::int16_t>(q)), 2);
      } else if (format == kFits32) {
        // Low maps to 0 and the maximum to about 2147483645 / 1.1 ≈ 1952257859, inside the signed
        // 32-bit range.
        const double q = std::nearbyint((v - lo) / span * 2147483645.0);
        PutBigEndian(file, static_cast<std::uint32_t>(static_cast<std::int32_t>(q)), 4);
      } else {
        // Float files carry the normalised value times 10000000.
        const float f = static_cast<float>((v - lo) / span * 10000000.0);
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        PutBigEndian(file, u, 4);
      }
    }
  }
  // Zero bytes fill the last block: 100 × 100 16-bit samples are 20000 bytes, 22880 with the
  // header, rounded up to 23040 (8 blocks).
  file.resize((file.size() + kBlock - 1) / kBlock * kBlock, '\0');
  return file;
}

std::vector<std::string> WriteFITS(Session& s, const std::string& path, SaveSource source, int format, bool ask) {
  const SaveSettings st = ReadSaveSettings(s.Controls);
  const SaveRect r = SaveRegion(s, st, source);
  if (r.Empty()) throw Error("There is no image to save");
  // Monochrome writes only channel 1; colour writes channels 0, 1 and 2 in the order of the "_R",
  // "_G" and "_B" names.
  const std::vector<int> channels = st.ColourFits ? std::vector<int>{0, 1, 2} : std::vector<int>{1};
  // The stack's value range over every channel written, with 10 % headroom.
  const FitsScale scale = source == SaveSource::Stack ? StackScale(s.Data, channels) : FitsScale{};

  char date[16], time[16];
  // The clock is read once, so every channel file carries the same date and time; the date is
  // day/month/two-digit year.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::snprintf(date, sizeof date, "%02d/%02d/%02d", local.tm_mday, local.tm_mon + 1, local.tm_year % 100);
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);

  const std::vector<std::string> names = FitsFileNames(path, st.ColourFits, format);
  std::vector<std::string> written;
  for (size_t i = 0; i < channels.size(); ++i) {
    const std::string& name = names[i];
    // A No leaves that channel out of the result and moves on to the next one.
    if (ask && std::filesystem::exists(name) &&
        CALLMessagedlg(s, "File exists", " Overwrite existing file ( " + name + " ) ?", "", false, kButtonsYesNo) == kResultNo)
      continue;
    try {
      platform::WriteFileAtomically(name, EncodeFITS(s.Data, source, channels[i], r, format, scale, date, time));
    } catch (const std::exception&) {
      // Reached when encoding or writing throws: the loop stops at the failing channel, and files
      // already written stay and are returned.
      CALLMessagedlg(s, "FIT not SAVED", "An error occured during fitsave");
      break;
    }
    written.push_back(name);
  }
  return written;
}

}  // namespace lumivane::files
